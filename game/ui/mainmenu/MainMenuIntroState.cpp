/*
 * Plays an intro and then gives way to a hub screen. GotFocus starts the sound and the animation
 * and sets m_introPlaying; Update waits until the animation has ended, then pops this screen and
 * pushes the hub.
 */
#include "game/ui/mainmenu/MainMenuIntroState.h"

#include "game/objects/IShopServices.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/menus/FlashManager.h"

namespace Menus
{

MainMenuIntroState::MainMenuIntroState() : MainMenuIntroState("MMIntro", 0, "sfx_gun_menu_popup", "MainMenu")
{
}

// Both strings are kept as pointers and not copied, so they must live as long as the screen, as
// string literals do.
MainMenuIntroState::MainMenuIntroState(const char* name, int widgetId, const char* sound, const char* hub)
    : MenuState(name), m_sound(sound), m_hub(hub)
{
    m_widgetIds.push_back(widgetId);
}

void MainMenuIntroState::GotFocus()
{
    MenuState::GotFocus();
    IShopServices& saved = SavedState();
    if (saved.GetFrontEndStep() != 0)
        saved.SetFrontEndStep(0);
    FlashManager* manager = FlashManager::GetInstance();
    for (const char* clip : {"mc_circle", "mc_lines", "mc_eagle"})
        manager->SetVisible(clip, true, false);
    manager->GetEvManager()->SetHandler(this);
    PlayMenuSound(m_sound);
    // Both intros start the animation of the first intro clip.
    manager->GotoFrame("widgetIntro", "fade_in", true);
    m_introPlaying = true;
}

void MainMenuIntroState::LostFocus()
{
    MenuState::LostFocus();
    FlashEventManager* events = FlashManager::GetInstance()->GetEvManager();
    events->RemoveAllObjects();
    events->SetHandler(nullptr);
}

void MainMenuIntroState::Update()
{
    MenuState::Update();
    if (!m_introPlaying || WidgetAnimationPlaying())
        return;
    // Cleared before the switch, so a further Update of this screen cannot pop and push a second
    // time.
    m_introPlaying = false;
    FlashManager* manager = FlashManager::GetInstance();
    manager->PopMenu();
    manager->PushMenu(m_hub);
}

} // namespace Menus

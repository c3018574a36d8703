/*
 * Shows the splash screen and waits for a tap. The constructor lays a button without a clip over
 * the splash widget, and GotFocus sets up the clips and makes this screen the event handler. A
 * phase 2 event of that button swaps the screen for one of two intros, depending on whether a save
 * exists. LostFocus starts the background again and gives up the handler role.
 */
#include "game/ui/mainmenu/MainMenuFlashScreen.h"

#include "game/objects/GameText.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashButton.h"

namespace Menus
{

namespace
{
const int kSplashWidget = 12;
const int kTapEvent = 436;
} // namespace

MainMenuFlashScreen::MainMenuFlashScreen() : MenuState("MainMenuFlashScreen")
{
    m_widgetIds.push_back(kSplashWidget);
    // A button without clip covering the whole splash widget, so that any tap presses it.
    auto* tap = new FlashButton(nullptr, kTapEvent, nullptr, -1, false, false);
    vitrel::core::rect<int> bounds(0, 0, 0, 0);
    // If the bounds cannot be read, the button is still added, but it keeps the bounds it was
    // built with.
    if (FlashManager::GetInstance()->GetBounds(bounds, "widgetSplash"))
        tap->SetBounds(bounds);
    m_widgets.push_back(tap);
}

void MainMenuFlashScreen::GotFocus()
{
    MenuState::GotFocus();
    HideGlobalButtons();
    FlashManager* manager = FlashManager::GetInstance();
    const bool korean = GetGameLanguage() == ELANG_KR;
    for (const char* clip : {"grb", "grb_splash1", "grb_splash2", "grb_splash3"})
        manager->SetVisible(clip, korean, false);
    UI_SetMenuBackgroundRunning(false);
    for (const char* clip : {"mc_circle", "mc_lines", "mc_eagle"})
        manager->SetVisible(clip, false, false);
    SetMenuText("txt_touch", 1, true);
    manager->SetVisible("txt_touch", true, false);
    FlashEventManager* events = manager->GetEvManager();
    events->SetHandler(this);
    // A touch made before the splash appeared does not count.
    UI_ClearTouchKeyPresses();
    events->ClearAllEvents();
}

void MainMenuFlashScreen::LostFocus()
{
    MenuState::LostFocus();
    UI_SetMenuBackgroundRunning(true);
    FlashEventManager* events = FlashManager::GetInstance()->GetEvManager();
    events->RemoveAllObjects();
    events->SetHandler(nullptr);
}

void MainMenuFlashScreen::HandleEvent(const SEventInfo& event)
{
    if (event.m_phase != 2 || event.m_eventId != kTapEvent)
        return;
    FlashManager* manager = FlashManager::GetInstance();
    // The splash is popped before the intro is pushed, so the intro takes its place on the stack
    // and going back cannot return to the splash.
    manager->PopMenu();
    manager->PushMenu(ExistsSave() ? "MMIntro" : "MMIntroFirstTime");
}

} // namespace Menus

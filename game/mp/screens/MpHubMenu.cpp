/*
 * Holds back two steps until no widget animates: showing the texts after a focus gain and popping
 * a closing screen. Derived screens start the closing by setting m_bClosing, and Update does the
 * rest.
 */
#include "game/mp/screens/MpHubMenu.h"

#include "game/ui/menus/FlashEventManager.h"
#include "game/ui/menus/FlashManager.h"

namespace Menus
{

void MpHubMenu::GotFocus()
{
    MenuState::GotFocus();
    ShowTexts(false);
    m_bClosing = false;
    FlashManager* manager = FlashManager::GetInstance();
    manager->SetVisible("mc_logo", false, false);
    manager->GetEvManager()->SetHandler(this);
}

void MpHubMenu::LostFocus()
{
    MenuState::LostFocus();
    ShowTexts(false);
    m_bTextsPending = true;
    FlashEventManager* events = FlashManager::GetInstance()->GetEvManager();
    events->RemoveAllObjects();
    events->SetHandler(nullptr);
}

void MpHubMenu::Update()
{
    MenuState::Update();
    const bool animating = WidgetAnimationPlaying();
    if (m_bClosing && !animating)
    {
        // The flag is cleared before the pop so that it is requested once; returning keeps the
        // texts of a closed screen hidden.
        m_bClosing = false;
        PopClosed();
        return;
    }
    if (m_active && m_bTextsPending && !animating)
    {
        ShowTexts(true);
        m_bTextsPending = false;
    }
}

void MpHubMenu::PopClosed()
{
    FlashManager::GetInstance()->PopMenu(false);
}

} // namespace Menus

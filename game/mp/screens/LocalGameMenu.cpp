/*
 * Four buttons send their events to HandleEvent, which pushes a further screen or starts closing
 * this one. Back does not pop the screen itself: it hides the texts and sets m_bClosing, and
 * MpHubMenu::Update pops the screen once no widget animates.
 */
#include "game/mp/screens/LocalGameMenu.h"

#include "game/mp/MpManager.h"
#include "game/objects/IShopServices.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/widgets/FlashButton.h"

#include <cstring>

namespace Menus
{

namespace
{

const int kLocalGameWidget = 8;

enum ELocalGameEvent
{
    EVENT_BACK = 227,
    EVENT_CREATE = 378,
    EVENT_JOIN = 379,
    EVENT_CHANGE_NAME = 380,
    EVENT_DEVICE_BACK = 442
};

} // namespace

LocalGameMenu::LocalGameMenu() : MpHubMenu("LocalGameMenu")
{
    m_widgetIds.push_back(kLocalGameWidget);
    m_widgets.push_back(
        new FlashButton("btn_lok_creategame", EVENT_CREATE, "txt_creategame", 271, false, false));
    m_widgets.push_back(new FlashButton("btn_lok_joingame", EVENT_JOIN, "txt_joingame", 272, false, false));
    m_widgets.push_back(
        new FlashButton("btn_lok_changename", EVENT_CHANGE_NAME, "txt_changename", 757, false, false));
    m_widgets.push_back(new FlashButton("btn_back", EVENT_BACK, "txt_back", 86, false, false));
}

void LocalGameMenu::ShowTexts(bool show)
{
    // The title string is set on every call, also when hiding; only the clip and the buttons
    // follow the argument.
    SetMenuText("txt_local_title", 162, false);
    FlashManager::GetInstance()->SetVisible("btn_lok_local_title", show, false);
    // The cast relies on the constructor putting nothing but FlashButton objects into m_widgets.
    for (FlashEventableObject* widget : m_widgets)
        static_cast<FlashButton*>(widget)->SetVisible(show);
}

void LocalGameMenu::GotFocus()
{
    MpHubMenu::GotFocus();
    if (std::strlen(SavedState().GetMpNickname()) < 2)
        FlashManager::GetInstance()->PushMenu("MpChangeNick", false);
}

void LocalGameMenu::HandleEvent(const SEventInfo& event)
{
    // A true result drops the event before its phase or id is looked at.
    if (WaitAllButtonsReady(event))
        return;
    if (event.m_phase != 2)
        return;
    FlashManager* manager = FlashManager::GetInstance();
    MpManager* mp = MpManager::Singleton;
    switch (event.m_eventId)
    {
    case EVENT_BACK:
    case EVENT_DEVICE_BACK:
        PlayMenuSound("sfx_menu_back");
        ShowTexts(false);
        m_bClosing = true;
        break;
    case EVENT_CREATE:
        // The details are reset before the push, so the create screen does not start from those of
        // an earlier game.
        if (mp)
            mp->MP_ResetGameDetails();
        PlayMenuSound("sfx_menu_confirm");
        manager->PushMenu("CreateGameMenu", false);
        break;
    case EVENT_JOIN:
        PlayMenuSound("sfx_menu_confirm");
        // With no match, or one that is neither Bluetooth nor Wi-Fi, the sound plays but no screen
        // opens.
        if (mp && mp->IsBluetooth())
            manager->PushMenu("JoinGameMenuBT", false);
        else if (mp && mp->IsWiFi())
            manager->PushMenu("JoinGameMenu", false);
        break;
    case EVENT_CHANGE_NAME:
        PlayMenuSound("sfx_menu_confirm");
        manager->PushMenu("MpChangeNick", false);
        break;
    default:
        break;
    }
}

} // namespace Menus

/*
 * Drives the multiplayer entry screen: it picks a transport kind for the match and pushes the
 * screen that goes on with it. Button presses come in through HandleEvent, while Update does the
 * work that has to wait for an animation. Two flags link them: m_bTextsPending holds the labels
 * back until the widget has come in, and m_bClosing turns a back press into a pop once the
 * fade-out is over. LostFocus sets the first again, so a return to the screen replays the same
 * sequence.
 */
#include "game/mp/screens/MultiplayerMenu.h"

#include "game/mp/MpManager.h"
#include "game/mp/MpShellServices.h"
#include "game/objects/GameText.h"
#include "game/objects/IShopServices.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/mainmenu/MainMenuConfirm.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/MenuWidget.h"
#include "game/ui/menus/MyMenuFX.h"
#include "game/ui/widgets/FlashButton.h"
#include "game/ui/widgets/WidgetText.h"

namespace Menus
{

namespace
{

const int kMultiplayerWidget = 4;
const int kConfirmNoNetwork = 29;

enum EMultiplayerEvent
{
    EVENT_BACK = 227,
    EVENT_ONLINE = 348,
    EVENT_LOCAL_WIFI = 375,
    EVENT_LOCAL_BT = 376,
    EVENT_DEVICE_BACK = 442
};

// Kind 0 is stored on back, 2 for local Wi-Fi and 3 for Bluetooth; without a manager the call does
// nothing.
void setTransportKind(int kind)
{
    if (MpManager::Singleton)
        MpManager::Singleton->m_transportKind = kind;
}

// Turned on at focus and off when another screen is pushed; back leaves it on.
void setMenuCharacterVisible(bool visible)
{
    SavedState().SetMainMenuClipVisible(visible);
}

} // namespace

// ShowTexts casts each entry of m_widgets to FlashButton, so nothing of another type may be added
// here.
MultiplayerMenu::MultiplayerMenu() : MenuState("MultiplayerMenu")
{
    m_widgetIds.push_back(kMultiplayerWidget);
    m_widgets.push_back(new FlashButton("btn_lok_online", EVENT_ONLINE, "txt_online", 802, false, false));
    m_widgets.push_back(
        new FlashButton("btn_lok_localwifi", EVENT_LOCAL_WIFI, "txt_localwifi", 803, false, false));
    m_widgets.push_back(new FlashButton("btn_lok_localbt", EVENT_LOCAL_BT, "txt_localbt", 804, true, false));
    m_widgets.push_back(new FlashButton("btn_back", EVENT_BACK, "txt_back", 764, false, false));
}

void MultiplayerMenu::ShowTexts(bool show)
{
    FlashManager* manager = FlashManager::GetInstance();
    char text[kMenuTextSize];
    CopyWidgetString(text, sizeof text, 797, false);
    const int language = GetGameLanguage();
    manager->SetText("txt_multiplayer_main_title", text, false, language == ELANG_RU || language == ELANG_JP);
    manager->SetVisible("btn_lok_multiplayer_title", show, false);
    for (FlashEventableObject* widget : m_widgets)
        static_cast<FlashButton*>(widget)->SetVisible(show);
}

void MultiplayerMenu::GotFocus()
{
    MenuState::GotFocus();
    ShowTexts(false);
    // A close begun before the focus changed must not pop the screen now that it is back.
    m_bClosing = false;
    FlashManager* manager = FlashManager::GetInstance();
    manager->SetVisible("mc_logo", false, false);
    manager->GetEvManager()->SetHandler(this);
    setMenuCharacterVisible(true);
}

void MultiplayerMenu::LostFocus()
{
    MenuState::LostFocus();
    ShowTexts(false);
    // Rearms the labels for the next focus, as GotFocus leaves this flag alone.
    m_bTextsPending = true;
    FlashEventManager* events = FlashManager::GetInstance()->GetEvManager();
    events->RemoveAllObjects();
    events->SetHandler(nullptr);
}

void MultiplayerMenu::PlayWidgetFadeOut()
{
    // The back fades out the widget this screen shows. A movie whose widget clip is missing or has
    // no "fade_out" label animates nothing, so the pop comes on the next update.
    FlashManager* manager = FlashManager::GetInstance();
    MenuWidget* widget = manager->GetWidget(kMultiplayerWidget);
    MyMenuFX* menuFX = manager->GetMenuFX();
    if (widget && widget->GetCharacter() && menuFX)
        menuFX->PlayAnim(widget->GetCharacter(), "fade_out", 0);
}

void MultiplayerMenu::HandleEvent(const SEventInfo& event)
{
    if (WaitAllButtonsReady(event))
        return;
    if (event.m_phase != 2)
        return;
    FlashManager* manager = FlashManager::GetInstance();
    switch (event.m_eventId)
    {
    case EVENT_BACK:
    case EVENT_DEVICE_BACK:
        PlayMenuSound("sfx_menu_back");
        setTransportKind(0);
        ShowTexts(false);
        PlayWidgetFadeOut();
        // The pop is left to Update, since popping here would cut off the fade-out just started.
        m_bClosing = true;
        break;
    case EVENT_ONLINE:
        // The login screen sets the transport kind once the player is signed in.
        if (!MP_IsWLanEnabled())
        {
            MainMenuConfirm::Open(kConfirmNoNetwork);
            break;
        }
        PlayMenuSound("sfx_menu_confirm");
        manager->PushMenu("OnlineLogin", false);
        setMenuCharacterVisible(false);
        break;
    case EVENT_LOCAL_WIFI:
        // The check comes before the transport kind is stored, so a refused choice leaves the
        // match details as they were.
        if (!MP_IsWLanEnabled())
        {
            MainMenuConfirm::Open(kConfirmNoNetwork);
            break;
        }
        PlayMenuSound("sfx_menu_confirm");
        setTransportKind(2);
        manager->PushMenu("LocalGameMenu", false);
        setMenuCharacterVisible(false);
        break;
    // Bluetooth skips the WLAN check, as it does not run over that network.
    case EVENT_LOCAL_BT:
        PlayMenuSound("sfx_menu_confirm");
        setTransportKind(3);
        manager->PushMenu("LocalGameMenu", false);
        setMenuCharacterVisible(false);
        break;
    default:
        break;
    }
}

void MultiplayerMenu::Update()
{
    MenuState::Update();
    // Read once after the base update; both steps below wait for it to be false.
    const bool animating = WidgetAnimationPlaying();
    if (m_bClosing && !animating)
    {
        // Cleared before the pop, so later updates do not pop another screen.
        m_bClosing = false;
        // The widget has faded out: it leaves hidden, so that the screen below, which hides the
        // widgets it does not show, does not play the fade-out a second time.
        FlashManager* manager = FlashManager::GetInstance();
        if (MenuWidget* widget = manager->GetWidget(kMultiplayerWidget))
            widget->Hide(false);
        manager->PopMenu(false);
        return;
    }
    if (m_active && m_bTextsPending && !animating)
    {
        ShowTexts(true);
        m_bTextsPending = false;
    }
}

} // namespace Menus

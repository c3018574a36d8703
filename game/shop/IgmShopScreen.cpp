/*
 * Builds the side bar shared by the in-game shop's screens and turns its button events into
 * changes of the menu stack. The multiplayer flag read at construction picks the widget id and the
 * buttons, while the name of the pause screen is worked out afresh on each call. DoSideBarAction
 * unwinds the stack with GoToPrevFlashMenuInStack and, for options, restart, loadout and invite,
 * pushes the chosen screen; for resume it hands over to ReturnToGame. The menus, texts and event
 * handler belong to the shared FlashManager, so a screen that loses focus has to let go of them.
 */
#include "game/shop/IgmShopScreen.h"

#include "engine/os/Printer.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpShellServices.h"
#include "game/objects/GameText.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CGameSettings.h"
#include "game/shop/CUpgradesManager.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashButton.h"

#include <string>

namespace
{
/// Kinds of the shell's game states that the shop leaves for.
constexpr int kGameplayState = 1;
constexpr int kInGameMenuState = 2;

// A null part matches nothing, so a caller may leave one of two names out; an empty part would
// match every text.
bool Contains(const std::string& text, const char* part)
{
    return part != nullptr && text.find(part) != std::string::npos;
}

// A missing settings object and a failed save end the same way, in a logged warning, so leaving
// the shop is not held up by either.
void SaveSettings()
{
    if (!CGameSettings::Singleton || !CGameSettings::Singleton->Save())
        vitrel::os::Printer::log("Shop: the settings could not be saved", vitrel::ELL_WARNING);
}

struct SSideButton
{
    const char* clip;
    int eventId;
    const char* labelClip;
    int labelId;
};

// The row order here and in the two tables below is the order in which AddSideBar appends the
// buttons.
const SSideButton kSideBarCommon[] = {
    {"btn_options", Menus::IgmShopScreen::EVENT_OPTIONS, "txt_options", 778},
    {"btn_resume", Menus::IgmShopScreen::EVENT_RESUME, "txt_resume", 774},
    {"btn_shop", Menus::IgmShopScreen::EVENT_SHOP, "txt_shop", 902}};
const SSideButton kSideBarMultiplayer[] = {
    {"btn_armory", Menus::IgmShopScreen::EVENT_LOADOUT, "txt_armory", 777},
    {"btn_invitefriends", Menus::IgmShopScreen::EVENT_INVITE_FRIENDS, "txt_invitefriends", 458}};
const SSideButton kSideBarSinglePlayer[] = {
    {"btn_restart", Menus::IgmShopScreen::EVENT_RESTART, "txt_restart", 613}};
} // namespace

namespace Menus
{

const char* ReturnRightIgmMenuName()
{
    return IgmShopScreen::IsMultiplayerGame() ? "MpInGameMenu" : "InGameMenuState";
}

void GoToPrevFlashMenuInStack(const char* name, const char* other)
{
    FlashManager* ui = FlashManager::GetInstance();
    // Each pop lowers the depth, so the walk ends at the bottom at the latest.
    while (ui->GetDepth() >= 1)
    {
        // Held as a string of its own, so both comparisons read the same name before the pop
        // changes what is on top.
        const std::string top = ui->GetCurrentMenuName();
        if (Contains(top, name) || Contains(top, other))
            return;
        ui->PopMenu(false);
    }
}

void ReturnToGame()
{
    FlashManager* ui = FlashManager::GetInstance();
    // Read once, before any pop, so the branch depends on the state the call started in.
    const int kind = MP_GetCurrentGameStateKind();
    if (kind == kInGameMenuState)
    {
        ui->PopToMenu(ReturnRightIgmMenuName(), false);
        SaveSettings();
        UI_PopGameState();
    }
    else if (kind == kGameplayState)
    {
        ui->PopToMenu("Hud", false);
    }
}

// The flag stays fixed for the life of the screen, so its buttons and widget agree even if the
// live answer of IsMultiplayerGame changes later.
IgmShopScreen::IgmShopScreen(const char* name) : MenuState(name), m_bMultiplayer(IsMultiplayerGame()) {}

bool IgmShopScreen::IsMultiplayerGame()
{
    return MpManager::InMultiplayerGame();
}

FlashButton* IgmShopScreen::AddButton(const char* clip, int eventId, const char* labelClip, int labelId)
{
    FlashButton* button = new FlashButton(clip, eventId, labelClip, labelId, false, false);
    m_widgets.push_back(button);
    return button;
}

// Uses the same flag as AddSideBar, which keeps the widget and the buttons placed on it in the
// same variant.
void IgmShopScreen::AddSideBarWidget()
{
    m_widgetIds.push_back(m_bMultiplayer ? WIDGET_BUTTONS_MP : WIDGET_BUTTONS_SP);
}

void IgmShopScreen::AddSideBar()
{
    for (const SSideButton& b : kSideBarCommon)
        AddButton(b.clip, b.eventId, b.labelClip, b.labelId);
    if (m_bMultiplayer)
    {
        for (const SSideButton& b : kSideBarMultiplayer)
            AddButton(b.clip, b.eventId, b.labelClip, b.labelId);
    }
    else
    {
        for (const SSideButton& b : kSideBarSinglePlayer)
            AddButton(b.clip, b.eventId, b.labelClip, b.labelId);
    }
}

void IgmShopScreen::RefreshInviteButton()
{
    // AddSideBar creates this button on multiplayer screens alone, so finding nothing is an
    // ordinary result elsewhere.
    FlashEventableObject* invite =
        FlashManager::GetInstance()->GetEvManager()->GetObject(EVENT_INVITE_FRIENDS);
    if (!invite)
        return;
    const MpManager* mp = MpManager::Singleton;
    // Without a match manager the game does not count as local and the button stays enabled.
    const bool local = mp != nullptr && (mp->IsBluetooth() || mp->IsWiFi());
    invite->SetState(local ? FlashEventableObject::STATE_DISABLED : FlashEventableObject::STATE_NORMAL);
}

void IgmShopScreen::ShowMoney()
{
    const CUpgradesManager* economy =
        CGameProgress::Singleton ? CGameProgress::Singleton->GetUpgradesManager() : nullptr;
    char money[32];
    // The limit passed is 31 for the 32-byte buffer, which leaves a byte for the terminator; with
    // no progress record the amount shown is 0.
    FormatNumber(money, economy ? economy->GetMoney() : 0, static_cast<int>(sizeof(money)) - 1, true);
    FlashManager::GetInstance()->SetText("txt_credits", money, false);
}

bool IgmShopScreen::DoSideBarAction(int eventId, ESideBarSound sound)
{
    const char* pushed = nullptr;
    // Sorts the event before anything happens, so an unknown id returns false with no sound played
    // and no menu touched.
    switch (eventId)
    {
    case EVENT_OPTIONS:
        pushed = "IgmOptions";
        break;
    case EVENT_RESTART:
        pushed = "IgmRestartMenu";
        break;
    case EVENT_LOADOUT:
        pushed = "IGMWeaponSelectMenu";
        break;
    case EVENT_INVITE_FRIENDS:
        pushed = "OnlineInviteFriendsMenu";
        break;
    case EVENT_SHOP:
    case EVENT_RESUME:
        break;
    default:
        return false;
    }

    if (sound == SIDEBAR_SOUND_FIRST)
        PlayMenuSound("sfx_menu_confirm");
    if (eventId == EVENT_SHOP)
    {
        // Unwinds to the hub; never stacks a second one.
        GoToPrevFlashMenuInStack("IgmShopMenu", "Hud");
    }
    else if (eventId == EVENT_RESUME)
    {
        // ReturnToGame saves only in the in-game menu state; saving here covers a resume from the
        // gameplay state as well.
        SaveSettings();
        ReturnToGame();
    }
    else
    {
        // The whole shop goes first, so leaving the pushed screen lands on the pause screen.
        GoToPrevFlashMenuInStack(ReturnRightIgmMenuName(), "Hud");
        FlashManager::GetInstance()->PushMenu(pushed, false);
    }
    if (sound == SIDEBAR_SOUND_LAST)
        PlayMenuSound("sfx_menu_confirm");
    return true;
}

void IgmShopScreen::LostFocus()
{
    MenuState::LostFocus();
    FlashManager* ui = FlashManager::GetInstance();
    ui->SetVisible("widgetIGM", false, false);
    FlashEventManager* events = ui->GetEvManager();
    // With the objects removed and the handler cleared, later events no longer reach this screen;
    // a screen must set itself as handler again when it regains focus.
    events->RemoveAllObjects();
    events->SetHandler(nullptr);
}

} // namespace Menus

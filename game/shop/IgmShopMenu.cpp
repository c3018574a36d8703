/*
 * Runs the front page of the in-game shop, from which the player picks a category. The constructor
 * adds the same buttons in every game; GotFocus then adapts them to the mode, showing unlocks and
 * the player's name only in multiplayer, and takes over event handling. HandleEvent turns a
 * category tap into a pushed page and passes other ids to the side bar. Because the mode is
 * applied in GotFocus, it is evaluated again on each return to the page.
 */
#include "game/shop/IgmShopMenu.h"

#include "game/mp/ZentraManager.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/widgets/FlashEventableObject.h"

namespace
{
constexpr int kShopWidget = 12;
constexpr int kShopInfoWidget = 13;

constexpr int kEventProtection = 71;
constexpr int kEventAmmunition = 72;
constexpr int kEventSpecials = 73;
constexpr int kEventUnlocks = 75;

// The button is looked up by event id among the event manager's objects; an id that finds none is
// ignored, so callers need no check.
void SetButtonState(int eventId, int state)
{
    if (FlashEventableObject* button = FlashManager::GetInstance()->GetEvManager()->GetObject(eventId))
        button->SetState(state);
}
} // namespace

namespace Menus
{

IgmShopMenu::IgmShopMenu() : IgmShopScreen("IgmShopMenu")
{
    m_widgetIds.push_back(kShopWidget);
    m_widgetIds.push_back(kShopInfoWidget);
    AddSideBarWidget();
    AddButton("btn_igmback", EVENT_BACK, "txt_back", 764);
    AddButton("btn_protection", kEventProtection, "txt_protection", 907);
    AddButton("btn_ammunition", kEventAmmunition, "txt_ammunition", 908);
    AddButton("btn_specials", kEventSpecials, "txt_specials", 909);
    AddButton("btn_unlocks", kEventUnlocks, "txt_unlocks", 910);
    AddSideBar();
}

void IgmShopMenu::GotFocus()
{
    MenuState::GotFocus();
    FlashManager* ui = FlashManager::GetInstance();
    for (const char* clip : {"widgetIGM", "shop_title", "mc_objectivesbg"})
        ui->SetVisible(clip, true, false);
    ui->SetVisible("btn_maimmenu_igm", false, false);

    // The empty string is written too, so outside multiplayer, or without a ZentraManager, the
    // field does not keep an earlier name.
    const char* player = "";
    if (m_bMultiplayer && ZentraManager::Singleton)
        player = ZentraManager::Singleton->GetUserName();
    ui->SetText("txt_playername", player, false);

    if (m_bMultiplayer)
        RefreshInviteButton();

    for (const char* clip : {"shop_title", "txt_playername", "txt_credits", "coins_icon", "protection_icon",
                             "ammunition_icon", "specials_icon", "mc_credits"})
        ui->SetVisible(clip, true, false);

    // Weapon and skill unlocks are sold in multiplayer only.
    if (m_bMultiplayer)
    {
        // The order matters: the last call decides the state, so unlocks ends up enabled.
        SetButtonState(kEventUnlocks, FlashEventableObject::STATE_DISABLED);
        SetButtonState(kEventUnlocks, FlashEventableObject::STATE_NORMAL);
        ui->SetVisible("unlocks_icon", true, false);
    }
    else
    {
        // The icon is a clip apart from the button, so hiding the button alone would leave it on
        // screen.
        SetButtonState(kEventUnlocks, FlashEventableObject::STATE_HIDDEN);
        ui->SetVisible("unlocks_icon", false, false);
    }

    // The player is in the shop already.
    SetButtonState(EVENT_SHOP, FlashEventableObject::STATE_NORMAL);
    // This must stay the second of the two calls, as it leaves the shop button disabled.
    SetButtonState(EVENT_SHOP, FlashEventableObject::STATE_DISABLED);

    ShowMoney();
    ui->GetEvManager()->SetHandler(this);
}

void IgmShopMenu::HandleEvent(const SEventInfo& event)
{
    if (event.m_phase != 2)
        return;
    FlashManager* ui = FlashManager::GetInstance();
    const char* category = nullptr;
    switch (event.m_eventId)
    {
    case EVENT_BACK:
    case EVENT_DEVICE_BACK:
        ui->PopMenu(false);
        PlayMenuSound("sfx_dealer_int_wrong_answer");
        return;
    // The category cases only choose a name and break, so the push and its sound are shared below;
    // all other cases return. The name here is the one the armour page carries in its descriptor,
    // without a "Menu" ending.
    case kEventProtection:
        category = "IgmShopProtection";
        break;
    case kEventAmmunition:
        category = "IgmShopAmmoMenu";
        break;
    case kEventSpecials:
        category = "IgmShopSpecial";
        break;
    case kEventUnlocks:
        category = "IgmShopUnlocksMenu";
        break;
    case EVENT_SHOP:
        DoSideBarAction(EVENT_SHOP, SIDEBAR_SOUND_FIRST);
        return;
    case EVENT_OPTIONS:
    case EVENT_RESTART:
        DoSideBarAction(event.m_eventId, SIDEBAR_SOUND_LAST);
        return;
    default:
        // Loadout and invite friends play no sound here; resume plays none anywhere.
        DoSideBarAction(event.m_eventId, SIDEBAR_SOUND_NONE);
        return;
    }
    ui->PushMenu(category, false);
    PlayMenuSound("sfx_menu_confirm");
}

} // namespace Menus

/*
 * Runs the hub from which the five unlock lists are opened. One category table drives both ends:
 * the constructor makes a button from each row, and HandleEvent finds the row again by its event
 * id and pushes the screen it names. Side-bar events are passed to the shared base code, while
 * gaining focus shows the clips and claims the event handler that the base gives up on focus loss.
 */
#include "game/shop/IgmShopUnlocksMenu.h"

#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/menus/FlashManager.h"

namespace
{
constexpr int kWidgetShopInfo = 13;
constexpr int kWidgetUnlocks = 22;

struct SCategory
{
    const char* clip;
    int eventId;
    const char* labelClip;
    int labelId;
    /// The list the button opens.
    const char* screen;
};

// A new category needs just a row here, provided its event id differs from those in the switch of
// HandleEvent, which is consulted first.
const SCategory kCategories[] = {
    {"btn_upistols", Menus::IgmShopUnlocksMenu::EVENT_PISTOLS, "txt_pistols", 1062, "IgmUnlockPistolsMenu"},
    {"btn_ushotguns", Menus::IgmShopUnlocksMenu::EVENT_SHOTGUNS, "txt_shotguns", 1063,
     "IgmUnlockShotgunsMenu"},
    {"btn_usmgs", Menus::IgmShopUnlocksMenu::EVENT_SMGS, "txt_smgs", 1064, "IgmUnlockSmgsMenu"},
    {"btn_uassault", Menus::IgmShopUnlocksMenu::EVENT_ASSAULT_RIFLES, "txt_assaultrifles", 1065,
     "IgmUnlockAssaultRiflesMenu"},
    {"btn_uskills", Menus::IgmShopUnlocksMenu::EVENT_SKILLS, "txt_skills", 622, "IgmUnlockSkillsMenu"},
};

const char* const kIcons[] = {"unlocks_pistols_icon", "unlocks_shotguns_icon", "unlocks_smgs_icon",
                              "unlocks_assault_icon", "unlocks_skills_icon"};
} // namespace

namespace Menus
{

// Only ids and buttons are collected here; clips and texts are not touched until GotFocus.
IgmShopUnlocksMenu::IgmShopUnlocksMenu() : IgmShopScreen("IgmShopUnlocksMenu")
{
    m_widgetIds.push_back(kWidgetShopInfo);
    m_widgetIds.push_back(kWidgetUnlocks);
    AddSideBarWidget();
    AddButton("btn_igmback", EVENT_BACK, "txt_back", 86);
    for (const SCategory& c : kCategories)
        AddButton(c.clip, c.eventId, c.labelClip, c.labelId);
    AddSideBar();
}

void IgmShopUnlocksMenu::GotFocus()
{
    MenuState::GotFocus();
    FlashManager* ui = FlashManager::GetInstance();
    ui->SetVisible("widgetIGM", true, false);
    ui->SetVisible("mc_objectivesbg", true, false);
    for (const char* icon : kIcons)
        ui->SetVisible(icon, true, false);
    ShowMoney();
    // Undoes the cleared handler left by LostFocus; without it the screen would be visible but
    // receive no events.
    ui->GetEvManager()->SetHandler(this);
    RefreshInviteButton();
}

void IgmShopUnlocksMenu::HandleEvent(const SEventInfo& event)
{
    // Acting on a single phase keeps one press from running its action again for the other phases.
    if (event.m_phase != 2)
        return;
    FlashManager* ui = FlashManager::GetInstance();
    switch (event.m_eventId)
    {
    case EVENT_BACK:
    case EVENT_DEVICE_BACK:
        ui->PopMenu(false);
        PlayMenuSound("sfx_dealer_int_wrong_answer");
        return;
    case EVENT_SHOP:
        DoSideBarAction(event.m_eventId, SIDEBAR_SOUND_FIRST);
        return;
    case EVENT_OPTIONS:
    case EVENT_RESTART:
    case EVENT_LOADOUT:
    case EVENT_INVITE_FRIENDS:
        DoSideBarAction(event.m_eventId, SIDEBAR_SOUND_LAST);
        return;
    case EVENT_RESUME:
        // Resume is the one side-bar action that stays silent on this screen.
        DoSideBarAction(event.m_eventId, SIDEBAR_SOUND_NONE);
        return;
    default:
        break;
    }
    // An id that matches no category falls out of the loop and is ignored.
    for (const SCategory& c : kCategories)
    {
        if (c.eventId == event.m_eventId)
        {
            PlayMenuSound("sfx_menu_confirm");
            ui->PushMenu(c.screen, false);
            return;
        }
    }
}

} // namespace Menus

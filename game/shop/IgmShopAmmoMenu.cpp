/*
 * Builds the page that splits ammunition into three categories and sends a tap on one of them to
 * its own list page. The constructor adds the widgets, the back button, the category buttons and
 * the side bar; GotFocus shows the clips and the money and makes this page the event handler.
 * HandleEvent then pushes a page by name, pops back, or hands the id to the side bar. The pushed
 * names must match those the list pages put in their descriptors.
 */
#include "game/shop/IgmShopAmmoMenu.h"

#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/menus/FlashManager.h"

namespace
{
constexpr int kShopInfoWidget = 13;
constexpr int kAmmoCategoryWidget = 28;

constexpr int kEventBullets = 109;
constexpr int kEventExplosiveBullets = 110;
constexpr int kEventExtendedMags = 111;
} // namespace

namespace Menus
{

IgmShopAmmoMenu::IgmShopAmmoMenu() : IgmShopScreen("IgmShopAmmoMenu")
{
    m_widgetIds.push_back(kShopInfoWidget);
    m_widgetIds.push_back(kAmmoCategoryWidget);
    AddSideBarWidget();
    AddButton("btn_igmback", EVENT_BACK, "txt_back", 86);
    AddButton("btn_acategory1", kEventBullets, "txt_normalammo", 1060);
    AddButton("btn_acategory2", kEventExplosiveBullets, "txt_explosiveammo", 1061);
    AddButton("btn_acategory3", kEventExtendedMags, "txt_extendedmags", 1287);
    AddSideBar();
}

void IgmShopAmmoMenu::GotFocus()
{
    MenuState::GotFocus();
    FlashManager* ui = FlashManager::GetInstance();
    ui->SetVisible("widgetIGM", true, false);
    ui->SetVisible("mc_objectivesbg", true, false);
    ShowMoney();
    ui->GetEvManager()->SetHandler(this);
    RefreshInviteButton();
}

void IgmShopAmmoMenu::HandleEvent(const SEventInfo& event)
{
    // Phases other than 2 are dropped, so the earlier phases of a tap never change the page.
    if (event.m_phase != 2)
        return;
    FlashManager* ui = FlashManager::GetInstance();
    const char* page = nullptr;
    switch (event.m_eventId)
    {
    case EVENT_BACK:
    case EVENT_DEVICE_BACK:
        ui->PopMenu(false);
        PlayMenuSound("sfx_dealer_int_wrong_answer");
        return;
    case kEventBullets:
        page = "IgmShopAmunitionMenu";
        break;
    case kEventExplosiveBullets:
        page = "IgmShopExplosiveAmunitionMenu";
        break;
    case kEventExtendedMags:
        page = "IgmShopExtendedMagsMenu";
        break;
    case EVENT_SHOP:
    case EVENT_LOADOUT:
    case EVENT_INVITE_FRIENDS:
        DoSideBarAction(event.m_eventId, SIDEBAR_SOUND_FIRST);
        return;
    case EVENT_OPTIONS:
    case EVENT_RESTART:
        DoSideBarAction(event.m_eventId, SIDEBAR_SOUND_LAST);
        return;
    default:
        DoSideBarAction(event.m_eventId, SIDEBAR_SOUND_NONE);
        return;
    }
    // Only the three category cases break out of the switch, the others return, so page is never
    // null here.
    ui->PushMenu(page, false);
    PlayMenuSound("sfx_menu_confirm");
}

} // namespace Menus

/*
 * Runs a scrolling list of shop rows described by an SShopListDesc. The constructor turns table
 * rows into buttons whose event ids are the first item id plus the table index, and the other
 * methods use that mapping to get from an event back to its row. An accepted arrow tap moves the
 * strip and sets m_bScrolling; Update then counts the time and, once the strip has settled, lets
 * UpdateButtonPositions realign the touch rectangles and choose the enabled rows. Row texts and
 * the purchase dialog are left to subclasses.
 */
#include "game/shop/IgmShopListMenu.h"

#include "engine/os/Printer.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CUpgradesManager.h"
#include "game/shop/ShopItemTables.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashArrowMenu.h"
#include "game/ui/widgets/FlashButton.h"
#include "game/ui/widgets/WidgetText.h"

#include <iterator>
#include <string>
#include <vector>

namespace
{
/// Menu widget of the shop's information panel.
constexpr int kShopInfoWidget = 13;
/// The strip rests on its second item when built, and steps between the second and the last but
/// one.
constexpr int kInitialIndex = 1;

// Zones are left, top, right, bottom with the edges included, so a point at x 100 is inside a zone
// that ends at 100.
bool Inside(int x, int y, const int (&zone)[4])
{
    return x >= zone[0] && x <= zone[2] && y >= zone[1] && y <= zone[3];
}
} // namespace

namespace Menus
{

// The first item id is read from the parameter, not from m_desc, because m_desc is declared last
// and is not yet initialised at that point. InitButtons needs both members, so it runs in the
// body.
IgmShopListMenu::IgmShopListMenu(const SShopListDesc& desc)
    : IgmShopScreen(desc.name), m_iFirstItemEventId(desc.firstItemEventId), m_desc(desc)
{
    m_widgetIds.push_back(desc.ownWidget);
    m_widgetIds.push_back(kShopInfoWidget);
    AddSideBarWidget();
    InitButtons();
}

void IgmShopListMenu::InitButtons()
{
    std::vector<std::string> items;
    for (int i = 0; i < m_desc.rows; ++i)
    {
        const sShopItemInfo* row = m_desc.row(i);
        // A missing row is skipped without closing the gap in the ids: if row 1 is absent, row 2
        // still gets the first id plus 2, which is what RowForEvent expects.
        if (!row)
            continue;
        const std::string clip = "btn_" + row->clipName;
        AddButton(clip.c_str(), m_iFirstItemEventId + i, nullptr, -1);
        items.push_back(clip);
    }
    AddButton("btn_igmback", EVENT_BACK, "txt_back", 764);

    FlashArrowMenu* list = new FlashArrowMenu(m_desc.upArrowClip, m_desc.upArrowEvent, m_desc.downArrowClip,
                                              m_desc.downArrowEvent, items, m_desc.gap, kInitialIndex, false,
                                              m_desc.slideEvent, true);
    list->SetOffset(1, 1);
    // The down arrow steps forward, the up arrow back.
    list->SetDirection(true);
    m_widgets.push_back(list);
    // The position is taken straight after the push, before the side bar is added, so it names the
    // strip and not a later widget.
    m_iListWidgetIndex = static_cast<int>(m_widgets.size()) - 1;

    AddSideBar();
}

FlashArrowMenu* IgmShopListMenu::GetList() const
{
    if (m_iListWidgetIndex < 0 || m_iListWidgetIndex >= static_cast<int>(m_widgets.size()))
        return nullptr;
    // The cast is unchecked; it holds because InitButtons stores this index only for the
    // FlashArrowMenu it has just pushed. Inserting or removing widgets ahead of the strip would
    // break it.
    return static_cast<FlashArrowMenu*>(*std::next(m_widgets.begin(), m_iListWidgetIndex));
}

void IgmShopListMenu::GotFocus()
{
    MenuState::GotFocus();
    FlashManager* ui = FlashManager::GetInstance();
    ui->SetVisible("widgetIGM", true, false);
    ui->SetVisible("mc_objectivesbg", true, false);

    char title[kMenuTextSize];
    CopyWidgetString(title, sizeof(title), m_desc.titleStringId, false);
    ui->SetText(m_desc.titleClip, title, false);
    ui->SetVisible(m_desc.titleClip, true, false);

    if (FlashArrowMenu* list = GetList())
    {
        list->AddMenuBtnsForEvents();
        list->RefreshMenuButtons();
    }
    // Runs after the strip has refreshed its buttons, since it reads the clip positions. It also
    // ends a step that was still settling when the page lost focus.
    UpdateButtonPositions();
    ShowMoney();
    SetItemTexts();
    ui->GetEvManager()->SetHandler(this);
    RefreshInviteButton();
}

void IgmShopListMenu::Update()
{
    MenuState::Update();
    if (!m_bScrolling)
        return;
    // The timer starts from 0 because UpdateButtonPositions clears it and it grows only while
    // scrolling. With frame steps of 16 the rows are realigned on the 19th frame, at 304.
    m_iScrollTime += UI_GetFrameStep();
    if (m_iScrollTime >= SCROLL_SETTLE_MS)
        UpdateButtonPositions();
}

bool IgmShopListMenu::InZoneByCentre(const int (&r)[4], const int (&zone)[4])
{
    return Inside((r[0] + r[2]) / 2, (r[1] + r[3]) / 2, zone);
}

bool IgmShopListMenu::InZoneByTwoPoints(const int (&r)[4], const int (&zone)[4])
{
    // For a rectangle 0, 100, 50, 140 the height is 40 and the tested points are (25, 140) and (0,
    // 80). A zone covering 0 to 50 across and 0 to 100 down accepts it through the second point,
    // though the centre (25, 120) lies outside.
    const int height = r[3] - r[1];
    const bool bottomMiddle = Inside((r[0] + r[2]) / 2, (r[1] + r[3]) / 2 + height / 2, zone);
    const bool raisedCorner = Inside(r[0], r[1] - height / 2, zone);
    return bottomMiddle || raisedCorner;
}

bool IgmShopListMenu::IsBuyable(int item)
{
    const CUpgradesManager* economy =
        CGameProgress::Singleton ? CGameProgress::Singleton->GetUpgradesManager() : nullptr;
    // Without a progress singleton or its upgrades manager nothing counts as buyable, so a page
    // that tests this disables its rows.
    return economy != nullptr && economy->IsItemAvailableForPurchase(item);
}

bool IgmShopListMenu::RowForEvent(int eventId, sShopItemInfo& out) const
{
    // With a first id of 116, event 118 gives index 2, while 115 gives -1 and is refused. On
    // failure out is left untouched.
    const int index = eventId - m_iFirstItemEventId;
    if (index < 0 || index >= m_desc.rows)
        return false;
    const sShopItemInfo* row = m_desc.row(index);
    if (!row)
        return false;
    out = *row;
    return true;
}

void IgmShopListMenu::UpdateButtonPositions()
{
    // Clearing the flag here is what lets StepList accept the next arrow tap.
    m_bScrolling = false;
    m_iScrollTime = 0;

    FlashManager* ui = FlashManager::GetInstance();
    vitrel::core::rect<int> zoneRect;
    const bool hasZone = ui->GetBounds(zoneRect, m_desc.zoneClip);
    if (!hasZone)
        vitrel::os::Printer::logf(vitrel::ELL_WARNING, "%s: no zone clip \"%s\", every row is disabled",
                                  m_desc.name, m_desc.zoneClip);
    const int zone[4] = {zoneRect.UpperLeftCorner.X, zoneRect.UpperLeftCorner.Y, zoneRect.LowerRightCorner.X,
                         zoneRect.LowerRightCorner.Y};

    for (FlashEventableObject* widget : m_widgets)
    {
        // The kind must be checked before the cast to FlashButton below, as the list also holds
        // the arrow strip. Back and side bar buttons pass this test but are dropped by
        // RowForEvent.
        if (!widget || widget->GetKind() != FlashEventableObject::KIND_BUTTON ||
            !widget->IsFlashButtonInstance())
            continue;
        sShopItemInfo row;
        if (!RowForEvent(widget->GetEventId(), row))
            continue;
        FlashButton* button = static_cast<FlashButton*>(widget);
        // The strip moves the row clips; the touch rectangles follow them here.
        int x = 0;
        int y = 0;
        if (button->GetPos(x, y))
            button->SetBounds(button->GetBounds(), x, y);

        // Read after the move above, so the zone test sees the rectangle where the row is now.
        const vitrel::core::rect<int>* b = button->GetBounds();
        const int r[4] = {b->UpperLeftCorner.X, b->UpperLeftCorner.Y, b->LowerRightCorner.X,
                          b->LowerRightCorner.Y};
        bool enabled =
            hasZone && (m_desc.twoPointZone ? InZoneByTwoPoints(r, zone) : InZoneByCentre(r, zone));
        if (enabled && m_desc.buyableTest)
            enabled = IsBuyable(row.itemId);
        button->SetState(enabled ? FlashEventableObject::STATE_NORMAL : FlashEventableObject::STATE_DISABLED);
    }
}

void IgmShopListMenu::StepList(bool forward)
{
    FlashArrowMenu* list = GetList();
    // A refused step is dropped, not queued.
    if (!list || list->IsSlideingNow() || m_bScrolling)
        return;
    const int index = list->GetCurrentMenuIndex();
    // With 6 items, forward steps are accepted at index 1, 2 and 3 and refused at 4; backward
    // steps stop at 1. With 3 items or fewer neither direction moves. The flag is set only when
    // the strip really steps, so a refused tap starts no timer.
    if (forward && index < list->GetItemCount() - 2)
    {
        list->GoForward(-1);
        m_bScrolling = true;
    }
    else if (!forward && index > 1)
    {
        list->GoBackward(-1);
        m_bScrolling = true;
    }
}

IgmShopScreen::ESideBarSound IgmShopListMenu::SideBarSound(int eventId) const
{
    switch (eventId)
    {
    case EVENT_SHOP:
    case EVENT_LOADOUT:
    case EVENT_INVITE_FRIENDS:
        return SIDEBAR_SOUND_FIRST;
    case EVENT_OPTIONS:
    case EVENT_RESTART:
        return SIDEBAR_SOUND_LAST;
    default:
        return SIDEBAR_SOUND_NONE;
    }
}

void IgmShopListMenu::HandleEvent(const SEventInfo& event)
{
    FlashArrowMenu* list = GetList();
    if (event.m_phase == 0 || event.m_phase == 1)
    {
        // The strip is built without sliding content, so no event carries the slide id today; the
        // handler stays for a strip that takes it.
        if (list && event.m_eventId == m_desc.slideEvent && !event.m_bOutside)
            list->Slide(event.m_x, event.m_y);
        return;
    }
    if (event.m_phase != 2)
        return;

    const int id = event.m_eventId;
    if (id == m_desc.slideEvent)
    {
        if (list)
            list->EndSlide(false);
        return;
    }
    if (id == m_desc.upArrowEvent || id == m_desc.downArrowEvent)
    {
        // The tap sound follows whether or not StepList accepts the step.
        StepList(id == m_desc.downArrowEvent);
        PlayMenuSound("sfx_tap_continue");
        return;
    }
    // The range is half open: with first id 116 and 5 rows it covers 116 to 120.
    if (id >= m_iFirstItemEventId && id < m_iFirstItemEventId + m_desc.rows)
    {
        PlayMenuSound("sfx_menu_confirm");
        ShowConfirmDialog(id);
        return;
    }
    if (id == EVENT_BACK || id == EVENT_DEVICE_BACK)
    {
        FlashManager::GetInstance()->PopMenu(false);
        PlayMenuSound("sfx_dealer_int_wrong_answer");
        return;
    }
    // Whatever the page did not claim goes to the side bar, with the sound a subclass may
    // override.
    DoSideBarAction(id, SideBarSound(id));
}

} // namespace Menus

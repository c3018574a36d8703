#pragma once

#include "game/shop/IgmShopScreen.h"

class FlashArrowMenu;
struct sShopItemInfo;

namespace Menus
{
/// What sets one list screen of the shop apart from the others.
struct SShopListDesc
{
    /// Menu state name.
    const char* name;
    /// Row accessor of the screen's table and its row count.
    const sShopItemInfo* (*row)(int index);
    int rows;
    int firstItemEventId;
    /// The screen's own menu widget.
    int ownWidget;
    const char* upArrowClip;
    int upArrowEvent;
    const char* downArrowClip;
    int downArrowEvent;
    int slideEvent;
    /// Gap between the strip's items, pixels.
    int gap;
    const char* titleClip;
    int titleStringId;
    /// The clip whose screen rectangle is the list's tappable zone.
    const char* zoneClip;
    /// Zone test by two points (the middle of the bottom edge, or the top-left corner raised by
    /// half the height) instead of by the centre.
    bool twoPointZone;
    /// Rows that are not available for purchase stay disabled inside the zone.
    bool buyableTest;
};

/// A vertical list of item rows of the shop, stepped with two arrows: the rows, the back button, the
/// arrow strip and the side bar; the 300 ms after an arrow step during which further steps are
/// refused and the rows keep their states; and the zone test that enables only the rows inside the
/// list's zone. Subclasses write the rows' texts and open the purchase dialog.
class IgmShopListMenu : public IgmShopScreen
{
public:
    /// Milliseconds after an arrow step before the rows follow the strip.
    static constexpr int SCROLL_SETTLE_MS = 300;

    void GotFocus() override;
    void Update() override;
    void HandleEvent(const SEventInfo& event) override;

    /// Writes every row's texts.
    virtual void SetItemTexts() = 0;
    /// Opens the confirmation dialog for the row with that event id; other ids are ignored.
    virtual void ShowConfirmDialog(int eventId) = 0;
    /// Re-centres every row button's touch rectangle on its clip and enables the rows inside the
    /// zone (and buyable, where the screen tests it); clears the step timer.
    void UpdateButtonPositions();

    const SShopListDesc& GetDesc() const { return m_desc; }
    FlashArrowMenu* GetList() const;
    bool IsScrolling() const { return m_bScrolling; }
    int GetScrollTime() const { return m_iScrollTime; }
    int GetListWidgetIndex() const { return m_iListWidgetIndex; }

    /// Whether the rectangle (left, top, right, bottom) passes the zone test against `zone`.
    static bool InZoneByCentre(const int (&r)[4], const int (&zone)[4]);
    static bool InZoneByTwoPoints(const int (&r)[4], const int (&zone)[4]);

protected:
    explicit IgmShopListMenu(const SShopListDesc& desc);

    /// Builds the widget list: one button per row, back, the arrow strip, the side bar.
    void InitButtons();
    /// The row (copied) of event id `eventId`; false when the id names no row.
    bool RowForEvent(int eventId, sShopItemInfo& out) const;
    /// Whether the economy still sells `item`.
    static bool IsBuyable(int item);
    /// Handles an arrow release: steps unless a finger slide or a step is under way.
    virtual void StepList(bool forward);
    /// The sound of side-bar event `eventId` on this screen.
    virtual ESideBarSound SideBarSound(int eventId) const;

    bool m_bScrolling = false;
    int m_iScrollTime = 0;
    int m_iFirstItemEventId = 0;
    int m_iListWidgetIndex = -1;

private:
    SShopListDesc m_desc;
};
} // namespace Menus

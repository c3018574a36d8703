/*
 * Keeps a strip of clips at an equal pitch around a spot and changes which item rests there. Two
 * indices drive it: a step or the end of a drag sets the wanted index, InterpolateTo measures its
 * gap to the current one, and UpdateMenu(false) then adopts it, so the current index is already
 * the new one while the clips still glide. Update has to run each frame to advance the glide and
 * to close the cool-down after a drag. Stored positions and clips are moved together, because the
 * glide and the choice of the nearest item read the stored ones.
 */
#include "game/ui/widgets/FlashArrowMenu.h"

#include "game/ui/menus/FlashEventManager.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"

#include <cstdlib>

FlashArrowMenu::FlashArrowMenu(const char* forwardClip, int forwardId, const char* backClip, int backId,
                               std::vector<std::string>& items, int spacing, int initialIndex, bool canSlide,
                               int slideId, bool vertical)
    : m_items(items), m_backButton(backClip, backId, nullptr, -1, false, false),
      m_forwardButton(forwardClip, forwardId, nullptr, -1, false, false), m_iSpacing(spacing),
      m_bVertical(vertical)
{
    m_pBackButton = &m_backButton;
    m_pForwardButton = &m_forwardButton;
    m_kind = KIND_ARROW_MENU;
    m_bCanSlide = canSlide;
    // A menu that cannot slide is still registered (last, hitting everywhere): its events carry an
    // id that no screen takes for a slide, so touches falling on it change nothing.
    m_eventId = canSlide ? slideId : -1;
    m_iCurrentIndex = initialIndex;
    m_iWantedIndex = initialIndex;
    // Comes last because it picks the start item from the indices and lays the strip out by
    // orientation and spacing. The spot is taken from that item's own rectangle, so the start item
    // defines where the strip rests.
    InitMenu(false, true, false);
}

FlashArrowMenu::~FlashArrowMenu() = default;

bool FlashArrowMenu::HasLayout() const
{
    // The two vectors are indexed with the same number, so code that reads one beside the other
    // checks this first.
    return !m_items.empty() && m_positions.size() == m_items.size();
}

bool FlashArrowMenu::IsPointIn(int x, int y) const
{
    if (!m_bCanSlide)
        return true;
    return m_spotRect.isPointInside(vitrel::core::position2d<int>(x, y));
}

vitrel::core::position2d<int> FlashArrowMenu::GetPos() const
{
    if (m_items.empty() || m_iCurrentIndex < 0 || m_iCurrentIndex >= GetItemCount())
        return vitrel::core::position2d<int>(-1, -1);
    // Reads the clip's bounds as they are now rather than the stored position, so EndSlide sees
    // where the drag has taken the item.
    vitrel::core::rect<int> r;
    FlashManager::GetInstance()->GetBounds(r, m_items[static_cast<std::size_t>(m_iCurrentIndex)].c_str());
    return r.getCenter();
}

bool FlashArrowMenu::InitMenu(bool showAll, bool spotFromItem, bool resetIndex)
{
    (void)showAll; // UpdateMenu(true) below shows every item anyway
    if (m_items.empty())
        return false;
    // An index outside the list falls back to the first item, which keeps the lookups below in
    // range: SetWantedContent(7) on five items ends on item 0.
    if (m_iCurrentIndex < 0 || m_iCurrentIndex >= GetItemCount() || resetIndex)
    {
        m_iWantedIndex = 0;
        m_iCurrentIndex = 0;
    }
    FlashManager::GetInstance()->GetBounds(m_itemRect,
                                           m_items[static_cast<std::size_t>(m_iCurrentIndex)].c_str());
    // Without this the earlier spot stays, so replaced content lines up on the same place as the
    // old.
    if (spotFromItem)
    {
        m_spotRect = m_itemRect;
        m_iSpotX = (m_spotRect.UpperLeftCorner.X + m_spotRect.LowerRightCorner.X) / 2;
        m_iSpotY = (m_spotRect.UpperLeftCorner.Y + m_spotRect.LowerRightCorner.Y) / 2;
    }
    // One slot per item has to exist before SetContentPositions, which returns at once while the
    // sizes differ.
    m_positions.assign(m_items.size(), vitrel::core::position2d<int>(0, 0));
    SetContentPositions(m_iCurrentIndex, true);
    UpdateMenu(true);
    return true;
}

void FlashArrowMenu::SetContentPositions(int center, bool placeCenter)
{
    if (!HasLayout())
        return;
    // The current item's size gives the pitch for the whole strip, so items of unequal size still
    // stand at equal steps. With a spot at x 400, a width of 100 and a spacing of 20 the pitch is
    // 120; around item 1, items 0, 1 and 2 land at 280, 400 and 520.
    const int pitch = (m_bVertical ? m_itemRect.getHeight() : m_itemRect.getWidth()) + m_iSpacing;
    FlashManager* manager = FlashManager::GetInstance();
    for (int i = 0; i < GetItemCount(); ++i)
    {
        vitrel::core::position2d<int>& p = m_positions[static_cast<std::size_t>(i)];
        const int shift = (i - center) * pitch;
        p = vitrel::core::position2d<int>(m_bVertical ? m_iSpotX : m_iSpotX + shift,
                                          m_bVertical ? m_iSpotY + shift : m_iSpotY);
        if (i != center || placeCenter)
            manager->SetPosition(m_items[static_cast<std::size_t>(i)].c_str(), p.X, p.Y);
    }
}

void FlashArrowMenu::ResetInitialContentPos()
{
    SetContentPositions(m_iCurrentIndex, true);
}

// Walks m_positions but reads m_items with the same index, so callers check HasLayout first.
void FlashArrowMenu::MoveAllBy(int delta)
{
    FlashManager* manager = FlashManager::GetInstance();
    for (std::size_t i = 0; i < m_positions.size(); ++i)
    {
        vitrel::core::position2d<int>& p = m_positions[i];
        if (m_bVertical)
            p.Y += delta;
        else
            p.X += delta;
        manager->SetPosition(m_items[i].c_str(), p.X, p.Y);
    }
}

void FlashArrowMenu::UpdateMenu(bool all)
{
    if (m_items.empty())
        return;
    if (all)
    {
        // Shows the arrow clips directly, leaving the state of the two buttons alone;
        // RefreshMenuButtons is what later decides by index.
        m_backButton.GetButtonClip().SetVisible(true);
        m_forwardButton.GetButtonClip().SetVisible(true);
        FlashManager* manager = FlashManager::GetInstance();
        for (const std::string& item : m_items)
            manager->SetVisible(item.c_str(), true, false);
        return;
    }
    if (m_iWantedIndex == m_iCurrentIndex)
        return;
    // Still works with the old current index; Step refreshes the arrows once more after the new
    // index is adopted below.
    RefreshMenuButtons();
    if (m_iWantedIndex >= 0 && m_iWantedIndex < GetItemCount())
        m_iCurrentIndex = m_iWantedIndex;
}

void FlashArrowMenu::LoadNewContent(std::vector<std::string>& items, int index, std::string spotClip)
{
    if (items.empty())
        return;
    FlashManager* manager = FlashManager::GetInstance();
    // The old clips are hidden while their names are still known. A clip that is also in the new
    // list is shown again by InitMenu.
    for (const std::string& item : m_items)
        manager->SetVisible(item.c_str(), false, false);
    m_items = items;
    m_iWantedIndex = index;
    m_iCurrentIndex = index;
    InitMenu(true, false, false);
    if (!spotClip.empty())
        SetActiveSpot(spotClip);
}

void FlashArrowMenu::SetWantedContent(int index)
{
    // Setting both indices at once leaves no gap to glide over, so InitMenu puts the item on the
    // spot immediately.
    m_iWantedIndex = index;
    m_iCurrentIndex = index;
    InitMenu(true, false, false);
}

void FlashArrowMenu::SetActiveSpot(std::string clip)
{
    FlashManager::GetInstance()->GetBounds(m_spotRect, clip.c_str());
    m_iSpotX = (m_spotRect.UpperLeftCorner.X + m_spotRect.LowerRightCorner.X) / 2;
    m_iSpotY = (m_spotRect.UpperLeftCorner.Y + m_spotRect.LowerRightCorner.Y) / 2;
}

void FlashArrowMenu::GoForward(int index)
{
    Step(index, true);
}

void FlashArrowMenu::GoBackward(int index)
{
    Step(index, false);
}

void FlashArrowMenu::Step(int index, bool forward)
{
    const int count = GetItemCount();
    if (count == 0)
        return;
    if (index < 0)
    {
        // Steps count from the wanted index and stop at the first and last item. SetOffset has no
        // part in this test; it only affects which arrows are shown.
        const bool canStep = forward ? m_iWantedIndex >= 0 && m_iWantedIndex < count - 1
                                     : m_iWantedIndex > 0 && m_iWantedIndex < count;
        if (canStep)
        {
            m_iWantedIndex += forward ? 1 : -1;
            // Has to precede UpdateMenu(false), which makes the current index equal to the wanted
            // one; measured afterwards, the distance would be 0 and the glide would have no speed.
            InterpolateTo();
            UpdateMenu(false);
        }
        else if (m_iWantedIndex == (forward ? count - 1 : 0))
        {
            // At the end of the strip: only the arrow that was pressed comes back to normal.
            (forward ? m_pForwardButton : m_pBackButton)->SetState(STATE_NORMAL);
            // A drag beyond the first or last item arrives here with index -1. Without the snap
            // the strip would stay where the finger left it.
            if (m_bSlidingNow)
                ResetInitialContentPos();
            return;
        }
    }
    else if (index < count)
    {
        m_iWantedIndex = index;
        InterpolateTo();
        UpdateMenu(false);
    }
    // Runs after the new index is adopted, so an arrow goes away on the very step that reaches its
    // end. An index at or past the count gets here with the selection unchanged.
    RefreshMenuButtons();
}

void FlashArrowMenu::InterpolateTo()
{
    if (!HasLayout() || m_iWantedIndex < 0 || m_iWantedIndex >= GetItemCount() || m_iCurrentIndex < 0 ||
        m_iCurrentIndex >= GetItemCount())
        return;
    FlashManager* manager = FlashManager::GetInstance();
    vitrel::core::position2d<int> wanted;
    vitrel::core::position2d<int> current;
    manager->GetPosition(m_items[static_cast<std::size_t>(m_iWantedIndex)].c_str(), wanted.X, wanted.Y);
    manager->GetPosition(m_items[static_cast<std::size_t>(m_iCurrentIndex)].c_str(), current.X, current.Y);
    m_bInterpolating = true;
    // Two milliseconds per pixel: a gap of 120 pixels gives a duration of 240, and a 33 ms frame
    // then moves 120 * 33 / 240 = 16.5, cut to 16 pixels.
    m_iDistance = std::abs(Axis(wanted) - Axis(current));
    m_iDuration = 2 * m_iDistance;
}

void FlashArrowMenu::InterpolateToPos(int step)
{
    if (!HasLayout() || m_iWantedIndex < 0 || m_iWantedIndex >= GetItemCount())
        return;
    // Taken before the move, and the end test below uses this same value. With the spot at 400 and
    // a step of 16, an item at 425 moves to 409 but fails the test; the next frame starts from
    // 409, passes and snaps to 400.
    const int p = Axis(m_positions[static_cast<std::size_t>(m_iWantedIndex)]);
    const int s = SpotAxis();
    // A step never goes past the spot: a long frame could otherwise jump over the whole end
    // window and swing the strip back and forth for ever.
    const int remaining = std::abs(s - p);
    if (step > remaining)
        step = remaining;
    if (p < s)
        MoveAllBy(step);
    else if (p > s)
        MoveAllBy(-step);
    if (s - kGlideWindow < p && p < s + kGlideWindow)
    {
        m_bInterpolating = false;
        // Lays out around the current index, which Step has already set to the wanted item, so the
        // snap removes the last few pixels of error.
        ResetInitialContentPos();
        m_iElapsed = 0;
    }
}

void FlashArrowMenu::Update()
{
    const int frameStep = UI_GetFrameStep();
    if (m_bCanSlide && m_bSlideCoolDown)
    {
        m_iCoolDownTime += frameStep;
        if (m_iCoolDownTime >= kSlideCoolDownMs)
        {
            // Setting both samples back to -1 makes the next Slide call the start of a new drag
            // instead of a jump from the old finger position.
            m_bSlidingNow = false;
            m_iLastTouch = -1;
            m_iPrevTouch = -1;
            m_bSlideCoolDown = false;
            m_iCoolDownTime = 0;
        }
    }
    if (m_bInterpolating)
    {
        m_iElapsed = frameStep;
        // About half a pixel per millisecond whatever the distance; a glide of no length has no
        // duration to divide by and steps 0.
        int step = 0;
        if (m_iDuration != 0)
            step = static_cast<int>(static_cast<float>(m_iDistance) *
                                    (static_cast<float>(frameStep) / static_cast<float>(m_iDuration)));
        InterpolateToPos(step);
    }
}

void FlashArrowMenu::Slide(int x, int y)
{
    const int v = m_bVertical ? y : x;
    if (m_bVertical)
    {
        // A vertical strip takes samples only between the lower edge of the back arrow and the
        // upper edge of the forward arrow, both edges included.
        const vitrel::core::rect<int>* back = m_backButton.GetBounds();
        const vitrel::core::rect<int>* forward = m_forwardButton.GetBounds();
        if (y < back->LowerRightCorner.Y || y > forward->UpperLeftCorner.Y)
            return;
    }
    // The first sample is only a reference point. Samples of 300 and then 310 move the strip by
    // 10.
    if (m_iLastTouch == -1 && m_iPrevTouch == -1)
    {
        m_iLastTouch = v;
        m_iPrevTouch = v;
        return;
    }
    m_iLastTouch = v;
    // A finger that rests does not count as a slide, so a plain touch leaves IsSlideingNow false
    // and EndSlide has nothing to settle.
    if (v == m_iPrevTouch)
        return;
    m_bSlidingNow = true;
    if (HasLayout())
        MoveAllBy(v - m_iPrevTouch);
    m_iPrevTouch = m_iLastTouch;
}

void FlashArrowMenu::EndSlide(bool keep)
{
    if (m_bSlidingNow)
    {
        // Positive when the current item lies left of or above the spot, which means the strip was
        // dragged towards later items. With keep the distance is 0, and ProcessSlide puts the
        // current item back on the spot.
        const int distance = keep ? 0 : SpotAxis() - Axis(GetPos());
        ProcessSlide(distance);
        m_iCoolDownTime = 0;
        m_bSlideCoolDown = true;
    }
    // The touch samples stay: the cool-down's end resets them.
    RefreshMenuButtons();
}

void FlashArrowMenu::ProcessSlide(int distance)
{
    // The test is strict: a distance of 9 snaps back, a distance of 10 changes the item.
    if (std::abs(distance) < kSnapDistance)
    {
        ResetInitialContentPos();
    }
    else if (distance > 0)
    {
        m_iSlideDirection = 1;
        GoForward(DetermineActiveIndexAfterSlide());
    }
    else
    {
        m_iSlideDirection = -1;
        GoBackward(DetermineActiveIndexAfterSlide());
    }
}

int FlashArrowMenu::DetermineActiveIndexAfterSlide() const
{
    if (!HasLayout() || m_iSlideDirection == 0)
        return -1;
    const int count = GetItemCount();
    const int spot = SpotAxis();
    int best = -1;
    int bestDistance = 0;
    // Starts at the neighbour, so a drag past the threshold leaves the current item even if that
    // one is still nearest. With the spot at 400 and items 1, 2 and 3 dragged to 200, 320 and 440,
    // the distances 80 and 40 choose item 3. On a tie the item closer to the current index wins,
    // and with no neighbour the result is -1, which Step treats as a single step.
    for (int i = m_iCurrentIndex + m_iSlideDirection; i >= 0 && i < count; i += m_iSlideDirection)
    {
        const int d = std::abs(spot - Axis(m_positions[static_cast<std::size_t>(i)]));
        if (best == -1 || d < bestDistance)
        {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

void FlashArrowMenu::RefreshMenuButtons()
{
    // With the swapped direction the back arrow stands for moving to later items, so the two end
    // tests change arrows.
    FlashButton* a = m_bDirection ? m_pBackButton : m_pForwardButton;
    FlashButton* b = m_bDirection ? m_pForwardButton : m_pBackButton;
    const int count = GetItemCount();
    // The offsets hide an arrow before the real end: with five items and an end offset of 1 it
    // shows for indices 0 to 2.
    if (m_iCurrentIndex < count - 1 - m_iEndOffset)
    {
        a->SetVisible(true);
        a->SetEnable(true);
    }
    else
    {
        // Disabling and hiding both set the button's one state, so hiding comes last; the other
        // way round would show the disabled frame.
        a->SetEnable(false);
        a->SetVisible(false);
    }
    if (m_iCurrentIndex > m_iStartOffset)
    {
        b->SetVisible(true);
        b->SetEnable(true);
    }
    else
    {
        b->SetEnable(false);
        b->SetVisible(false);
    }
}

void FlashArrowMenu::SetFArrowState(int state)
{
    // States such as normal or pressed make the clip visible, so a hidden arrow is left alone
    // here.
    if (m_pForwardButton->IsVisible())
        m_pForwardButton->SetState(state);
}

void FlashArrowMenu::SetBArrowState(int state)
{
    if (m_pBackButton->IsVisible())
        m_pBackButton->SetState(state);
}

void FlashArrowMenu::AddMenuBtnsForEvents()
{
    FlashEventManager* events = FlashManager::GetInstance()->GetEvManager();
    if (events == nullptr)
        return;
    // A menu that cannot slide accepts every point, so it is taken out and added again after the
    // arrows to stay behind them. A sliding menu's own registration is not touched.
    if (!m_bCanSlide)
        events->Remove(this);
    events->Add(m_pForwardButton);
    events->Add(m_pBackButton);
    if (!m_bCanSlide)
        events->Add(this);
}

#pragma once

#include "game/ui/widgets/FlashButton.h"
#include "game/ui/widgets/FlashEventableObject.h"

#include <string>
#include <vector>

/// A strip of item clips, horizontal or vertical, with one item resting on an active spot and two
/// arrow buttons that step the selection. A step glides the strip until the chosen item reaches
/// the spot; with sliding enabled a finger drags the strip and the release settles it on the
/// nearest item in the direction of the drag. The first and last items are hard ends. The owning
/// screen forwards the touches of the menu and of its arrows; the menu raises no events itself.
class FlashArrowMenu : public FlashEventableObject
{
public:
    /// Gap in milliseconds after a slide during which `IsSlideingNow` stays true.
    static constexpr int kSlideCoolDownMs = 250;
    /// A drag released closer than this (pixels) to the spot snaps back.
    static constexpr int kSnapDistance = 10;
    /// A glide ends once the wanted item is within this distance (pixels) of the spot.
    static constexpr int kGlideWindow = 20;

    /// A menu without sliding keeps the event id -1, which no screen handles as a slide.
    FlashArrowMenu(const char* forwardClip, int forwardId, const char* backClip, int backId,
                   std::vector<std::string>& items, int spacing, int initialIndex, bool canSlide, int slideId,
                   bool vertical);
    ~FlashArrowMenu() override;

    void Move(int /*x*/, int /*y*/) override {}
    /// Without sliding every point hits; with sliding the active spot, edges included.
    bool IsPointIn(int x, int y) const override;
    /// Runs the slide cool-down and the glide, by the application's frame step.
    void Update() override;
    void SetPos(int /*x*/, int /*y*/) override {}
    /// The centre of the current item's clip, or (-1, -1) without items.
    vitrel::core::position2d<int> GetPos() const override;
    using FlashEventableObject::SetBounds;
    virtual void SetBounds(int /*x*/, int /*y*/, int /*w*/, int /*h*/, bool /*move*/) {}

    /// Takes the current item's rectangle (and the spot from it with `spotFromItem`), lays the strip
    /// out around the current index and shows it; false without items.
    bool InitMenu(bool showAll, bool spotFromItem, bool resetIndex);
    /// Replaces the items (an empty list changes nothing), hiding the old clips first; a non-empty
    /// `spotClip` becomes the active spot for the next snap.
    void LoadNewContent(std::vector<std::string>& items, int index, std::string spotClip);
    void SetWantedContent(int index);
    /// The active spot is that clip's rectangle.
    void SetActiveSpot(std::string clip);
    /// A negative index steps once (at the end only the forward arrow is reset); otherwise jumps to
    /// that index when it lies in the list.
    void GoForward(int index);
    void GoBackward(int index);
    /// A drag sample at (x, y), screen pixels.
    void Slide(int x, int y);
    /// Ends a drag: settles on the nearest item in the drag's direction (or stays, with `keep`).
    void EndSlide(bool keep);
    /// Shows and enables each arrow that can step, disables and hides the others.
    void RefreshMenuButtons();
    void SetOffset(int start, int end)
    {
        m_iStartOffset = start;
        m_iEndOffset = end;
    }
    void SetDirection(bool swapped) { m_bDirection = swapped; }
    void SetFArrowState(int state);
    void SetBArrowState(int state);
    /// Registers the arrows with the event manager; a menu without sliding is moved behind them.
    void AddMenuBtnsForEvents();
    /// Snaps the strip to its rest layout around the current index.
    void ResetInitialContentPos();

    int GetCurrentMenuIndex() const { return m_iCurrentIndex; }
    int GetWantedMenuIndex() const { return m_iWantedIndex; }
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    bool IsSlideingNow() const { return m_bSlidingNow; }
    bool CanSlideContent() const { return m_bCanSlide; }
    bool IsInterpolating() const { return m_bInterpolating; }
    FlashButton* GetForwardButton() { return m_pForwardButton; }
    FlashButton* GetBackButton() { return m_pBackButton; }
    const std::vector<vitrel::core::position2d<int>>& GetContentPositions() const { return m_positions; }
    vitrel::core::position2d<int> GetSpot() const
    {
        return vitrel::core::position2d<int>(m_iSpotX, m_iSpotY);
    }

private:
    /// Items and stored positions agree and the list is not empty.
    bool HasLayout() const;
    int Axis(const vitrel::core::position2d<int>& p) const { return m_bVertical ? p.Y : p.X; }
    int SpotAxis() const { return m_bVertical ? m_iSpotY : m_iSpotX; }
    void SetContentPositions(int center, bool placeCenter);
    /// Moves every item (stored position and clip) by `delta` along the strip's axis.
    void MoveAllBy(int delta);
    void UpdateMenu(bool all);
    /// `GoForward` (`forward`) or `GoBackward`.
    void Step(int index, bool forward);
    void InterpolateTo();
    void InterpolateToPos(int step);
    void ProcessSlide(int distance);
    int DetermineActiveIndexAfterSlide() const;

    FlashButton* m_pBackButton = nullptr;
    FlashButton* m_pForwardButton = nullptr;
    std::vector<std::string> m_items;
    std::vector<vitrel::core::position2d<int>> m_positions;
    FlashButton m_backButton;
    FlashButton m_forwardButton;
    int m_iCurrentIndex = 0;
    int m_iWantedIndex = 0;
    int m_iSpacing = 0;
    vitrel::core::rect<int> m_itemRect;
    vitrel::core::rect<int> m_spotRect;
    int m_iSpotX = 0;
    int m_iSpotY = 0;
    bool m_bCanSlide = false;
    bool m_bSlidingNow = false;
    bool m_bSlideCoolDown = false;
    bool m_bInterpolating = false;
    int m_iDistance = 0;
    int m_iElapsed = 0;
    int m_iDuration = 0;
    int m_iSlideDirection = 0;
    int m_iCoolDownTime = 0;
    int m_iLastTouch = -1;
    int m_iPrevTouch = -1;
    bool m_bVertical = false;
    int m_iStartOffset = 0;
    int m_iEndOffset = 0;
    bool m_bDirection = false;
};

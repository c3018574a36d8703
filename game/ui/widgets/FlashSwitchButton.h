#pragma once

#include "game/ui/widgets/FlashEventableObject.h"

#include <string>

/// An on/off switch drawn by two clips, one shown while on and one while off. A release toggles
/// it in the `Update` after the frame's events were delivered, so the screen handling the release
/// still reads the old `IsOn()`.
class FlashSwitchButton : public FlashEventableObject
{
public:
    FlashSwitchButton(bool on, int eventId, const char* onClip, const char* offClip);

    void Move(int /*x*/, int /*y*/) override {}
    /// Inside the touch rectangle, edges included.
    bool IsPointIn(int x, int y) const override;
    /// Shows the clip of the current position at the state's frame; a release plays "released",
    /// then the switch is back to normal and toggled.
    void Update() override;
    /// Moves both clips to (x, y) and centres the touch rectangle there, keeping its size.
    void SetPos(int x, int y) override;
    /// The centre of the touch rectangle.
    vitrel::core::position2d<int> GetPos() const override;
    using FlashEventableObject::SetBounds;
    /// Touch rectangle of w × h centred on (x, y) (halves truncated toward zero); with `move` both
    /// clips go to (x, y).
    virtual void SetBounds(int x, int y, int w, int h, bool move);

    bool IsOn() const { return !m_off; }
    /// Sets the position without redrawing.
    void On(bool on) { m_off = !on; }
    void Toggle() { m_off = !m_off; }
    const vitrel::core::rect<int>& GetTouchRect() const { return m_bounds; }
    const std::string& GetOnClip() const { return m_onClip; }
    const std::string& GetOffClip() const { return m_offClip; }

protected:
    /// Shows the clip of the current position, hides the other, and answers the shown one.
    const std::string& ShowCurrentClip() const;
    void HideBothClips() const;

    bool m_off = false;
    std::string m_onClip;
    std::string m_offClip;
    vitrel::core::rect<int> m_bounds;
};

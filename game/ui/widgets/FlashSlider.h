#pragma once

#include "game/ui/widgets/FlashCharacter.h"
#include "game/ui/widgets/FlashEventableObject.h"

/// A knob clip that travels along a track clip, with a value from 0 to 100. The owning screen
/// drags it (`SetPos` with the touch position) and reads `IntValue`; a value outside 0..100 means
/// "no value" and hides the knob.
class FlashSlider : public FlashEventableObject
{
public:
    FlashSlider(const char* knob, const char* track, int eventId, int value);

    void Move(int /*x*/, int /*y*/) override {}
    /// Inside the travel rectangle widened left and right by half the knob's width, edges included.
    bool IsPointIn(int x, int y) const override;
    void Update() override;
    /// Moves the knob to x when x lies strictly inside the travel range and takes the value from it;
    /// y is ignored.
    void SetPos(int x, int y) override;
    /// The centre of the travel rectangle.
    vitrel::core::position2d<int> GetPos() const override;

    using FlashEventableObject::SetBounds;
    /// Takes the knob's travel rectangle (screen pixels) and places the knob when the value is valid.
    void SetBounds(const vitrel::core::rect<int>& range);

    int IntValue() const { return m_value; }
    bool IsValueValid() const { return m_value >= 0 && m_value <= 100; }
    /// Clamps to 0..100, shows the track and places the knob (through the virtual `SetPos`, which
    /// takes the value again from the knob's pixel).
    void SetValue(int v);
    FlashCharacter& GetCharacter() { return m_knob; }
    FlashCharacter& GetCharacterBG() { return m_track; }
    const vitrel::core::rect<int>& GetRange() const { return m_range; }

protected:
    /// The knob's x for the current value, or false when the range has no width.
    bool KnobXForValue(int& x) const;

    vitrel::core::rect<int> m_range;
    FlashCharacter m_knob;
    FlashCharacter m_track;
    int m_value = 0;
};

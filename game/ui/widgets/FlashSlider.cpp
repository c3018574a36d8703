/*
 * Converts between a knob's pixel and a value from 0 to 100. `SetBounds` and `SetValue` work out
 * the pixel with `KnobXForValue` and pass it to the virtual `SetPos`, which moves the knob and
 * derives the value back from it. Until a range with a width is set, `SetValue` only stores the
 * number and shows the track.
 */
#include "game/ui/widgets/FlashSlider.h"

FlashSlider::FlashSlider(const char* knob, const char* track, int eventId, int value)
    : m_knob(knob, false), m_track(track, false), m_value(value)
{
    m_eventId = eventId;
    m_kind = KIND_SLIDER;
    if (!IsValueValid())
        m_track.SetVisible(false);
}

bool FlashSlider::IsPointIn(int x, int y) const
{
    vitrel::core::rect<int> knob;
    m_knob.GetBounds(knob);
    const int half = knob.getWidth() / 2;
    return m_range.UpperLeftCorner.X - half <= x && x <= m_range.LowerRightCorner.X + half &&
           m_range.UpperLeftCorner.Y <= y && y <= m_range.LowerRightCorner.Y;
}

void FlashSlider::Update()
{
    m_knob.SetVisible(IsValueValid());
}

void FlashSlider::SetPos(int x, int /*y*/)
{
    const int left = m_range.UpperLeftCorner.X;
    const int right = m_range.LowerRightCorner.X;
    // The strict test also keeps a range without width away from the division below.
    if (!(left < x && x < right))
        return;
    m_knob.SetPosition(x, (m_range.UpperLeftCorner.Y + m_range.LowerRightCorner.Y) / 2);
    // In a range of 100..300, x = 150 gives 50 / 200, so 25; fractions are cut off.
    m_value = static_cast<int>(static_cast<float>(x - left) / static_cast<float>(right - left) * 100.0f);
}

vitrel::core::position2d<int> FlashSlider::GetPos() const
{
    return m_range.getCenter();
}

void FlashSlider::SetBounds(const vitrel::core::rect<int>& range)
{
    m_range = range;
    int x = 0;
    if (IsValueValid() && KnobXForValue(x))
        SetPos(x, (m_range.UpperLeftCorner.Y + m_range.LowerRightCorner.Y) / 2);
}

void FlashSlider::SetValue(int v)
{
    m_value = v < 0 ? 0 : (v > 100 ? 100 : v);
    m_track.SetVisible(true);
    int x = 0;
    if (KnobXForValue(x))
        SetPos(x, (m_range.UpperLeftCorner.Y + m_range.LowerRightCorner.Y) / 2);
}

bool FlashSlider::KnobXForValue(int& x) const
{
    const int width = m_range.getWidth();
    if (width == 0)
        return false;
    // The reverse mapping: value 25 in 100..300 gives x = 150.
    x = static_cast<int>(static_cast<float>(m_range.UpperLeftCorner.X) +
                         static_cast<float>(m_value) * 0.01f * static_cast<float>(width));
    return true;
}

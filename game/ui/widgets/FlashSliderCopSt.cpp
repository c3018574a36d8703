/*
 * Adds a caption to the slider and takes the travel range from the track clip's own bounds. Its
 * `SetPos` accepts positions beyond the ends and snaps values near them, and `Update` sets the
 * knob's look from the widget state on each call.
 */
#include "game/ui/widgets/FlashSliderCopSt.h"

#include "game/ui/widgets/WidgetText.h"

FlashSliderCopSt::FlashSliderCopSt(const char* knob, const char* track, const char* caption, int eventId,
                                   int value, int captionId)
    : FlashSlider(knob, track, eventId, value), m_caption(caption, false), m_captionId(captionId)
{
    // Anything below 1, negatives included, starts as 1, so only a value above 100 can still mean
    // "no value" here.
    m_value = value < 1 ? 1 : value;
    UpdateSliderPosition();
    vitrel::core::rect<int> range;
    m_track.GetBounds(range);
    m_range = range;
    // This reaches the `SetPos` of this class, so the starting value is snapped too: 3 on a track
    // 200 pixels wide becomes 0.
    FlashSlider::SetBounds(m_range);
    UpdateSliderText();
    if (IsValueValid())
    {
        m_knob.SetVisible(true);
        m_track.SetVisible(true);
    }
    m_kind = KIND_SLIDER_COPST;
}

void FlashSliderCopSt::Update()
{
    // Without a value the state is ignored: the knob is hidden but the track stays visible.
    if (!IsValueValid())
    {
        m_knob.SetVisible(false);
        m_track.SetVisible(true);
        return;
    }
    switch (m_state)
    {
    case STATE_NORMAL:
        m_knob.SetVisible(true);
        m_knob.GotoFrame("activated", false);
        break;
    case STATE_DISABLED:
        m_knob.SetVisible(true);
        m_knob.GotoFrame("disabled", false);
        break;
    case STATE_PRESSED:
        m_knob.GotoFrame("pressed", false);
        break;
    case STATE_RELEASED:
        // A slider rests in the released state after a touch, looking normal.
        m_knob.GotoFrame("activated", false);
        break;
    case STATE_HIDDEN:
        m_knob.SetVisible(false);
        break;
    default:
        break;
    }
}

void FlashSliderCopSt::SetPos(int x, int /*y*/)
{
    const int left = m_range.UpperLeftCorner.X;
    const int right = m_range.LowerRightCorner.X;
    // A range without width has no position to map; value and knob stay as they are.
    if (right == left)
        return;
    // A finger dragged past an end holds the knob at that end instead of being ignored as in the
    // base class.
    if (x < left)
        x = left;
    if (x > right)
        x = right;
    m_knob.SetPosition(x, (m_range.UpperLeftCorner.Y + m_range.LowerRightCorner.Y) / 2);
    const float v = static_cast<float>(x - left) / static_cast<float>(right - left) * 100.0f;
    m_value = static_cast<int>(v);
    // In a range of 100..300, x = 108 gives 4 and counts as 0, x = 292 gives 96 and counts as 100.
    // The knob itself stays at x.
    if (v <= 5.0f)
        m_value = 0;
    if (v >= 95.0f)
        m_value = 100;
}

// Places the knob directly instead of through `SetPos`, so the value is neither recomputed nor
// snapped.
void FlashSliderCopSt::UpdateSliderPosition()
{
    int x = 0;
    if (KnobXForValue(x))
        m_knob.SetPosition(x, (m_range.UpperLeftCorner.Y + m_range.LowerRightCorner.Y) / 2);
}

void FlashSliderCopSt::UpdateSliderText()
{
    char text[1028];
    CopyWidgetString(text, sizeof(text), m_captionId, true);
    m_caption.SetText(text, false);
    m_caption.SetVisible(true);
}

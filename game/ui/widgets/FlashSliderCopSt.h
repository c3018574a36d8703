#pragma once

#include "game/ui/widgets/FlashSlider.h"

/// The slider of the option screens: a `FlashSlider` with a caption text clip, whose dragged value
/// snaps to 0 at or below 5 and to 100 at or above 95.
class FlashSliderCopSt : public FlashSlider
{
public:
    /// Binds the clips, takes the travel range from the track clip's bounds, places the knob and
    /// writes the caption; a value below 1 starts as 1 (and becomes 0 once the knob is placed).
    FlashSliderCopSt(const char* knob, const char* track, const char* caption, int eventId, int value,
                     int captionId);

    /// Draws the knob for the state (frames stopped), hides it while there is no value.
    void Update() override;
    /// Drags the knob: x clamped to the travel range, the value taken from it with the snapping; y
    /// is ignored. On a range without width nothing changes.
    void SetPos(int x, int y) override;

    /// Moves the knob to the current value's place without changing the value (nothing on a range
    /// without width).
    void UpdateSliderPosition();
    /// Writes the caption string, upper-cased, on the caption clip and shows it.
    void UpdateSliderText();

    FlashCharacter& GetCaption() { return m_caption; }
    int GetCaptionId() const { return m_captionId; }

protected:
    FlashCharacter m_caption;
    int m_captionId = 0;
};

#pragma once

#include "game/ui/widgets/FlashSwitchButton.h"

#include <string>

/// The switch of the option screens: a `FlashSwitchButton` with a background clip that gives the
/// touch rectangle and plays the state frames, and a caption naming the setting or its state.
class FlashSwitchButtonCopSt : public FlashSwitchButton
{
public:
    /// String ids of the state words appended by `SetSwitcherText` ("on", "off").
    static constexpr int kOnWordId = 627;
    static constexpr int kOffWordId = 628;

    /// The touch rectangle is the background clip's bounds.
    FlashSwitchButtonCopSt(bool on, int eventId, const char* onClip, const char* offClip,
                           const char* backgroundClip, const char* captionClip, int onTextId, int offTextId,
                           bool withStateWord);

    /// Shows the clip of the current position (no frames); a release leaves it normal and toggled.
    void Update() override;
    /// Plays the state's frame on the background, then `PrepSwitcher`.
    void OnStateChange(eState previous) override;

    using FlashEventableObject::SetVisible;
    /// Shows or hides background and caption; with `setState` also the widget (normal or hidden).
    void SetVisible(bool v, bool setState);
    /// Writes the caption for a position: the on or off text, upper-cased, followed with the state
    /// word by ": " (" : " in French) and the upper-cased "on" or "off" word.
    void SetSwitcherText(bool on);
    /// Unless hidden: writes the caption for the current position and shows background and caption.
    void PrepSwitcher();

    const std::string& GetBackgroundClip() const { return m_backgroundClip; }
    const std::string& GetCaptionClip() const { return m_captionClip; }

protected:
    std::string m_backgroundClip;
    std::string m_captionClip;
    int m_onTextId = 0;
    int m_offTextId = 0;
    bool m_withStateWord = false;
};

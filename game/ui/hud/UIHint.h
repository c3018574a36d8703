#pragma once

/// The HUD's tutorial hint clips, switched on and off by a small id (0 to 15). Holds no data.
/// Main thread.
class UIHint
{
public:
    static constexpr int HINT_COUNT = 16;
    /// The clip of each hint id.
    static const char* const HintButtons[HINT_COUNT];

    /// Hides all hint clips.
    UIHint();

    /// Shows or hides the clip of hint `id`; an id outside 0-15 changes nothing (logged).
    void ShowUIHint(int id, bool show);
    /// Hides all hint clips.
    void HideAll();
};

#pragma once

#include "engine/core/rect.h"
#include "game/ui/widgets/FlashEventableObject.h"

#include <string>

/// The HUD's text-hint panel, a widget (event id 14 on the HUD): a background, a hint text, a
/// warning text and the title "txt_hint_title". Its clips follow the widget state on the next
/// `Update`: state 0 shows the panel, states 1 and 4 hide it. Touch rectangle in screen pixels.
class InteractableText : public FlashEventableObject
{
public:
    /// Clip of the panel's title.
    static constexpr const char* TITLE_CLIP = "txt_hint_title";
    /// String id of the title.
    static constexpr int TITLE_STRING = 743;

    /// Stores the clip names and the event id; no state yet (-1), not shown; the touch rectangle
    /// is the background clip's bounds.
    InteractableText(const char* background, const char* text, const char* warning, int eventId);

    void Move(int /*x*/, int /*y*/) override {}
    /// Inside the touch rectangle, edges included.
    bool IsPointIn(int x, int y) const override;
    /// State 0 shows the panel when hidden; states 1 and 4 hide it when shown.
    void Update() override;
    /// Moves the background, hint and warning clips to (x, y).
    void SetPos(int x, int y) override;
    /// The background clip's position.
    vitrel::core::position2d<int> GetPos() const override;
    void GetPos(int& x, int& y) const;

    /// Writes the title and the text: a warning into the warning clip (the hint clip emptied),
    /// anything else into the hint clip (the warning clip emptied). The third argument is unused.
    void SetText(const char* text, bool asWarning, bool unused);
    /// Shows the four clips (the background plays from frame 1).
    void Show();
    /// Hides the four clips.
    void Hide();
    bool IsShown() const { return m_shown; }

    void SetBounds(const vitrel::core::rect<int>& r) { m_rect = r; }
    /// A `w` × `h` rectangle centred on (x, y), halves truncated; `move` also moves the clips there.
    void SetBounds(int x, int y, int w, int h, bool move);
    const vitrel::core::rect<int>& GetTouchRect() const { return m_rect; }

private:
    vitrel::core::rect<int> m_rect;
    std::string m_background;
    std::string m_text;
    std::string m_warning;
    bool m_shown = false;
};

#pragma once

#include "game/ui/widgets/FlashButton.h"

#include <string>
#include <vector>

/// A `FlashButton` whose label steps through a list of localised strings (a choice shown on the
/// button itself). The label is never shrunk for the language.
class FlashMultiTextButton : public FlashButton
{
public:
    /// Shows the text at `index` (when it lies in the list). An empty `labelClip` leaves the label
    /// unbound.
    FlashMultiTextButton(const char* clip, int eventId, std::string labelClip, std::vector<int>& textIds,
                         int index, bool labelLetterSpacing);

    /// Writes the current text again as plain text, without shrinking.
    void LocalizeButton() override;

    int GetContentIndex() const { return m_shownIndex; }
    /// Shows the text at `i`; an index outside the list is ignored.
    void SetDesiredIndex(int i);
    /// Shows the next text, wrapping from the last to the first.
    void GoForward();
    /// Writes the wanted text as HTML on the label: always with `force` (the shown index stays),
    /// otherwise only when it differs from the shown one (which it then becomes).
    void UpdateButton(bool force);
    const std::vector<int>& GetTextIds() const { return m_textIds; }

protected:
    /// Sets the wanted entry's text as HTML and makes it the label's string id.
    void ShowWanted();

    int m_reserved[4] = {};
    int m_shownIndex = 0;
    int m_wantedIndex = 0;
    std::vector<int> m_textIds;
};

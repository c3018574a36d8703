/*
 * Steps a button label through its own copy of a list of string ids, so later changes to the
 * caller's list don't reach it. `SetDesiredIndex` and `GoForward` only choose `m_wantedIndex`;
 * `UpdateButton` compares it with `m_shownIndex` and writes the label through `ShowWanted`.
 */
#include "game/ui/widgets/FlashMultiTextButton.h"

#include "game/ui/widgets/WidgetText.h"

FlashMultiTextButton::FlashMultiTextButton(const char* clip, int eventId, std::string labelClip,
                                           std::vector<int>& textIds, int index, bool labelLetterSpacing)
    : FlashButton(clip, eventId, labelClip.empty() ? nullptr : labelClip.c_str(), -1, labelLetterSpacing,
                  false),
      m_shownIndex(index), m_wantedIndex(index), m_textIds(textIds)
{
    // Both indices start equal, so without `force` this call would write nothing and the label
    // would lack its first text.
    UpdateButton(true);
    m_kind = KIND_MULTI_TEXT_BUTTON;
}

void FlashMultiTextButton::LocalizeButton()
{
    // The id stays -1 until a valid index has been shown, so there may be nothing to write yet.
    if (m_labelId == -1 || !m_label.initialized())
        return;
    char text[512];
    CopyWidgetString(text, sizeof(text), m_labelId, false);
    m_label.SetText(text, false);
}

void FlashMultiTextButton::SetDesiredIndex(int i)
{
    if (i < 0 || i >= static_cast<int>(m_textIds.size()))
        return;
    m_wantedIndex = i;
    UpdateButton(false);
}

void FlashMultiTextButton::GoForward()
{
    const int count = static_cast<int>(m_textIds.size());
    if (count == 0)
        return;
    // Three texts run 0, 1, 2, 0. A wanted index outside the list, possible from the constructor,
    // is left as it is.
    if (m_wantedIndex >= 0 && m_wantedIndex < count - 1)
        ++m_wantedIndex;
    else if (m_wantedIndex == count - 1)
        m_wantedIndex = 0;
    else
        return;
    UpdateButton(false);
}

void FlashMultiTextButton::UpdateButton(bool force)
{
    const int count = static_cast<int>(m_textIds.size());
    if (m_wantedIndex < 0 || m_wantedIndex >= count)
        return;
    if (force)
    {
        ShowWanted();
        return;
    }
    if (m_wantedIndex == m_shownIndex)
        return;
    ShowWanted();
    m_shownIndex = m_wantedIndex;
}

void FlashMultiTextButton::ShowWanted()
{
    m_labelId = m_textIds[static_cast<std::size_t>(m_wantedIndex)];
    char text[1024];
    CopyWidgetString(text, sizeof(text), m_labelId, false);
    m_label.SetText(text, true);
}

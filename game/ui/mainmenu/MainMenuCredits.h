#pragma once

#include "game/ui/menus/MenuState.h"

#include <deque>
#include <string>
#include <vector>

namespace Menus
{
/// The credits screen, registered as "MainMenuCredits": the credit lines of the string pack scroll
/// upwards in an endless loop through six text fields; a finger on the slider drags them. A
/// button without a visible function takes a tap code that switches the gore mode on. While the
/// screen has the focus the main menu's 3D background stands still.
class MainMenuCredits : public MenuState
{
public:
    /// The code recorded by the code button.
    static constexpr int CODE_BUTTON_3 = 3;
    static constexpr std::size_t TAP_HISTORY = 20;
    static constexpr int FIELD_COUNT = 6;

    MainMenuCredits();

    void GotFocus() override;
    void LostFocus() override;
    void Update() override;
    using MenuState::Update;
    int Notify(const MenuWidget* /*widget*/, int /*code*/) override { return 0; }
    void HandleEvent(const SEventInfo& event) override;

    /// Reads the credit lines of the current string pack into the texts.
    void LoadTexts();
    /// Measures every line and lays the lines out one below the other.
    void CalculateTextParameters();
    /// Puts the lines inside the visible window into the text fields and hides the others.
    void RefreshTextPositions();
    /// Records a tap of the code button and switches the gore mode on when the history ends with
    /// the gore run.
    void ProcessInputCheats(int code);
    /// Switches the gore mode on (in memory only).
    void EnableGoreMode();

    float GetScroll() const { return m_scroll; }
    int GetTotalLength() const { return m_totalLength; }
    int GetWindow() const { return m_window; }
    bool IsDragging() const { return m_dragging; }
    /// The line each text field shows, -1 none.
    int GetFieldLine(int field) const { return m_fieldLine[field]; }
    const std::vector<std::string>& GetTexts() const { return m_texts; }
    /// Entry 0 is the empty gap before the first line; entry j describes line j - 1.
    const std::vector<int>& GetPositions() const { return m_positions; }
    const std::vector<int>& GetHeights() const { return m_heights; }
    const std::deque<int>& GetTapHistory() const { return m_tapHistory; }

private:
    int m_firstStringId = 459;
    int m_lastStringId = 556;
    int m_lineCount = 0;
    char m_textFields[FIELD_COUNT][64] = {};
    int m_fieldLine[FIELD_COUNT] = {-1, -1, -1, -1, -1, -1};
    /// Top of the credits area and half its height, in screen pixels.
    int m_areaTop = 0;
    int m_halfHeight = 0;
    /// Height of the visible window, also the empty gap before the first line.
    int m_window = 0;
    /// Where every line is placed horizontally.
    int m_textX = 0;
    int m_lineGap = 40;
    /// Pixels per second.
    int m_speed = 30;
    /// How far the credits have scrolled, 0 to the total length.
    float m_scroll = 0.0f;
    int m_totalLength = 0;
    std::vector<std::string> m_texts;
    std::vector<int> m_positions;
    std::vector<int> m_heights;
    bool m_dragging = false;
    int m_dragStartY = 0;
    int m_dragY = 0;
    std::deque<int> m_tapHistory;
};
} // namespace Menus

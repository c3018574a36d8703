/*
 * Scrolls a long list of credit lines through a few reused text fields. GotFocus loads the strings
 * and then lays them out on one tall vertical strip; that order matters, since the layout measures
 * the loaded texts. Update advances m_scroll along the strip, and RefreshTextPositions maps the
 * part inside the window to the fields. A finger on the slider halts the automatic scroll and
 * shifts the view by its pull, which the release adds to m_scroll. Taps on a separate button
 * collect in a short history that can switch on the gore mode.
 */
#include "game/ui/mainmenu/MainMenuCredits.h"

#include "engine/core/rect.h"
#include "engine/os/Printer.h"
#include "game/objects/GameText.h"
#include "game/objects/IShopServices.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/mainmenu/MainMenuInfo.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashButton.h"
#include "game/ui/widgets/WidgetText.h"

#include <cstdio>
#include <vector>

namespace
{
const int kCreditsWidget = 22;
const int kBackEvent = 227;
const int kDeviceBackEvent = 442;
const int kSliderEvent = 242;
const int kCode3Event = 246;
const int kBackLabelString = 764;
// Lines shown in capitals in French, and the line followed by the version.
const int kCapitalLine1 = 464;
const int kCapitalLine2 = 465;
const int kVersionLine = 461;
const char* const kVersion = "1.0.4";

const char* const kAreaClip = "text_fields_credits";
const char* const kDecorations[] = {"mc_lines", "mc_eagle", "mc_circle"};
const char* const kKoreanMarks[] = {"korean_ratings", "grb_credits", "grb_credits1", "grb_credits2"};

/// The factor from a field's measured half text height to a line's height on this screen.
float LineScale()
{
    const bool is960x540 = UI_GetScreenWidth() == 960 && UI_GetScreenHeight() == 540;
    if (UI_Is1280x800Res() || UI_Is1024x600Res() || is960x540)
        return 2.5f;
    if (UI_Is1024x768Res())
        return 1.07f;
    return 1.5f;
}
} // namespace

namespace Menus
{
MainMenuCredits::MainMenuCredits() : MenuState("MainMenuCredits")
{
    m_widgetIds.push_back(kCreditsWidget);
    m_widgets.push_back(new FlashButton("btn_back", kBackEvent, "txt_back", kBackLabelString, false, false));
    m_widgets.push_back(new FlashButton("btn_slider", kSliderEvent, nullptr, -1, false, false));
    m_widgets.push_back(new FlashButton(cheatButton3Name, kCode3Event, nullptr, -1, false, false));

    // Both ends count: 556 - 459 + 1 gives 98 lines.
    m_lineCount = m_lastStringId - m_firstStringId + 1;
    m_texts.reserve(static_cast<std::size_t>(m_lineCount));

    FlashManager* manager = FlashManager::GetInstance();
    vitrel::core::rect<int> area(0, 0, 0, 0);
    if (!manager->GetBounds(area, kAreaClip))
        vitrel::os::Printer::logf(vitrel::ELL_ERROR,
                                  "Credits: the movie has no \"%s\"; the credits show no lines", kAreaClip);
    m_areaTop = area.UpperLeftCorner.Y;
    m_halfHeight = (area.LowerRightCorner.Y - area.UpperLeftCorner.Y) / 2;
    // Built from the halved height, so the window is always even: an area 301 pixels high gives
    // 150 and then 300.
    m_window = 2 * m_halfHeight;
    int x = 0;
    int y = 0;
    // One x serves all lines, because a line moves from field to field while it scrolls.
    manager->GetPosition("txt_field1", x, y);
    m_textX = x;

    // The movie counts its fields from 1, so index 0 is "txt_field1".
    for (int k = 0; k < FIELD_COUNT; ++k)
        std::snprintf(m_textFields[k], sizeof m_textFields[k], "txt_field%d", k + 1);
}

void MainMenuCredits::GotFocus()
{
    MenuState::GotFocus();
    UI_SetMenuBackgroundRunning(false);

    m_scroll = 0.0f;
    m_dragging = false;
    FlashManager* manager = FlashManager::GetInstance();
    for (int k = 0; k < FIELD_COUNT; ++k)
    {
        manager->SetVisible(m_textFields[k], false, false);
        // No line has index -1, so the next refresh writes every field it uses afresh. Without
        // this a field could keep text from the last visit or from the measuring in
        // CalculateTextParameters.
        m_fieldLine[k] = -1;
    }
    for (const char* clip : kDecorations)
        manager->SetVisible(clip, false, false);

    // Rebuilt on every visit, so a language chosen meanwhile shows.
    m_texts.clear();
    m_positions.clear();
    m_heights.clear();
    LoadTexts();
    CalculateTextParameters();

    const bool korean = GetGameLanguage() == ELANG_KR;
    for (const char* mark : kKoreanMarks)
        manager->SetVisible(mark, korean, false);
    if (FlashEventManager* events = manager->GetEvManager())
        events->SetHandler(this);
}

void MainMenuCredits::LostFocus()
{
    MenuState::LostFocus();
    UI_SetMenuBackgroundRunning(true);
    FlashManager* manager = FlashManager::GetInstance();
    for (const char* clip : kDecorations)
        manager->SetVisible(clip, true, false);
    // The pull of a drag cut by leaving stays until the next press on the slider.
    m_dragging = false;
    m_scroll = 0.0f;
    if (FlashEventManager* events = manager->GetEvManager())
    {
        events->RemoveAllObjects();
        events->SetHandler(nullptr);
    }
}

void MainMenuCredits::LoadTexts()
{
    const bool french = GetGameLanguage() == ELANG_FR;
    for (int id = m_firstStringId; id <= m_lastStringId; ++id)
    {
        const bool upper = french && (id == kCapitalLine1 || id == kCapitalLine2);
        char text[kMenuTextSize];
        CopyWidgetString(text, sizeof text, id, upper);
        std::string line = text;
        if (id == kVersionLine)
        {
            line += " ";
            line += kVersion;
        }
        m_texts.push_back(line);
    }
}

void MainMenuCredits::CalculateTextParameters()
{
    // The leading gap is as high as the window, so the credits start with an empty area. With a
    // window of 400 the first line lies at 0 + 400 + 40 = 440; if it is 30 high, the second lies
    // at 440 + 30 + 40 = 510.
    m_positions.assign(1, 0);
    m_heights.assign(1, m_window);
    const float scale = LineScale();
    FlashManager* manager = FlashManager::GetInstance();
    int p = 0;
    int h = m_window;
    for (const std::string& text : m_texts)
    {
        p = p + h + m_lineGap;
        m_positions.push_back(p);
        // The first field doubles as the measuring tool and is left holding the last line, which
        // is why its entry in m_fieldLine must be -1 before the next refresh.
        manager->SetText(m_textFields[0], text.c_str(), false);
        // The cast drops the fraction: a measured 12 becomes 30 at scale 2.5, 18 at 1.5, and 12
        // (from 12.84) at 1.07.
        h = static_cast<int>(static_cast<float>(manager->GetTextHeight(m_textFields[0])) * scale);
        m_heights.push_back(h);
    }
    // The bottom edge of the last line is where the scroll wraps round to the empty gap.
    m_totalLength = m_positions.back() + m_heights.back();
}

void MainMenuCredits::Update()
{
    MenuState::Update();
    // The suspension swallowed the finger's release: the credits scroll on by themselves. The pull
    // so far stays in the lines' place until the next press on the slider starts a new drag.
    if (UI_TakeMenuResumed())
        m_dragging = false;
    if (!m_dragging)
    {
        // The step is in milliseconds: 20 ms at 30 pixels per second moves 0.6 pixels. An integer
        // scroll would lose such steps.
        m_scroll += static_cast<float>(UI_GetFrameStep()) / 1000.0f * static_cast<float>(m_speed);
        if (m_scroll > static_cast<float>(m_totalLength))
            m_scroll -= static_cast<float>(m_totalLength);
    }
    // Also runs during a drag, since this call is what makes the pull visible.
    RefreshTextPositions();
}

void MainMenuCredits::RefreshTextPositions()
{
    // The pull is added only for display while m_scroll stays put. A press at 300 moved up to 250
    // adds 50, so the lines rise 50 pixels with the finger.
    float y = m_scroll - static_cast<float>(m_dragY) + static_cast<float>(m_dragStartY);
    // One wrap brings the view back onto the strip as long as the pull is shorter than the strip.
    // A scroll of 20 pulled down by 50 gives -30, which shows the strip from 30 pixels before its
    // end.
    if (y < 0.0f)
        y += static_cast<float>(m_totalLength);
    else if (y > static_cast<float>(m_totalLength))
        y -= static_cast<float>(m_totalLength);

    FlashManager* manager = FlashManager::GetInstance();
    const int lines = static_cast<int>(m_positions.size()) - 1;
    int k = 0;
    for (int j = 1; j <= lines && k < FIELD_COUNT; ++j)
    {
        const float top = static_cast<float>(m_positions[static_cast<std::size_t>(j)]);
        const float bottom = top + static_cast<float>(m_heights[static_cast<std::size_t>(j)]);
        // A line that only touches the window is kept. With y at 100, a line from 60 to 90 is
        // skipped, while one from 90 to 120 is drawn 10 pixels above the area's top.
        if (bottom < y || top > y + static_cast<float>(m_window))
            continue;
        // Fields are filled from the top, so when the uppermost line leaves, each field takes over
        // the next line. The text is sent only on such a change; the position is sent on every
        // refresh.
        if (m_fieldLine[k] != j - 1)
        {
            m_fieldLine[k] = j - 1;
            manager->SetText(m_textFields[k], m_texts[static_cast<std::size_t>(j - 1)].c_str(), false);
        }
        manager->SetVisible(m_textFields[k], true, false);
        manager->SetPosition(m_textFields[k], m_textX,
                             static_cast<int>(top - y + static_cast<float>(m_areaTop)));
        ++k;
    }
    // m_fieldLine keeps its value for a hidden field, so the field can show the same line again
    // without a new SetText.
    for (; k < FIELD_COUNT; ++k)
        manager->SetVisible(m_textFields[k], false, false);
}

void MainMenuCredits::HandleEvent(const SEventInfo& event)
{
    // Handled before the phase checks, so the tap counts on the press; the release of the same
    // button then ends in the default case below.
    if (event.m_bFirstPress && event.m_eventId == kCode3Event)
        ProcessInputCheats(CODE_BUTTON_3);

    if (event.m_phase == 0 || event.m_phase == 1)
    {
        if (event.m_eventId != kSliderEvent)
            return;
        if (!m_dragging)
        {
            // Start and current position begin equal, so a new drag starts with a pull of zero and
            // replaces what an interrupted one left behind.
            m_dragStartY = event.m_y;
            m_dragY = event.m_y;
            m_dragging = true;
        }
        else
        {
            m_dragY = event.m_y;
        }
        return;
    }
    if (event.m_phase != 2)
        return;
    switch (event.m_eventId)
    {
    case kSliderEvent:
        m_dragging = false;
        // Moves the pull into m_scroll and then clears it, so the lines stay where the finger left
        // them. The release's own position is not read; the last move counts.
        m_scroll = m_scroll + static_cast<float>(m_dragStartY - m_dragY);
        m_dragStartY = 0;
        m_dragY = 0;
        if (m_scroll < 0.0f)
            m_scroll += static_cast<float>(m_totalLength);
        else if (m_scroll > static_cast<float>(m_totalLength))
            m_scroll -= static_cast<float>(m_totalLength);
        break;
    case kBackEvent:
    case kDeviceBackEvent:
        PlayMenuSound("sfx_menu_back");
        FlashManager::GetInstance()->PopMenu(false);
        break;
    default:
        break;
    }
}

void MainMenuCredits::ProcessInputCheats(int code)
{
    // Drops the oldest tap first, so the history never grows beyond 20 while its end, the part
    // compared below, stays intact.
    if (m_tapHistory.size() >= TAP_HISTORY)
        m_tapHistory.pop_front();
    m_tapHistory.push_back(code);

    // The tap is still recorded when the mode is on, but the sound and the setting are not
    // repeated.
    if (SavedState().IsGoreMode())
        return;

    // The gore run, made on the first call.
    static std::vector<int> goreModeClicks;
    static std::size_t goreModeClicksNeeded = 0;
    if (goreModeClicks.empty())
    {
        goreModeClicks.assign(7, CODE_BUTTON_3);
        goreModeClicksNeeded = goreModeClicks.size();
    }
    // Needed before the subtraction below: the sizes are unsigned, so with fewer than seven taps
    // the start index would wrap to a huge value.
    if (m_tapHistory.size() < goreModeClicksNeeded)
        return;
    // Compares only the tail: with 9 taps the start is 2, and entries 2 to 8 must match.
    const std::size_t start = m_tapHistory.size() - goreModeClicksNeeded;
    for (std::size_t i = 0; i < goreModeClicksNeeded; ++i)
        if (m_tapHistory[start + i] != goreModeClicks[i])
            return;
    EnableGoreMode();
}

void MainMenuCredits::EnableGoreMode()
{
    PlayMenuSound("sfx_start_game");
    SavedState().SetGoreMode(true);
}
} // namespace Menus

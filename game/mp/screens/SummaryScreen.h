#pragma once

#include "game/ui/ingame/SummaryKind.h"
#include "game/ui/menus/MenuState.h"
#include "game/ui/widgets/FlashCharacter.h"

#include <string>
#include <vector>

class FlashButton;

namespace Menus
{
/// The debriefing of the in-game movie, registered as "IgmSummaryScreen": the level darkens, a
/// background fades in, the level's or match's statistics count up row by row and the achievements
/// gained are listed four to a page. Continue starts the next single-player level or returns to
/// the main menu; an online match summary returns by itself after ten seconds. The kind of summary
/// (`SummaryKind`) is set before the screen is pushed.
class SummaryScreen : public MenuState, public SummaryKind
{
public:
    /// Rows of the statistics that count, 0 kills to 5 money.
    static constexpr int kLastRow = 5;
    static constexpr int kRowMs = 1000;
    static constexpr int kAchievementCount = 38;
    static constexpr int kPerPage = 4;

    SummaryScreen();

    void GotFocus() override;
    void LostFocus() override;
    void Update() override;
    using MenuState::Update;
    void HandleEvent(const SEventInfo& event) override;
    int Notify(const MenuWidget* /*widget*/, int /*code*/) override { return 1; }

    /// Shows the achievements of the current page at the four anchors; every other achievement
    /// button is hidden, disabled and parked off screen.
    void ShowAchievements();
    /// +1 the next page, -1 the previous one, wrapping round.
    void ChangePage(int direction);

    int GetCurrentRow() const { return m_row; }
    int GetPage() const { return m_page; }
    int GetPageCount() const { return m_pageCount; }
    bool HasValues() const { return m_bHasValues; }

private:
    // Text clips, in the order of `kTextClips`.
    enum ETextClip
    {
        TXT_LEVEL_COMPLETED,
        TXT_LEVEL_NAME,
        TXT_KILLS,
        TXT_KILLS_NUM,
        TXT_ACCURACY,
        TXT_ACCURACY_NUM,
        TXT_BULLETS,
        TXT_BULLETS_NUM,
        TXT_HEADSHOTS,
        TXT_HEADSHOTS_NUM,
        TXT_BULLET_TIME,
        TXT_BULLET_TIME_NUM,
        TXT_COINS,
        TXT_COINS_NUM,
        COINS_ICON,
        TXT_ACHIEVEMENTS,
        TXT_ACHIEVEMENT_NAME,
        TXT_ACHIEVEMENT_DESCRIPTION,
        TEXT_CLIP_COUNT
    };

    /// Statistic `index` of the current level or match (0 kills ... 7 money earned).
    static int Stat(int index);
    void SetClipText(int clip, const char* text, bool html = true);
    void SetStringText(int clip, int stringId, bool html = true);
    /// The percentage of hits per pellet fired; 0 when no pellet was fired.
    int Accuracy() const;
    /// The value row `row` has to count to, 0 for a row that is skipped.
    int RowTarget(int row) const;
    /// Shows row `row` at fraction `x` (0 to 1) of its value.
    void ShowRow(int row, float x);
    /// Puts the coin icon after the money value.
    void PlaceCoinIcon();
    void UpdateCounting(int frameMs);

    std::vector<FlashCharacter> m_texts;
    FlashCharacter m_background;
    FlashCharacter m_anchors[kPerPage];
    FlashButton* m_achievementButtons[kAchievementCount] = {};
    FlashButton* m_prev = nullptr;
    FlashButton* m_next = nullptr;

    int m_elapsed = 0;
    int m_fadeStart = 0;
    int m_countStart = 0;
    bool m_bWidgetShown = false;
    int m_row = 0;
    int m_progress = 0;
    bool m_bHasValues = false;
    std::vector<int> m_achievements;
    int m_page = 1;
    int m_pageCount = 1;
    int m_lastTapped = -1;
    /// The online summary has asked for the main menu once; later frames do not ask again.
    bool m_bReturnedToMenu = false;
    std::string m_percent = "%";
};
} // namespace Menus

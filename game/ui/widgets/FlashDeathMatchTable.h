#pragma once

#include "engine/core/rect.h"
#include "game/ui/widgets/FlashCharacter.h"
#include "game/ui/widgets/FlashRankTable.h"

#include <string>
#include <vector>

class MpManager;

/// The multiplayer scoreboard: a 12-row, 6-column table of the match's players (position, name,
/// level, kills, deaths, experience) sorted by kills, with the local player's row highlighted, the
/// column, score-limit and time-limit titles, the time left and, in team games, the team scores.
/// Mode 1 (free-for-all) uses the cells "txt_<name>_..." and mode 2 (teams) "txt_t<name>_...".
/// Widget kind 15.
class FlashDeathMatchTable : public FlashRankTable
{
public:
    /// One player of a refresh.
    struct SortData
    {
        std::string name;
        int playerId = 0;
        int kills = 0;
        int deaths = 0;
        int level = 0;
        int experience = 0;
    };

    FlashDeathMatchTable(const char* name, int eventId, int rowCount, bool init);

    /// Pads or cuts every row to 6 columns and names the cells from `prefix`.
    void InitTable(std::string prefix) override;
    bool IsPointIn(int x, int y) const override;

    /// Takes the layout of game type `mode` (1 free-for-all, 2 teams) and renames the cells.
    void SetMode(int mode);
    int GetMode() const { return m_iMode; }
    bool IsModeSet() const { return m_bModeSet; }
    int GetSelectorRow() const { return m_iSelectorRow; }

    void SetTableTitleFields();
    /// Rebuilds every row from the multiplayer manager's player slots and players.
    void FillInTableRows();
    /// Writes the time left of the match; every frame.
    void UpdateTimeLeft();
    /// Shows or hides the highlight of the selected row; hiding forgets the row.
    void ShowSelector(bool show);
    /// In team games, writes both team scores.
    void ShowTDMScore();
    /// Writes a cell without range checks of the caller's values (kept within the table here).
    void FillTableField(int row, int column, std::string text, float spacing);
    /// Touches on the table change nothing.
    void DetectSelection(int /*x*/, int /*y*/, bool /*released*/) {}

    /// True when `a` is listed before `b`: more kills, then fewer deaths, higher level, more
    /// experience.
    static bool compare(const SortData& a, const SortData& b);
    /// The players of the manager's used slots (in use and bound to a device), with their
    /// statistics, in slot order. A slot whose player id has no player in the list is left out;
    /// nicknames are read within their 20 bytes. With `team` 1 or 2 only that team's players.
    static std::vector<SortData> CollectPlayers(const MpManager& manager, int team);
    /// The string id of the score-limit title: 10, 15, 30, 50 kills have their own, others 293.
    static int ScoreLimitStringId(int scoreLimit);
    /// "m:ss" of a positive remaining time, "00:00" otherwise.
    static std::string FormatTimeLeft(int remainingMs);

private:
    std::string SelectionClip(int row) const;

    int m_iMode = -1;
    int m_iSelectorRow = -1;
    vitrel::core::rect<int> m_touchRect;
    FlashCharacter m_copsIcon;
    FlashCharacter m_gangstasIcon;
    bool m_bModeSet = false;
};

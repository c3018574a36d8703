#pragma once

#include "engine/core/rect.h"
#include "game/ui/widgets/FlashRankTable.h"

#include <string>
#include <utility>
#include <vector>

/// A table of games to join: one row per game (name, map, players "n/max", a text of the owner)
/// with a highlight clip "mc_<name>_selection<row>" per row; a touch on a row's highlight area
/// selects it. The owner fills a page of up to six rows. Widget kind 14.
class FlashJoinGameTable : public FlashRankTable
{
public:
    FlashJoinGameTable(const char* name, const char* touchArea, int eventId, int rowCount);

    /// Pads or cuts every row to 4 columns, names the cells, and reads and hides the highlights.
    void InitTable(std::string prefix) override;
    bool IsPointIn(int x, int y) const override;
    vitrel::core::position2d<int> GetPos() const override;

    /// Fills the next row; nothing once six rows are filled.
    void AddTableVisibleRow(std::string name, std::string map, int players, int playerLimit,
                            std::string extra);
    /// Hides the filled rows and the highlight and forgets the selection.
    void ResetTable();
    /// Moves the highlight to a filled row.
    void SelectRow(int row);
    /// Selects the filled row whose highlight area holds (x, y), screen pixels.
    void SetTableTouched(int x, int y);
    int GetActiveRow() const { return m_iActiveRow; }
    int GetFilledRowCount() const { return m_iRowCount; }

private:
    void DetectTouch();

    vitrel::core::rect<int> m_touchRect;
    std::vector<std::pair<std::string, vitrel::core::rect<int>>> m_selections;
    int m_iActiveRow = -1;
    int m_iPendingRow = -1;
    int m_iRowCount = 0;
    int m_iTouchX = 0;
    int m_iTouchY = 0;
    bool m_bTouched = false;
};

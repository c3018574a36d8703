/*
 * Fills the table row by row and turns a touch into a highlighted row. The constructor names the
 * cells and caches each highlight clip's name and screen rectangle in `m_selections`, which later
 * touches are tested against. `AddTableVisibleRow` appends at `m_iRowCount`, so a new page needs
 * `ResetTable` first. A touch runs from `SetTableTouched` through `DetectTouch` to `SelectRow`,
 * and only filled rows can be selected.
 */
#include "game/ui/widgets/FlashJoinGameTable.h"

#include "game/objects/GameText.h"
#include "game/ui/menus/FlashManager.h"

namespace
{

const int kColumns = 4;
const int kPageRows = 6;

// All four edges count as inside, so two rectangles that share an edge both hold a point on it;
// `DetectTouch` then takes the upper entry of the list.
bool Contains(const vitrel::core::rect<int>& r, int x, int y)
{
    return x >= r.UpperLeftCorner.X && x <= r.LowerRightCorner.X && y >= r.UpperLeftCorner.Y &&
           y <= r.LowerRightCorner.Y;
}

} // namespace

// The base gets `false` for `init` because it would name 8 columns; the 4 columns of this table
// are named here instead.
FlashJoinGameTable::FlashJoinGameTable(const char* name, const char* touchArea, int eventId, int rowCount)
    : FlashRankTable(name, eventId, rowCount, false)
{
    FlashJoinGameTable::InitTable(m_name);
    FlashManager::GetInstance()->GetBounds(m_touchRect, touchArea ? touchArea : "");
    m_kind = KIND_JOIN_GAME_TABLE;
}

void FlashJoinGameTable::InitTable(std::string prefix)
{
    NameCells(prefix, kColumns);
    FlashManager* flash = FlashManager::GetInstance();
    for (int row = 0; row < GetRowCount(); ++row)
    {
        // Clip names count from 1 and `m_selections` from 0: row 0 owns "mc_<name>_selection1".
        const std::string clip = "mc_" + m_name + "_selection" + std::to_string(row + 1);
        vitrel::core::rect<int> bounds;
        flash->GetBounds(bounds, clip.c_str());
        flash->SetVisible(clip.c_str(), false, false);
        m_selections.emplace_back(clip, bounds);
    }
}

bool FlashJoinGameTable::IsPointIn(int x, int y) const
{
    return Contains(m_touchRect, x, y);
}

vitrel::core::position2d<int> FlashJoinGameTable::GetPos() const
{
    return vitrel::core::position2d<int>((m_touchRect.UpperLeftCorner.X + m_touchRect.LowerRightCorner.X) / 2,
                                         (m_touchRect.UpperLeftCorner.Y + m_touchRect.LowerRightCorner.Y) /
                                             2);
}

void FlashJoinGameTable::AddTableVisibleRow(std::string name, std::string map, int players, int playerLimit,
                                            std::string extra)
{
    // With 5 rows filled the sixth is still taken, with 6 the call does nothing. The second test
    // stops earlier when the table was built with fewer rows than a page.
    if (m_iRowCount > kPageRows - 1 || m_iRowCount >= GetRowCount())
        return;
    ++m_iRowCount;
    const int row = m_iRowCount - 1;
    FlashManager* flash = FlashManager::GetInstance();
    const std::string nameCell = GetCellName(row, 0);
    flash->SetText(nameCell.c_str(), name.c_str(), false);
    flash->SetText(GetCellName(row, 1).c_str(), map.c_str(), false);
    flash->SetText(GetCellName(row, 2).c_str(),
                   (IntToString(players) + "/" + IntToString(playerLimit)).c_str(), false);
    flash->SetText(GetCellName(row, 3).c_str(), extra.c_str(), false);
    // A host name that wrapped onto a second line is cut by the language's byte limit.
    if (flash->NeedSpillOutCorrection(nameCell.c_str()))
    {
        // The same number serves as limit and cut: with 7, "Commander" (9 bytes) becomes
        // "Command...", while a name of 7 bytes or fewer stays whole even if it wrapped.
        std::size_t limit = 10;
        switch (GetGameLanguage())
        {
        case 5:
        case 6:
            limit = 7;
            break;
        case 7:
            limit = 9;
            break;
        default:
            break;
        }
        flash->SetText(nameCell.c_str(), ShortenName(name, limit, limit).c_str(), false);
    }
    for (int column = 0; column < kColumns; ++column)
        flash->SetVisible(GetCellName(row, column).c_str(), true, false);
}

void FlashJoinGameTable::ResetTable()
{
    // A highlight can be shown only for a filled row, so with none filled there is nothing to
    // hide; the indices are reset either way.
    if (m_iRowCount > 0)
    {
        ClearTable(m_iRowCount, kColumns);
        if (m_iActiveRow >= 0 && m_iActiveRow < static_cast<int>(m_selections.size()))
            FlashManager::GetInstance()->SetVisible(
                m_selections[static_cast<std::size_t>(m_iActiveRow)].first.c_str(), false, false);
    }
    m_iPendingRow = -1;
    m_iActiveRow = -1;
    m_iRowCount = 0;
}

// A row that is not filled is refused and leaves the current highlight alone.
void FlashJoinGameTable::SelectRow(int row)
{
    if (row > m_iRowCount - 1 || row < 0 || row >= static_cast<int>(m_selections.size()))
        return;
    m_iPendingRow = row;
    FlashManager* flash = FlashManager::GetInstance();
    // The old highlight goes off before the new one comes on, so selecting the active row again
    // still ends with it visible.
    if (m_iActiveRow >= 0 && m_iActiveRow < static_cast<int>(m_selections.size()))
        flash->SetVisible(m_selections[static_cast<std::size_t>(m_iActiveRow)].first.c_str(), false, false);
    flash->SetVisible(m_selections[static_cast<std::size_t>(row)].first.c_str(), true, false);
    m_iActiveRow = row;
}

// The touch is handed to `DetectTouch` through the members and wiped afterwards; -1 in either
// coordinate means "no touch" there.
void FlashJoinGameTable::SetTableTouched(int x, int y)
{
    m_iTouchX = x;
    m_iTouchY = y;
    m_bTouched = true;
    DetectTouch();
    m_bTouched = false;
    m_iTouchX = -1;
    m_iTouchY = -1;
}

void FlashJoinGameTable::DetectTouch()
{
    if (m_iRowCount <= 0 || GetRowCount() < m_iRowCount || m_iTouchX == -1 || m_iTouchY == -1)
        return;
    for (int row = 0; row < m_iRowCount && row < static_cast<int>(m_selections.size()); ++row)
    {
        if (!Contains(m_selections[static_cast<std::size_t>(row)].second, m_iTouchX, m_iTouchY))
            continue;
        // A touch on the active row changes nothing, and the search ends at the first rectangle
        // hit.
        if (row != m_iActiveRow)
            SelectRow(row);
        return;
    }
}

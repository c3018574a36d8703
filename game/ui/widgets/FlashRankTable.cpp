/*
 * Writes to a movie's text fields through instance names that are built once and kept in
 * `m_cells`. `GetCellName` is the common range check: it returns an empty name outside the grid,
 * which the fill and clear methods take as "skip". Text goes through `WriteCell`, and a cell is
 * shown only after its final text is set. A derived table with another column count passes `init`
 * as false and names its cells in its own constructor.
 */
#include "game/ui/widgets/FlashRankTable.h"

#include "game/objects/GameText.h"
#include "game/ui/menus/FlashManager.h"
#include "flashrt/utf8.h"

#include <algorithm>

namespace
{

const int kBaseColumns = 8;

} // namespace

// A negative `rowCount` gives a table without rows.
FlashRankTable::FlashRankTable(const char* name, int eventId, int rowCount, bool init)
    : m_name(name ? name : ""), m_cells(static_cast<std::size_t>(std::max(rowCount, 0)))
{
    m_state = STATE_NONE;
    m_eventId = eventId;
    m_kind = KIND_RANK_TABLE;
    // An override in a derived class can't run while the base is being constructed, so this always
    // names the base's 8 columns.
    if (init)
        FlashRankTable::InitTable(m_name);
}

void FlashRankTable::InitTable(std::string prefix)
{
    NameCells(prefix, kBaseColumns);
}

void FlashRankTable::NameCells(const std::string& prefix, int columns)
{
    for (std::size_t row = 0; row < m_cells.size(); ++row)
    {
        m_cells[row].resize(static_cast<std::size_t>(columns));
        // Indices count from 0 and names from 1: prefix "rank", row 0, column 2 gives
        // "txt_rank_r1f3".
        for (int column = 0; column < columns; ++column)
            m_cells[row][static_cast<std::size_t>(column)] =
                "txt_" + prefix + "_r" + std::to_string(row + 1) + "f" + std::to_string(column + 1);
    }
}

std::string FlashRankTable::GetCellName(int row, int column) const
{
    // The row is checked before the column because the column test reads that row's size.
    if (row < 0 || row >= static_cast<int>(m_cells.size()) || column < 0 ||
        column >= static_cast<int>(m_cells[static_cast<std::size_t>(row)].size()))
        return std::string();
    return m_cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

vitrel::core::position2d<int> FlashRankTable::GetPos() const
{
    vitrel::core::rect<int> bounds;
    FlashManager::GetInstance()->GetBounds(bounds, m_name.c_str());
    return vitrel::core::position2d<int>((bounds.UpperLeftCorner.X + bounds.LowerRightCorner.X) / 2,
                                         (bounds.UpperLeftCorner.Y + bounds.LowerRightCorner.Y) / 2);
}

void FlashRankTable::WriteCell(const std::string& cell, const std::string& text, float spacing)
{
    FlashManager* flash = FlashManager::GetInstance();
    // Only a negative spacing is used; zero or a positive one is ignored. The table scale is
    // passed on in both cases.
    if (spacing < 0.0f)
        flash->SetTextWithCorrection(cell.c_str(), text.c_str(), false, spacing, m_fScale);
    else
        flash->SetTextScaled(cell.c_str(), text.c_str(), false, m_fScale);
}

void FlashRankTable::FillInTableField(int row, int column, std::string text, int columnCount, float spacing)
{
    // `columnCount` is the caller's own limit on top of the grid's width: column 5 with a count of
    // 4 is skipped even though the grid may have 8.
    const std::string cell = column < columnCount ? GetCellName(row, column) : std::string();
    if (cell.empty())
        return;
    WriteCell(cell, text, spacing);
    FlashManager::GetInstance()->SetVisible(cell.c_str(), true, false);
}

void FlashRankTable::FillInTableNameField(int row, int column, std::string text, int columnCount,
                                          float spacing)
{
    const std::string cell = column < columnCount ? GetCellName(row, column) : std::string();
    if (cell.empty())
        return;
    FlashManager* flash = FlashManager::GetInstance();
    WriteCell(cell, text, spacing);
    // A name that wrapped onto a second line is cut by the language's byte limit.
    if (flash->NeedSpillOutCorrection(cell.c_str()))
    {
        // `limit` decides whether the name is cut and `keep` where. In language 5, twelve ASCII
        // characters become the first nine and "...".
        std::size_t limit = 10, keep = 10;
        switch (GetGameLanguage())
        {
        case 5:
            limit = 9;
            keep = 9;
            break;
        case 6:
            limit = 8;
            keep = 9;
            break;
        case 7:
            limit = 8;
            keep = 8;
            break;
        default:
            break;
        }
        WriteCell(cell, ShortenName(text, limit, keep), spacing);
    }
    flash->SetVisible(cell.c_str(), true, false);
}

// Only visibility changes; the old text stays in the fields. Counts larger than the grid do no
// harm, as the names outside it are empty.
void FlashRankTable::ClearTable(int rows, int columns)
{
    FlashManager* flash = FlashManager::GetInstance();
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
        {
            const std::string cell = GetCellName(row, column);
            if (!cell.empty())
                flash->SetVisible(cell.c_str(), false, false);
        }
}

void FlashRankTable::SetVisible(bool visible)
{
    FlashManager* flash = FlashManager::GetInstance();
    for (const std::vector<std::string>& row : m_cells)
        for (const std::string& cell : row)
            flash->SetVisible(cell.c_str(), visible, false);
}

// The ratio can only shrink text: after 0.8, a call with 1.0 is ignored and 0.8 stays. It affects
// later writes, not text already in the fields.
void FlashRankTable::SetScaleRatio(float scale)
{
    if (scale < 1.0f)
        m_fScale = scale;
}

std::string FlashRankTable::IntToString(int value)
{
    return std::to_string(value);
}

std::string FlashRankTable::XPIntToString(int value)
{
    // 1234567 becomes "999999"; negative values pass unchanged.
    return std::to_string(std::min(value, 999999));
}

std::string FlashRankTable::ShortenName(const std::string& text, std::size_t limit, std::size_t keep)
{
    if (text.size() <= limit)
        return text;
    // If `keep` is 10 and a two-byte character starts at byte 9, the cut falls back to 9. The
    // inner minimum keeps the offset within the text when `keep` exceeds its size.
    const int cut = flashrt::utf8_char_start(text.c_str(), static_cast<int>(text.size()),
                                             static_cast<int>(std::min(keep, text.size())));
    return text.substr(0, cut) + "...";
}

#pragma once

#include "game/ui/widgets/FlashEventableObject.h"

#include <string>
#include <vector>

/// A fixed grid of text cells of the loaded movie, each an edit-text clip named
/// "txt_<prefix>_r<row>f<column>" (both from 1). Writes, shows and hides cells and shortens player
/// names that wrap. Widget kind 13; owned by its screen's widget list.
class FlashRankTable : public FlashEventableObject
{
public:
    /// `rowCount` empty rows; with `init`, the cells are named from `name` with 8 columns.
    FlashRankTable(const char* name, int eventId, int rowCount, bool init);
    ~FlashRankTable() override = default;

    bool IsPointIn(int /*x*/, int /*y*/) const override { return true; }
    void Update() override {}
    void Move(int /*x*/, int /*y*/) override {}
    void SetPos(int /*x*/, int /*y*/) override {}
    /// The centre of the bounds of the table's clip.
    vitrel::core::position2d<int> GetPos() const override;
    using FlashEventableObject::SetBounds;
    virtual void SetBounds(int /*x*/, int /*y*/, int /*w*/, int /*h*/, bool /*b*/) {}
    /// Pads or cuts every row to 8 columns and names the cells from `prefix`.
    virtual void InitTable(std::string prefix);

    /// Writes a cell (nothing outside the rows or `columnCount`): with a negative `spacing` as the
    /// field's letter spacing, else scaled by the table scale; then shows it.
    void FillInTableField(int row, int column, std::string text, int columnCount, float spacing);
    /// As `FillInTableField`; a name that wraps is shortened by the language's byte limit.
    void FillInTableNameField(int row, int column, std::string text, int columnCount, float spacing);
    /// Hides the cells of the first `rows` rows and `columns` columns.
    void ClearTable(int rows, int columns);
    /// Shows or hides every cell.
    void SetVisible(bool visible);
    /// Takes `scale` only when it is below 1.0.
    void SetScaleRatio(float scale);
    float GetScaleRatio() const { return m_fScale; }

    static std::string IntToString(int value);
    /// The value capped at 999999, in decimal.
    static std::string XPIntToString(int value);
    /// `text` cut to `keep` bytes and followed by "..." when it is longer than `limit` bytes; the
    /// cut moves back to the start of a UTF-8 character so no character is split.
    static std::string ShortenName(const std::string& text, std::size_t limit, std::size_t keep);

    const std::string& GetName() const { return m_name; }
    /// The instance name of a cell; "" outside the table.
    std::string GetCellName(int row, int column) const;
    int GetRowCount() const { return static_cast<int>(m_cells.size()); }

protected:
    /// Pads or cuts every row to `columns` columns and names the cells from `prefix`.
    void NameCells(const std::string& prefix, int columns);
    /// Writes one cell as `FillInTableField` does, without the range checks of the caller.
    void WriteCell(const std::string& cell, const std::string& text, float spacing);

    std::string m_name;
    std::vector<std::vector<std::string>> m_cells;
    float m_fScale = 1.0f;
};

#pragma once

/// A comparison operator of a lobby search condition, carried as one byte; the lobby server
/// defines the meaning of each value.
enum compareOptT
{
    COMPARE_OPT_DEFAULT = 7
};

/// The game parameters of a lobby, or the conditions of a lobby search, packed into the parameter
/// block that several lobby requests carry. How many parameters exist and the type code of each
/// come from the data folder's "oconf.bar" ("GAME_PARAM_COUNT", then "GAME_PARAM_TYPE" as codes
/// separated by "|"). Each item is (index, type code or operator, 16-bit big-endian text length,
/// text). Main thread only.
class CLobbyParameterAndQuery
{
public:
    static const int kMaxParams = 10;
    /// Item index of the max-player condition.
    static const int kMaxPlayerIndex = 11;

    /// Reads the parameter count and types from "oconf.bar"; none when it cannot be read.
    CLobbyParameterAndQuery();
    virtual ~CLobbyParameterAndQuery();
    CLobbyParameterAndQuery(const CLobbyParameterAndQuery&) = delete;
    CLobbyParameterAndQuery& operator=(const CLobbyParameterAndQuery&) = delete;

    /// Replaces item `index` with the text under the parameter's type code; an index outside the
    /// configured count or a null text is ignored.
    virtual void SetParameterValue(int index, char* text);
    /// Replaces item `index` with a condition; the same checks.
    virtual void AddQueryCondition(int index, compareOptT op, char* text);
    /// The value in decimal.
    virtual void AddQueryCondition(int index, compareOptT op, int value);
    /// The max-player condition, packed while the count is above 0.
    virtual void AddQueryMaxPlayerCount(compareOptT op, int count);
    /// A new array (delete[] by the caller) holding the item count and the set items in index
    /// order, then the max-player item; its length in `length`. Null with length 0 when nothing
    /// is set.
    virtual char* PackParameter(int& length);

    int GetParamCount() const { return m_iParamCount; }
    unsigned char GetParamType(int index) const
    {
        return index >= 0 && index < kMaxParams ? m_ParamType[index] : 0;
    }

private:
    void SetItem(int index, unsigned char second, const char* text);

    int m_iParamCount;
    unsigned char m_ParamType[kMaxParams];
    char** m_ppItem;
    int m_ItemLen[kMaxParams];
    compareOptT m_iPlayerLimitOp;
    int m_iPlayerLimit;
};

/*
 * Encodes lobby parameters or search conditions as byte items and joins them into one block. The
 * constructor takes the count and type codes from the configuration file, and the setters then
 * build a finished item for one index through SetItem. Parameters and conditions share the same
 * slots, so setting one replaces the other, and an item length of 0 marks an unset slot.
 * PackParameter copies the set items and adds the player limit, without changing the state, so it
 * can be called again.
 */
#include "extern/Zentra/src/Online/Multiplayer/Lobby/CLobbyParameterAndQuery.h"

#include "extern/Zentra/src/Online/Common/Porting.h"
#include "extern/Zentra/src/Online/Common/ZentraFilePath.h"
#include "extern/Zentra/src/Online/Common/ZentraSereverConfig.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{

// Index, type code or operator, and the two length bytes.
const int kItemHead = 4;
// The item length field is 16 bits.
const int kMaxItemText = 0xFFFF;

// Gives 4 for 1205. Meant for positive values; anything below 10, negatives included, gives 1.
int decimalDigits(int value)
{
    int digits = 1;
    while (value >= 10)
    {
        value /= 10;
        ++digits;
    }
    return digits;
}

} // namespace

CLobbyParameterAndQuery::CLobbyParameterAndQuery()
    : m_iParamCount(0), m_ParamType(), m_ppItem(nullptr), m_ItemLen(), m_iPlayerLimitOp(COMPARE_OPT_DEFAULT),
      m_iPlayerLimit(0)
{
    char name[256];
    GetConfigFilePath(name, ZentraSereverConfig::kLocalConfigFile);
    std::vector<std::pair<std::string, std::string>> lines;
    if (!ZentraSereverConfig::ReadConfigFile(name, lines))
    {
        ZT_DEBUG_OUT("[CLobbyParameterAndQuery] not found \n");
    }
    for (const auto& line : lines)
    {
        if (line.first == "GAME_PARAM_COUNT")
        {
            // The clamp keeps every later index inside the fixed arrays of kMaxParams entries: 12
            // becomes 10 and -1 becomes 0.
            int count = ZT_API_ATOI(line.second.c_str());
            m_iParamCount = count < 0 ? 0 : count > kMaxParams ? kMaxParams : count;
        }
        else if (line.first == "GAME_PARAM_TYPE")
        {
            // Only as many codes as the count read so far are kept.
            const std::string& list = line.second;
            // With a count of 3, "1|2|5" is cut at starts 0, 2 and 4. If the list is shorter than
            // the count, the remaining codes stay 0.
            std::size_t start = 0;
            for (int j = 0; j < m_iParamCount && start <= list.size(); ++j)
            {
                std::size_t end = list.find('|', start);
                if (end == std::string::npos)
                    end = list.size();
                m_ParamType[j] =
                    static_cast<unsigned char>(ZT_API_ATOI(list.substr(start, end - start).c_str()));
                start = end + 1;
            }
        }
    }
    // The pointers start as null, so SetItem and the destructor can delete a slot that was never
    // set.
    if (m_iParamCount > 0)
        m_ppItem = new char*[m_iParamCount]();
}

CLobbyParameterAndQuery::~CLobbyParameterAndQuery()
{
    for (int i = 0; i < m_iParamCount; ++i)
        delete[] m_ppItem[i];
    delete[] m_ppItem;
}

// Callers have checked the index and the text. An overlong text leaves the earlier item in place.
void CLobbyParameterAndQuery::SetItem(int index, unsigned char second, const char* text)
{
    int length = ZT_API_STRLEN(text);
    if (length > kMaxItemText)
    {
        ZT_DEBUG_OUT("[CLobbyParameterAndQuery] value of %d bytes ignored", length);
        return;
    }
    char* item = new char[kItemHead + length];
    item[0] = static_cast<char>(index);
    item[1] = static_cast<char>(second);
    // A text of 300 bytes is stored as 1 and 44. The text follows without a terminator, so the
    // length is the only mark of its end.
    item[2] = static_cast<char>((length >> 8) & 0xFF);
    item[3] = static_cast<char>(length & 0xFF);
    if (length > 0)
        std::memcpy(item + kItemHead, text, static_cast<std::size_t>(length));
    delete[] m_ppItem[index];
    m_ppItem[index] = item;
    m_ItemLen[index] = kItemHead + length;
}

void CLobbyParameterAndQuery::SetParameterValue(int index, char* text)
{
    if (index < 0 || index >= m_iParamCount || !text)
        return;
    SetItem(index, m_ParamType[index], text);
}

void CLobbyParameterAndQuery::AddQueryCondition(int index, compareOptT op, char* text)
{
    if (index < 0 || index >= m_iParamCount || !text)
        return;
    SetItem(index, static_cast<unsigned char>(op), text);
}

void CLobbyParameterAndQuery::AddQueryCondition(int index, compareOptT op, int value)
{
    // The longest int, "-2147483648", takes 12 characters with its terminator.
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%d", value);
    AddQueryCondition(index, op, digits);
}

void CLobbyParameterAndQuery::AddQueryMaxPlayerCount(compareOptT op, int count)
{
    // Nothing is encoded yet; PackParameter leaves the condition out when the count is 0 or
    // negative.
    m_iPlayerLimitOp = op;
    m_iPlayerLimit = count;
}

char* CLobbyParameterAndQuery::PackParameter(int& length)
{
    int total = 0;
    for (int i = 0; i < m_iParamCount; ++i)
        total += m_ItemLen[i];
    int limitDigits = m_iPlayerLimit > 0 ? decimalDigits(m_iPlayerLimit) : 0;
    if (m_iPlayerLimit > 0)
        total += kItemHead + limitDigits;
    if (total == 0)
    {
        length = 0;
        return nullptr;
    }
    // One extra byte is for the item count in front, the other for the terminator that snprintf
    // puts after the last digits. The returned length leaves that terminator out.
    char* block = new char[total + 2]();
    int offset = 1;
    int count = 0;
    for (int i = 0; i < m_iParamCount; ++i)
    {
        // Unset slots leave no gap in the block, because each item carries its own index.
        if (m_ItemLen[i] == 0)
            continue;
        std::memcpy(block + offset, m_ppItem[i], static_cast<std::size_t>(m_ItemLen[i]));
        offset += m_ItemLen[i];
        ++count;
    }
    if (m_iPlayerLimit > 0)
    {
        // A limit of 8 with the default operator gives the bytes 11, 7, 0, 1 and the character 8.
        // The high length byte can be 0 because an int has at most 10 digits.
        block[offset++] = static_cast<char>(kMaxPlayerIndex);
        block[offset++] = static_cast<char>(m_iPlayerLimitOp);
        block[offset++] = 0;
        block[offset++] = static_cast<char>(limitDigits);
        std::snprintf(block + offset, static_cast<std::size_t>(limitDigits + 1), "%d", m_iPlayerLimit);
        offset += limitDigits;
        ++count;
    }
    block[0] = static_cast<char>(count);
    length = offset;
    return block;
}

// The leaderboard's replies: rankings into the entry arrays and the record, acknowledged uploads.
#include "game/mp/ZentraLeaderBoard.h"

#include "engine/video/ITexture.h"
#include "extern/Zentra/src/Online/Common/Porting.h"

#include <string>
#include <vector>

namespace
{

const int kReplyOffset = 500;

/// The reply data split at "|": token k is field k, each cut to the token buffers' 63 bytes. There
/// is always one token more than there are separators.
std::vector<std::string> SplitReply(const char* data)
{
    // "y|5|" gives three tokens, "y", "5" and an empty one; null data gives one empty token.
    std::vector<std::string> tokens(1);
    for (const char* p = data ? data : ""; *p; ++p)
    {
        if (*p == '|')
            tokens.emplace_back();
        else if (tokens.back().size() < ZentraLeaderBoard::TOKEN_SIZE - 1)
            tokens.back().push_back(*p);
    }
    return tokens;
}

const std::string& Token(const std::vector<std::string>& tokens, std::size_t k)
{
    // An index past the end reads as empty text, so the parsers need no bounds checks for a short
    // reply. The result refers into tokens, which must outlive it.
    static const std::string kAbsent;
    return k < tokens.size() ? tokens[k] : kAbsent;
}

int IntToken(const std::vector<std::string>& tokens, std::size_t k)
{
    return ZT_API_ATOI(Token(tokens, k).c_str());
}

} // namespace

// Splits the whole reply first, then picks the parser by reply id and, for the shared ids, by
// m_state. A top-ranking or upload reply that finds another state is dropped, while a
// ranking-around reply is taken in any state.
void ZentraLeaderBoard::OnUpdateSuccess(int replyId)
{
    const std::vector<std::string> tokens = SplitReply(m_replyCursor);
    if (replyId == REQUEST_RANKING_TOP + kReplyOffset)
    {
        if (m_state == STATE_TOP_RANKING_SENT)
        {
            m_state = STATE_TOP_RANKING_DONE;
            // Cleared before parsing because clearLeaderboard also frees the country, which
            // ParseTopRanking may set anew.
            clearLeaderboard();
            ParseTopRanking(tokens);
        }
        else if (m_state == STATE_OWN_RANKING_SENT)
        {
            m_state = STATE_OWN_RANKING_DONE;
            ParseOwnRanking(tokens);
        }
    }
    else if (replyId == REQUEST_RANKING_AROUND + kReplyOffset)
    {
        m_state = STATE_AROUND_DONE;
        clearLeaderboard();
        ParseRankingAround(tokens);
    }
    else if (replyId == REQUEST_UPLOAD + kReplyOffset)
    {
        if (m_state == STATE_SCORE_SENT)
        {
            m_state = STATE_SCORE_DONE;
            // xp and md replace the stored value, while mp to hd are added to it: with 40 kills
            // stored and 3 pending, RECORD_KILL - RECORD_XP = 2 picks the 3 and the record becomes
            // 43.
            m_record[RECORD_XP] = m_pending[0];
            // Counters not received yet start from 0 rather than from the marker.
            for (int field = RECORD_MP; field <= RECORD_HD; ++field)
            {
                if (m_record[field] == NOT_RECEIVED)
                    m_record[field] = 0;
                m_record[field] += m_pending[field - RECORD_XP];
            }
            m_record[RECORD_MD] = m_pending[RECORD_MD - RECORD_XP];
        }
        else if (m_state == STATE_PROGRESS_SENT)
        {
            m_state = STATE_PROGRESS_DONE;
        }
    }
}

void ZentraLeaderBoard::OnUpdateFailure(int replyId)
{
    (void)replyId;
    GetNextResponseIntToken(); // the error code; every failure counts alike
    m_state = STATE_FAILED;
}

void ZentraLeaderBoard::ParseOwnRanking(const std::vector<std::string>& tokens)
{
    // "y|n" carries no player data here, so the record stays as it was.
    if (Token(tokens, 0) != "y" || Token(tokens, 1) == "n")
        return;
    const int position = IntToken(tokens, 1);
    if (position < 0)
    {
        for (int& value : m_record)
            value = NOT_RECEIVED;
        SetCountry(nullptr);
        return;
    }
    m_record[RECORD_POSITION] = position;
    SetCountry(Token(tokens, 3).c_str());
    // From the country in token 3 the fields follow in record order, xp in token 4 to un3 in token
    // 27. Token 2 is not read.
    for (int field = RECORD_XP; field < RECORD_SIZE; ++field)
        m_record[field] = IntToken(tokens, 3 + field);
}

// Accepts replies that begin with "y|n|", with "y|" and the player's own block, or with "n|";
// start is the first token of the ranking. Other text leaves the ranking empty, as the caller has
// just cleared it.
void ZentraLeaderBoard::ParseTopRanking(const std::vector<std::string>& tokens)
{
    const std::string& first = Token(tokens, 0);
    long long separators = static_cast<long long>(tokens.size()) - 1;
    int start = 0;
    if (first == "y" && Token(tokens, 1) == "n")
    {
        start = 2;
        separators -= 1;
    }
    else if (first == "y")
    {
        const int position = IntToken(tokens, 1);
        if (position < 0)
        {
            for (int field = RECORD_POSITION; field <= RECORD_DEATH; ++field)
                m_record[field] = NOT_RECEIVED;
            SetCountry(nullptr);
        }
        else
        {
            m_record[RECORD_POSITION] = position;
            SetCountry(Token(tokens, 3).c_str());
            for (int field = RECORD_XP; field <= RECORD_DEATH; ++field)
                m_record[field] = IntToken(tokens, 3 + field);
        }
        start = 8;
    }
    else if (first == "n")
    {
        start = 1;
    }
    else
    {
        return;
    }
    // The player's own block is left out of the count by the position stored now, whichever
    // reply stored it.
    if (m_record[RECORD_POSITION] >= 0)
        separators -= ENTRY_TOKENS;
    // With a position stored from this reply and two entries, each token ended by a bar, "y", the
    // own block and the entries make 1 + 7 + 14 = 22 separators; less 7 is 15, and the division
    // drops the one for "y", giving 2.
    const long long count = separators / ENTRY_TOKENS;
    m_size = static_cast<int>(count);
    if (m_size < 1)
        return;
    ReadEntries(tokens, start, m_size);
}

// No status token precedes the entries here. The division ignores a trailing separator: 14 tokens,
// or 15 with an empty last one, both give 2 entries.
void ZentraLeaderBoard::ParseRankingAround(const std::vector<std::string>& tokens)
{
    // One token more than separators.
    m_size = static_cast<int>(tokens.size() / ENTRY_TOKENS);
    if (m_size < 1)
        return;
    ReadEntries(tokens, 0, m_size);
}

// Gives all eight vectors the same length, which HasEntry relies on when it checks only m_size and
// m_positions. With first 8, entry 1 runs from token 15 to token 21.
void ZentraLeaderBoard::ReadEntries(const std::vector<std::string>& tokens, int first, int count)
{
    m_names.assign(count, std::string());
    m_countries.assign(count, std::string());
    m_positions.assign(count, 0);
    m_matches.assign(count, 0);
    m_kills.assign(count, 0);
    m_deaths.assign(count, 0);
    m_xps.assign(count, 0);
    m_avatars.assign(count, boost::intrusive_ptr<vitrel::video::ITexture>());
    for (int j = 0; j < count; ++j)
    {
        const std::size_t s = static_cast<std::size_t>(first) + static_cast<std::size_t>(ENTRY_TOKENS) * j;
        m_positions[j] = IntToken(tokens, s);
        m_names[j] = Token(tokens, s + 1);
        m_countries[j] = Token(tokens, s + 2);
        m_xps[j] = IntToken(tokens, s + 3);
        m_matches[j] = IntToken(tokens, s + 4);
        m_kills[j] = IntToken(tokens, s + 5);
        m_deaths[j] = IntToken(tokens, s + 6);
    }
}

/*
 * Formats leaderboard requests as "key|value|" text, sends them, and hands out the record, ranking
 * and avatars kept from the replies. Each request method sets m_state before it sends, and the
 * reply handler consults that state where two requests share a reply id, so a second request sent
 * before the first reply can change how that reply is read. The ranking sits in parallel vectors
 * under one index, bounded by m_size. Avatars are reference-counted and may also stand in the
 * texture manager's registry.
 */
#include "game/mp/ZentraLeaderBoard.h"

#include "engine/video/CTextureManager.h"
#include "engine/video/ITexture.h"
#include "engine/video/IVideoDriver.h"
#include "extern/Zentra/src/Online/Common/Porting.h"

#include <cstring>

namespace
{

/// Takes the texture out of its manager's registry (the holder keeps it), so that a later texture
/// of the same name is loaded afresh.
void RemoveFromTextureManager(vitrel::video::ITexture* texture)
{
    if (!texture)
        return;
    // The registry is reached through the texture itself, so callers invoke this before they reset
    // their pointer; without a driver or manager nothing is removed.
    vitrel::video::IVideoDriver* driver = texture->getDriver();
    vitrel::video::CTextureManager* textures = driver ? driver->getTextureManager() : nullptr;
    if (textures)
        textures->removeTexture(texture, true);
}

} // namespace

ZentraLeaderBoard::ZentraLeaderBoard()
{
    for (int& value : m_record)
        value = NOT_RECEIVED;
    LoadConfig();
    CreateHttp();
}

ZentraLeaderBoard::~ZentraLeaderBoard()
{
    RemoveFromTextureManager(m_avatar.get());
    m_avatar.reset();
    clearLeaderboard();
}

void ZentraLeaderBoard::Update()
{
    ZentraWebComponent::Update();
}

int ZentraLeaderBoard::Send(const char* request, int length, bool byPost)
{
    // A negative length marks a failed format, and the buffer must not go out then. AppendVersion
    // passes it on, so this one test covers both steps.
    if (length < 0)
        return RefuseRequest("the leaderboard request could not be formatted");
    return byPost ? SendByPost(request) : SendByGet(request);
}

// Continues at the end of the text already formatted: after 100 characters, 3996 of the 4096 bytes
// are left. An earlier failure is returned unchanged, since request + length would point before
// the buffer.
int ZentraLeaderBoard::AppendVersion(char* request, int length, const char* v)
{
    if (length < 0 || !v)
        return length;
    int added = FormatRequest(request + length, REQUEST_SIZE - length, "v|%s|", v);
    return added < 0 ? -1 : length + added;
}

int ZentraLeaderBoard::SendGetRankingTop(int p, int x, int ob)
{
    // Both kinds of request use id 112 and come back under the same reply id, so only this state
    // tells the reply handler which parser to use.
    m_state = p == 0 ? STATE_OWN_RANKING_SENT : STATE_TOP_RANKING_SENT;
    char request[REQUEST_SIZE];
    int length = FormatRequest(request, sizeof request, "g|%d|i|%d|u|%s|p|%d|x|%d|ob|%d|",
                               REQUEST_RANKING_TOP, static_cast<int>(m_pxi), m_uid, p, x, ob);
    return Send(request, length, true);
}

int ZentraLeaderBoard::SendGetRankingAround(int p, int ob)
{
    m_state = STATE_AROUND_SENT;
    char request[REQUEST_SIZE];
    int length = FormatRequest(request, sizeof request, "g|%d|i|%d|u|%s|p|%d|ob|%d|", REQUEST_RANKING_AROUND,
                               static_cast<int>(m_pxi), m_uid, p, ob);
    return Send(request, length, true);
}

int ZentraLeaderBoard::UploadScore(int xp, int mp, int kill, int death, int win, int hd, int md,
                                   const char* v)
{
    m_state = STATE_SCORE_SENT;
    const int pending[PENDING_SIZE] = {xp, mp, kill, death, win, hd, md};
    // The order matches RECORD_XP to RECORD_MD, so value i belongs to m_record[RECORD_XP + i]. The
    // acknowledgement is applied from here, and a further score upload before it replaces these
    // values.
    std::memcpy(m_pending, pending, sizeof m_pending);
    char request[REQUEST_SIZE];
    int length = FormatRequest(
        request, sizeof request, "g|%d|i|%d|u|%s|xp|%d|mp|%d|kill|%d|death|%d|win|%d|hd|%d|md|%d|",
        REQUEST_UPLOAD, static_cast<int>(m_pxi), m_uid, xp, mp, kill, death, win, hd, md);
    return Send(request, AppendVersion(request, length, v), false);
}

// Leaves m_pending alone, and the acknowledgement only moves the state on: the uploaded values
// reach m_record only through a later own-ranking reply.
int ZentraLeaderBoard::UploadProgress(int cash, int rwd, int ar1, int ar2, int ar3, int am1, int am2, int am3,
                                      int am4, int am5, int am6, int am7, int am8, int am9, int un1, int un2,
                                      int un3, const char* v)
{
    m_state = STATE_PROGRESS_SENT;
    char request[REQUEST_SIZE];
    int length =
        FormatRequest(request, sizeof request,
                      "g|%d|i|%d|u|%s|cash|%d|rwd|%d|ar1|%d|ar2|%d|ar3|%d|am1|%d|am2|%d|am3|%d|am4|%d|"
                      "am5|%d|am6|%d|am7|%d|am8|%d|am9|%d|un1|%d|un2|%d|un3|%d|",
                      REQUEST_UPLOAD, static_cast<int>(m_pxi), m_uid, cash, rwd, ar1, ar2, ar3, am1, am2, am3,
                      am4, am5, am6, am7, am8, am9, un1, un2, un3);
    return Send(request, AppendVersion(request, length, v), false);
}

int ZentraLeaderBoard::UploadAll(int xp, int mp, int kill, int death, int win, int hd, int md, int cash,
                                 int rwd, int ar1, int ar2, int ar3, int am1, int am2, int am3, int am4,
                                 int am5, int am6, int am7, int am8, int am9, int un1, int un2, int un3,
                                 const char* v)
{
    // Uses the score state so that the acknowledgement applies the seven pending values; the
    // progress values after them are not copied into m_record.
    m_state = STATE_SCORE_SENT;
    const int pending[PENDING_SIZE] = {xp, mp, kill, death, win, hd, md};
    std::memcpy(m_pending, pending, sizeof m_pending);
    char request[REQUEST_SIZE];
    int length = FormatRequest(
        request, sizeof request,
        "g|%d|i|%d|u|%s|xp|%d|mp|%d|kill|%d|death|%d|win|%d|hd|%d|md|%d|cash|%d|rwd|%d|ar1|%d|ar2|%d|ar3|%d|"
        "am1|%d|am2|%d|am3|%d|am4|%d|am5|%d|am6|%d|am7|%d|am8|%d|am9|%d|un1|%d|un2|%d|un3|%d|",
        REQUEST_UPLOAD, static_cast<int>(m_pxi), m_uid, xp, mp, kill, death, win, hd, md, cash, rwd, ar1, ar2,
        ar3, am1, am2, am3, am4, am5, am6, am7, am8, am9, un1, un2, un3);
    return Send(request, AppendVersion(request, length, v), false);
}

void ZentraLeaderBoard::getCurrentPlayerLeaderboardInfo(int& xp, int& mp, int& kill, int& death) const
{
    xp = RecordValue(RECORD_XP);
    mp = RecordValue(RECORD_MP);
    kill = RecordValue(RECORD_KILL);
    death = RecordValue(RECORD_DEATH);
}

void ZentraLeaderBoard::getCurrentPlayerLeaderboardProgress(int (&progress)[PROGRESS_SIZE]) const
{
    // RECORD_WIN stands for the whole block. Entry i is m_record[5 + i], so index 3 is cash
    // (record 8) and index 19 is un3 (record 24).
    const bool received = m_record[RECORD_WIN] != NOT_RECEIVED;
    for (int i = 0; i < PROGRESS_SIZE; ++i)
        progress[i] = received ? m_record[RECORD_WIN + i] : 0;
}

boost::intrusive_ptr<vitrel::video::ITexture> ZentraLeaderBoard::getCurrentPlayerLeaderboardAvatar() const
{
    return m_avatar;
}

void ZentraLeaderBoard::setCurrentPlayerLeaderboardAvatar(
    const boost::intrusive_ptr<vitrel::video::ITexture>& texture)
{
    // The argument may be the avatar held: keep a reference while the old one is dropped.
    boost::intrusive_ptr<vitrel::video::ITexture> next = texture;
    if (m_avatar)
    {
        RemoveFromTextureManager(m_avatar.get());
        m_avatar.reset();
    }
    if (next)
        m_avatar = next;
}

int ZentraLeaderBoard::getLeaderboardSize() const
{
    // After a ranking reply without entries m_size is 0 but m_positions is empty, so this also
    // gives -1, not 0.
    return m_positions.empty() ? -1 : m_size;
}

// On false the outputs keep their old values. The name points into m_names and goes stale once the
// ranking is cleared or replaced.
bool ZentraLeaderBoard::getLeaderboardEntry(int i, const char*& name, int& position, int& xp, int& matches,
                                            int& kills, int& deaths) const
{
    if (!HasEntry(i))
        return false;
    name = m_names[i].c_str();
    position = m_positions[i];
    xp = m_xps[i];
    matches = m_matches[i];
    kills = m_kills[i];
    deaths = m_deaths[i];
    return true;
}

const char* ZentraLeaderBoard::getLeaderboardEntryPlayerName(int i) const
{
    return HasEntry(i) ? m_names[i].c_str() : nullptr;
}

const char* ZentraLeaderBoard::getLeaderboardEntryPlayerCountry(int i) const
{
    return HasEntry(i) ? m_countries[i].c_str() : nullptr;
}

int ZentraLeaderBoard::getLeaderboardEntryPlayerPosition(int i) const
{
    return HasEntry(i) ? m_positions[i] : -1;
}

boost::intrusive_ptr<vitrel::video::ITexture> ZentraLeaderBoard::getLeaderboardEntryAvatar(int i) const
{
    return HasEntry(i) ? m_avatars[i] : boost::intrusive_ptr<vitrel::video::ITexture>();
}

void ZentraLeaderBoard::setLeaderboardEntryAvatar(
    int i, const boost::intrusive_ptr<vitrel::video::ITexture>& texture)
{
    if (texture && HasEntry(i))
        m_avatars[i] = texture;
}

void ZentraLeaderBoard::DeleteAvatars()
{
    for (boost::intrusive_ptr<vitrel::video::ITexture>& avatar : m_avatars)
    {
        RemoveFromTextureManager(avatar.get());
        avatar.reset();
    }
}

void ZentraLeaderBoard::clearLeaderboard()
{
    // Must come before the vectors are emptied, since it walks m_avatars to unregister the
    // textures.
    DeleteAvatars();
    m_avatars.clear();
    m_names.clear();
    m_countries.clear();
    m_positions.clear();
    m_matches.clear();
    m_kills.clear();
    m_deaths.clear();
    m_xps.clear();
    SetCountry(nullptr);
    m_size = NOT_RECEIVED;
}

void ZentraLeaderBoard::SetCountry(const char* country)
{
    delete[] m_country;
    m_country = country ? ZT_API_STRNEW(country) : nullptr;
}

// Works out the byte count first, then fills up to it in groups of four characters. "TQ==" gives 4
// * 3 / 4 = 3, less two for the padding, so one byte: T is 19, Q is 16, and the top eight bits of
// the 24-bit group are 77.
void ZentraLeaderBoard::Base64_decode(const char* text, int length, unsigned char*& out, int& outLength)
{
    delete[] out;
    out = nullptr;
    if (!text || length < 0)
    {
        outLength = -1;
        return;
    }
    if (length == 0)
    {
        out = new unsigned char[1]();
        outLength = 0;
        return;
    }
    // Widened before multiplying, as length * 3 would overflow an int above 715827882 characters.
    long long size = static_cast<long long>(length) * 3 / 4;
    for (int i = length - 1; i >= 0 && i >= length - 2; --i)
        if (text[i] == '=')
            --size;
    // A length that is no multiple of four, or padding where data should be, would give more
    // decoded bytes than announced (or a negative count): nothing is written past the count.
    outLength = size < 0 ? 0 : static_cast<int>(size);
    out = new unsigned char[static_cast<std::size_t>(outLength) + 1]();

    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    auto value = [](char c) -> unsigned
    {
        // strchr also finds the terminating zero, which would give 64 and spill out of the six
        // bits; the test on c maps it to 0.
        const char* found = c ? std::strchr(kAlphabet, c) : nullptr;
        return found ? static_cast<unsigned>(found - kAlphabet) : 0u;
    };
    int written = 0;
    for (int i = 0; i < length && written < outLength; i += 4)
    {
        unsigned group = 0;
        // Characters past the end count as 0, so a short last group still lines up: length 6
        // announces 4 bytes, three from the first group and one from the second.
        for (int k = 0; k < 4; ++k)
            group = (group << 6) | (i + k < length ? value(text[i + k]) : 0u);
        for (int k = 0; k < 3 && written < outLength; ++k)
            out[written++] = static_cast<unsigned char>(group >> (16 - 8 * k));
    }
}

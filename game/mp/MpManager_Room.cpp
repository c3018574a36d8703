/*
 * Turns the text of the room just played into the settings, text and lobby query for the next one.
 * The text holds eight whole numbers separated by '|', and is parsed in full before a single
 * member changes. After that the settings are taken over, a different map is drawn, and both the
 * query and the new text are built from the members, so the two agree.
 */
#include "game/mp/MpManager.h"

#include "engine/os/Printer.h"
#include "extern/Zentra/src/Online/Multiplayer/Lobby/CLobbyParameterAndQuery.h"
#include "game/objects/GameRandom.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

namespace
{

/// Field order of the room's game text.
enum
{
    kGameType,
    kMap,
    kTimeLimit,
    kScoreLimit,
    kAimAssist,
    kMaxPlayers,
    kFriendlyFire,
    kFriendsOnly
};

constexpr int kMapCount = 4;

void refuse(const char* text, const char* why)
{
    // Quote at most a short prefix: the text is another player's and may be long.
    vitrel::os::Printer::logf(vitrel::ELL_WARNING,
                              "online room: game text \"%.40s\" refused (%s); no new room",
                              text ? text : "(none)", why);
}

} // namespace

// All or nothing: numbers go into a local array first, and the caller's fields are written only
// once the whole text has passed, so a refusal leaves them untouched. Only the map is checked
// against a range here; the other fields just have to fit an int.
bool MpManager::MP_ParseRoomText(const char* text, int (&fields)[ROOM_TEXT_FIELDS])
{
    if (!text)
    {
        refuse(text, "no text");
        return false;
    }
    int parsed[ROOM_TEXT_FIELDS];
    const char* cursor = text;
    for (int i = 0; i < ROOM_TEXT_FIELDS; ++i)
    {
        if (i > 0)
        {
            if (*cursor != '|')
            {
                refuse(text, "fewer than eight fields");
                return false;
            }
            ++cursor;
        }
        char* end = nullptr;
        // strtol sets errno on overflow but never clears it, so an old ERANGE would refuse a good
        // number.
        errno = 0;
        const long value = std::strtol(cursor, &end, 10);
        if (end == cursor)
        {
            refuse(text, "a field is not a number");
            return false;
        }
        // Where long has 64 bits, 3000000000 parses without ERANGE and only the comparison with
        // INT_MAX catches it; where long has 32 bits, ERANGE does.
        if (errno == ERANGE || value < INT_MIN || value > INT_MAX)
        {
            refuse(text, "a number beyond the int range");
            return false;
        }
        parsed[i] = static_cast<int>(value);
        cursor = end;
    }
    if (*cursor != '\0')
    {
        refuse(text, "more than eight fields");
        return false;
    }
    if (parsed[kMap] < 0 || parsed[kMap] >= kMapCount)
    {
        refuse(text, "no such map");
        return false;
    }
    for (int i = 0; i < ROOM_TEXT_FIELDS; ++i)
        fields[i] = parsed[i];
    return true;
}

// Given "2|1|10|50|0|8|1|0", a draw of map 3 gives "2|3|10|50|0|8|1|0". On false, the members,
// newRoomText and query are all left as they were.
bool MpManager::MP_PrepareNextRoomMatch(const char* roomText, std::string& newRoomText,
                                        std::unique_ptr<CLobbyParameterAndQuery>& query)
{
    int fields[ROOM_TEXT_FIELDS];
    if (!MP_ParseRoomText(roomText, fields))
        return false;

    m_gameType = fields[kGameType];
    m_map = fields[kMap];
    m_timeLimit = fields[kTimeLimit];
    m_scoreLimit = fields[kScoreLimit];
    m_aimAssist = fields[kAimAssist];
    m_maxPlayers = fields[kMaxPlayers];
    m_friendlyFire = fields[kFriendlyFire] != 0;
    m_friendsOnly = fields[kFriendsOnly] != 0;

    // The map just played is 0..3, so a different one always comes up.
    const int previous = m_map;
    do
        m_map = random(kMapCount);
    while (m_map == previous);

    query.reset(new CLobbyParameterAndQuery());
    // The position in this array is the parameter number, 0 to 5, in the order of the text's
    // fields. The two flags are not among them and go only into the text.
    const int parameters[] = {m_gameType, m_map, m_timeLimit, m_scoreLimit, m_aimAssist, m_maxPlayers};
    for (int i = 0; i < static_cast<int>(sizeof(parameters) / sizeof(parameters[0])); ++i)
    {
        std::string value = std::to_string(parameters[i]);
        query->SetParameterValue(i, &value[0]);
    }

    // Eight ints need up to 95 characters: the text is built whole, never cut to a fixed buffer.
    newRoomText.clear();
    const int rebuilt[ROOM_TEXT_FIELDS] = {m_gameType,
                                           m_map,
                                           m_timeLimit,
                                           m_scoreLimit,
                                           m_aimAssist,
                                           m_maxPlayers,
                                           m_friendlyFire ? 1 : 0,
                                           m_friendsOnly ? 1 : 0};
    for (int i = 0; i < ROOM_TEXT_FIELDS; ++i)
    {
        if (i > 0)
            newRoomText += '|';
        newRoomText += std::to_string(rebuilt[i]);
    }
    return true;
}

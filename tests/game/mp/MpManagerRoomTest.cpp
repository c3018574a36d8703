/*
 * Checks how a match manager turns the text of a room into the next match: eight numbers are
 * parsed, a map other than the one just played is drawn, and the details, a new room text and a
 * lobby query come out together. The fixture writes the lobby configuration to a temporary folder
 * and saves the global random seed, which the tests overwrite to make the draws repeatable.
 * Malformed texts must be turned down as a whole, with the manager and both outputs left as they
 * were.
 */
#include "extern/Zentra/src/Online/Common/Porting.h"
#include "extern/Zentra/src/Online/Multiplayer/Lobby/CLobbyParameterAndQuery.h"
#include "game/mp/MpManager.h"
#include "game/objects/GameRandom.h"
#include "tools/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{

/// A match manager with known game details, and a lobby configuration of six text parameters
/// (type code 1) in a temporary data folder.
class MpManagerRoomTest : public testing::Test
{
protected:
    void SetUp() override
    {
        testsupport::TempPattern pattern{"quillori-room-"};
        // mkdtemp writes the generated name into pattern, so the folder name is read from it only
        // after this call.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // The closing slash is needed because file names are appended directly, as with oconf.bar
        // below.
        m_folder = std::string(pattern) + "/";
        // m_folder is a member, so the text behind this pointer lives until TearDown has set the
        // path back to null.
        ZT_API_SET_APP_PATH(m_folder.c_str());
        std::FILE* config = std::fopen((m_folder + "oconf.bar").c_str(), "wb");
        ASSERT_NE(config, nullptr);
        std::fputs("GAME_PARAM_COUNT: 6\nGAME_PARAM_TYPE: 1|1|1|1|1|1\n", config);
        std::fclose(config);
        // The seed is global, and leaving a changed one behind would alter the draws of other
        // tests.
        m_savedSeed = g_nRandomSeed;

        // These starting values differ from the game type, map and player count in the malformed
        // texts that carry such numbers, so a partly applied text would show.
        m_mp.m_gameType = 7;
        m_mp.m_map = 3;
        m_mp.m_timeLimit = 7;
        m_mp.m_scoreLimit = 7;
        m_mp.m_aimAssist = 7;
        m_mp.m_maxPlayers = 7;
        m_mp.m_friendlyFire = true;
        m_mp.m_friendsOnly = true;
    }
    void TearDown() override
    {
        g_nRandomSeed = m_savedSeed;
        ZT_API_SET_APP_PATH(nullptr);
        std::remove((m_folder + "oconf.bar").c_str());
        // rmdir removes empty folders only, hence the configuration file goes first.
        rmdir(m_folder.c_str());
    }

    /// The packed query as hex bytes.
    static std::string Packed(CLobbyParameterAndQuery& query)
    {
        int length = 0;
        // The block comes from new[] and belongs to the caller, who frees it below with delete[].
        char* block = query.PackParameter(length);
        std::string hex;
        for (int i = 0; i < length; ++i)
        {
            // Room for a space, two hex digits and the closing zero. The cast to unsigned char
            // keeps a byte above 7F from being sign-extended into eight digits.
            char byte[4];
            std::snprintf(byte, sizeof(byte), i ? " %02X" : "%02X", static_cast<unsigned char>(block[i]));
            hex += byte;
        }
        delete[] block;
        return hex;
    }

    MpManager m_mp;
    std::string m_folder;
    std::uint32_t m_savedSeed = 0;
};

// Seed 0 draws 15470 then 18256 (seed * 1664525 + 1013904223, top 16 bits): maps 2, then 0.
TEST_F(MpManagerRoomTest, NextMatchTakesTheRoomDetailsOnANewMapWithItsQueryAndText)
{
    struct SCase
    {
        const char* room;
        int map;
        const char* text;
        const char* query;
    };
    // The map is the one field checked against a range (0 to 3) here; the other numbers may be any
    // int, as the last case shows.
    const SCase cases[] = {
        // Map 1 played: the first draw (2) is taken.
        {"2|1|10|15|1|8|0|1", 2, "2|2|10|15|1|8|0|1",
         "06 00 01 00 01 32 01 01 00 01 32 02 01 00 02 31 30 03 01 00 02 31 35 04 01 00 01 31 05 01 00 01 "
         "38"},
        // Map 2 played: the first draw repeats it, the second (0) is taken.
        // The room's friendly fire (any value but 0 turns it on) comes back as 0 or 1.
        {"1|2|5|0|0|12|3|0", 0, "1|0|5|0|0|12|1|0",
         "06 00 01 00 01 31 01 01 00 01 30 02 01 00 01 35 03 01 00 01 30 04 01 00 01 30 05 01 00 02 31 32"},
        // The extremes of the int range pass through unchanged.
        {"-2147483648|0|2147483647|-1|-1|2|0|0", 2, "-2147483648|2|2147483647|-1|-1|2|0|0",
         "06 00 01 00 0B 2D 32 31 34 37 34 38 33 36 34 38 01 01 00 01 32 02 01 00 0A 32 31 34 37 34 38 33 36 "
         "34 37"
         " 03 01 00 02 2D 31 04 01 00 02 2D 31 05 01 00 01 32"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.room);
        // Seeding again in each case restarts the sequence, so the expected maps do not depend on
        // the order of the cases.
        g_nRandomSeed = 0;
        // Old content shows that the text is replaced and not appended to.
        std::string text = "old";
        std::unique_ptr<CLobbyParameterAndQuery> query;
        ASSERT_TRUE(m_mp.MP_PrepareNextRoomMatch(c.room, text, query));
        EXPECT_EQ(m_mp.m_map, c.map);
        EXPECT_EQ(text, c.text);
        ASSERT_NE(query, nullptr);
        EXPECT_EQ(Packed(*query), c.query);
    }
    // The manager still holds the last case, whose values differ from those of SetUp, so these
    // checks show the fields were really written.
    EXPECT_EQ(m_mp.m_gameType, -2147483648);
    EXPECT_EQ(m_mp.m_timeLimit, 2147483647);
    EXPECT_EQ(m_mp.m_maxPlayers, 2);
    EXPECT_FALSE(m_mp.m_friendlyFire);
    EXPECT_FALSE(m_mp.m_friendsOnly);
}

TEST_F(MpManagerRoomTest, EveryPlayedMapGetsADifferentOneOverManySeeds)
{
    for (int previous = 0; previous < 4; ++previous)
        for (std::uint32_t seed = 0; seed < 64; ++seed)
        {
            // The multiplication wraps modulo 2^32 and spreads the 64 small numbers over the whole
            // seed range; seed 0 stays 0.
            g_nRandomSeed = seed * 2654435761u;
            const std::string room = "1|" + std::to_string(previous) + "|5|10|1|4|0|0";
            std::string text;
            std::unique_ptr<CLobbyParameterAndQuery> query;
            ASSERT_TRUE(m_mp.MP_PrepareNextRoomMatch(room.c_str(), text, query)) << room;
            EXPECT_NE(m_mp.m_map, previous) << seed;
            EXPECT_GE(m_mp.m_map, 0);
            EXPECT_LE(m_mp.m_map, 3);
        }
}

TEST_F(MpManagerRoomTest, AHostileRoomTextSetsUpNoRoomAndChangesNothing)
{
    const char* const rooms[] = {
        nullptr,
        "",
        "1|2|3|4|5|6|7",             // seven fields
        "1|2|3|4|5|6|7|8|9",         // nine fields
        "1|2|3|4|5|6|7|0|",          // a separator after the last
        "1|4|10|15|1|8|0|1",         // map 4
        "1|-1|10|15|1|8|0|1",        // map -1
        "1|2|3|4|5|6|7|2147483648",  // just past the int range
        "1|2|-2147483649|4|5|6|7|0", // just below it
        "1|2|3|4|5|6|7|99999999999999999999999",
        "1|2|3|4|5|6|7|1x", // junk after the last number
        "1||3|4|5|6|7|0",   // an empty field
        "a|2|3|4|5|6|7|0",
        "1,2,3,4,5,6,7,0",
        "1|2|3|4|5|6|7|-",
    };
    for (const char* room : rooms)
    {
        SCOPED_TRACE(room ? room : "(null)");
        int fields[MpManager::ROOM_TEXT_FIELDS] = {};
        // The parser is static and is checked alone first, so a failure shows whether parsing or
        // preparing let the text through.
        EXPECT_FALSE(MpManager::MP_ParseRoomText(room, fields));
        std::string text = "old";
        std::unique_ptr<CLobbyParameterAndQuery> query;
        // The whole text has to be accepted before a member is written. In "1|4|10|15|1|8|0|1" a
        // good game type 1 stands before the bad map 4, and m_gameType must still be 7 afterwards.
        EXPECT_FALSE(m_mp.MP_PrepareNextRoomMatch(room, text, query));
        EXPECT_EQ(text, "old");
        EXPECT_EQ(query, nullptr);
        EXPECT_EQ(m_mp.m_map, 3);
        EXPECT_EQ(m_mp.m_gameType, 7);
        EXPECT_EQ(m_mp.m_maxPlayers, 7);
        EXPECT_TRUE(m_mp.m_friendlyFire);
        EXPECT_TRUE(m_mp.m_friendsOnly);
    }
}

} // namespace

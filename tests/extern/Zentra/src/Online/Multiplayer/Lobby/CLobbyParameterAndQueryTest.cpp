/*
 * Checks the block of game parameters and search conditions that is sent with lobby requests. The
 * list takes its number of slots and their types from the configuration file when it is
 * constructed, so each test writes or removes that file first. Values and conditions then fill the
 * slots, and packing yields a count followed by the items in slot order, with the player limit
 * last.
 */
#include "extern/Zentra/src/Online/Multiplayer/Lobby/CLobbyParameterAndQuery.h"

#include "tests/extern/Zentra/src/Online/Multiplayer/LobbyTestSupport.h"

#include <gtest/gtest.h>

namespace
{

class LobbyParameters : public testing::Test
{
protected:
    /// The packed block as hex, "" for nothing (then the length must be 0).
    static std::string Packed(CLobbyParameterAndQuery& list)
    {
        // Starts at -1 so that the check for 0 proves PackParameter set it.
        int length = -1;
        char* block = list.PackParameter(length);
        if (!block)
        {
            EXPECT_EQ(0, length);
            return "";
        }
        std::string hex = ToHex(Bytes(block, block + length));
        delete[] block;
        return hex;
    }

    TempDataFolder m_data;
};

char kTwelve[] = "12";
char kSeven[] = "7";

TEST_F(LobbyParameters, ParameterValueAndMaxPlayerItem)
{
    m_data.WriteConfig("PXI: 5\r\nGAME_PARAM_COUNT: 3\r\nGAME_PARAM_TYPE: 1|2|1\r\n");
    CLobbyParameterAndQuery list;
    EXPECT_EQ(3, list.GetParamCount());
    EXPECT_EQ(2, list.GetParamType(1));
    list.SetParameterValue(1, kTwelve);
    // One item: slot 1, its configured type 2, the operator 00 of a plain value, length 2 and the
    // text "12".
    EXPECT_EQ("01 01 02 00 02 31 32", Packed(list));
    list.AddQueryMaxPlayerCount(static_cast<compareOptT>(7), 12);
    // The limit goes in as item 0B with operator 7 and the number as decimal text.
    EXPECT_EQ("02 01 02 00 02 31 32 0B 07 00 02 31 32", Packed(list));
}

TEST_F(LobbyParameters, ItemsInIndexOrderLastValueKept)
{
    m_data.WriteConfig("GAME_PARAM_COUNT:3\nGAME_PARAM_TYPE:4|5|6\n");
    CLobbyParameterAndQuery list;
    // Slot 2 is filled before slot 0 but packed after it; -5 becomes the text 2D 35.
    list.AddQueryCondition(2, static_cast<compareOptT>(3), -5);
    list.SetParameterValue(0, kSeven);
    list.SetParameterValue(0, kTwelve);
    list.SetParameterValue(3, kSeven); // beyond the configured count
    list.SetParameterValue(-1, kSeven);
    list.SetParameterValue(1, nullptr);
    EXPECT_EQ("02 00 04 00 02 31 32 02 03 00 02 2D 35", Packed(list));
}

TEST_F(LobbyParameters, ConfigurationRules)
{
    struct Case
    {
        const char* name;
        const char* text;
        int count;
        int types[3];
    } cases[] = {
        {"count capped at 10", "GAME_PARAM_COUNT: 25\nGAME_PARAM_TYPE: 9|8|7\n", 10, {9, 8, 7}},
        {"types before the count are lost", "GAME_PARAM_TYPE: 9|8|7\nGAME_PARAM_COUNT: 3\n", 3, {0, 0, 0}},
        {"only as many types as the count", "GAME_PARAM_COUNT: 2\nGAME_PARAM_TYPE: 9|8|7\n", 2, {9, 8, 0}},
        {"negative count", "GAME_PARAM_COUNT: -4\n", 0, {0, 0, 0}},
        {"an empty line ends the file", "\nGAME_PARAM_COUNT: 3\n", 0, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        // Must precede the constructor below, which reads the file.
        m_data.WriteConfig(c.text);
        CLobbyParameterAndQuery list;
        EXPECT_EQ(c.count, list.GetParamCount()) << c.name;
        // Slots at or beyond the count answer type 0 instead of failing.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(c.types[i], list.GetParamType(i)) << c.name << " " << i;
    }
}

TEST_F(LobbyParameters, NothingToPack)
{
    m_data.WriteConfig("GAME_PARAM_COUNT: 3\nGAME_PARAM_TYPE: 1|2|1\n");
    CLobbyParameterAndQuery list;
    EXPECT_EQ("", Packed(list));
    // A limit of 0 adds no item, so the block stays absent.
    list.AddQueryMaxPlayerCount(static_cast<compareOptT>(7), 0);
    EXPECT_EQ("", Packed(list));
}

TEST_F(LobbyParameters, WithoutConfigurationOnlyTheMaxPlayerCondition)
{
    m_data.RemoveConfig();
    CLobbyParameterAndQuery list;
    EXPECT_EQ(0, list.GetParamCount());
    // With no slots configured, this value and the condition after it are dropped.
    list.SetParameterValue(0, kSeven);
    list.AddQueryCondition(0, static_cast<compareOptT>(1), kSeven);
    EXPECT_EQ("", Packed(list));
    list.AddQueryMaxPlayerCount(static_cast<compareOptT>(2), 100);
    EXPECT_EQ("01 0B 02 00 03 31 30 30", Packed(list));
}

} // namespace

/*
 * Checks the class-wide table of configuration keys and values, and the identifier and game
 * version kept beside it. Entries go in through AddUrlValue and come out through GetValue, the
 * named accessors or the whole map. All of this is static, so tests share it and have to put it
 * back.
 */
#include "extern/Zentra/src/Online/Common/ZentraSereverConfig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The table outlives a test, so it is emptied on both sides: before, against leftovers of other
// suites, and after, so that none are passed on.
class ZentraConfigurationTable : public testing::Test
{
protected:
    void SetUp() override { ZentraSereverConfig::ClearUrlMap(); }
    void TearDown() override { ZentraSereverConfig::ClearUrlMap(); }
};

TEST_F(ZentraConfigurationTable, MissingKeysReadAsTheEmptyText)
{
    EXPECT_STREQ("", ZentraSereverConfig::GetValue("ZentraURL"));
    EXPECT_STREQ("", ZentraSereverConfig::GetValue(nullptr));
    // Each accessor must give an empty text, not null, on an empty table, so callers can use the
    // result without a check.
    const char* (*accessors[])() = {
        &ZentraSereverConfig::GetZentraURL,         &ZentraSereverConfig::GetPhpVer,
        &ZentraSereverConfig::GetwebURLType,        &ZentraSereverConfig::GetGameMinVersion,
        &ZentraSereverConfig::GetGameLatestVersion, &ZentraSereverConfig::GetChatServer,
        &ZentraSereverConfig::GetChatDomain,        &ZentraSereverConfig::GetChatRoomDomain,
        &ZentraSereverConfig::GetZentraMPURL,       &ZentraSereverConfig::GetZentraDWURL,
        &ZentraSereverConfig::GetExtraData,
    };
    for (auto accessor : accessors)
        EXPECT_STREQ("", accessor());
}

TEST_F(ZentraConfigurationTable, NamedAccessorsReadTheirKeysAndTheFirstValueStays)
{
    struct Entry
    {
        const char* key;
        const char* (*accessor)();
    } entries[] = {
        {"ZentraURL", &ZentraSereverConfig::GetZentraURL},
        {"ZTPHPVerNo", &ZentraSereverConfig::GetPhpVer},
        {"type", &ZentraSereverConfig::GetwebURLType},
        {"min", &ZentraSereverConfig::GetGameMinVersion},
        {"latest", &ZentraSereverConfig::GetGameLatestVersion},
        {"ChatServer", &ZentraSereverConfig::GetChatServer},
        {"ChatDomain", &ZentraSereverConfig::GetChatDomain},
        {"ChatRoomDomain", &ZentraSereverConfig::GetChatRoomDomain},
        {"ZentraMPURL", &ZentraSereverConfig::GetZentraMPURL},
        {"ZentraDWURL", &ZentraSereverConfig::GetZentraDWURL},
        {"extra_data", &ZentraSereverConfig::GetExtraData},
    };
    for (const Entry& e : entries)
        ZentraSereverConfig::AddUrlValue(e.key, (std::string("first-") + e.key).c_str());
    // A second value for a known key is ignored: "first-min" stays although "second" is added
    // later.
    for (const Entry& e : entries)
        ZentraSereverConfig::AddUrlValue(e.key, "second");
    for (const Entry& e : entries)
        EXPECT_EQ(std::string("first-") + e.key, e.accessor()) << e.key;
    // Lookups are exact and case-sensitive.
    EXPECT_STREQ("", ZentraSereverConfig::GetValue("zentraurl"));
    EXPECT_STREQ("", ZentraSereverConfig::GetValue("ZentraURL "));
}

TEST_F(ZentraConfigurationTable, KeysAreOrderedBytewiseWithPrefixesFirst)
{
    // Added out of order on purpose. Bytewise, "B" (0x42) comes before "a" (0x61), and "ab" comes
    // before "abc" as its prefix.
    for (const char* key : {"b", "abc", "ab", "B", "a"})
        ZentraSereverConfig::AddUrlValue(key, "v");
    std::vector<std::string> keys;
    for (const auto& pair : ZentraSereverConfig::GetUrlMap())
        keys.push_back(pair.first);
    EXPECT_EQ((std::vector<std::string>{"B", "a", "ab", "abc", "b"}), keys);
}

TEST_F(ZentraConfigurationTable, ClassWideValues)
{
    ZentraSereverConfig::SetPxi(4242);
    EXPECT_EQ(4242, ZentraSereverConfig::GetPxi());
    ZentraSereverConfig::SetGameVersion("1.0.2");
    EXPECT_STREQ("1.0.2", ZentraSereverConfig::GetGameVersion());
    // The version is cut to 49 characters, so 80 nines come back as 49.
    std::string tooLong(80, '9');
    ZentraSereverConfig::SetGameVersion(tooLong.c_str());
    EXPECT_EQ(std::string(49, '9'), ZentraSereverConfig::GetGameVersion());
    // Null clears the version to the empty text.
    ZentraSereverConfig::SetGameVersion(nullptr);
    EXPECT_STREQ("", ZentraSereverConfig::GetGameVersion());
    // ClearUrlMap is only relied on for the table, so the identifier is set back by hand.
    ZentraSereverConfig::SetPxi(0);
}

} // namespace

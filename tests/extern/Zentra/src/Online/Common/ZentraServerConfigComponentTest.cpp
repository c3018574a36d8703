/*
 * Tests the server configuration from end to end: parsing the local file, asking the server,
 * filling the class-wide table, writing the cache and falling back to it when the server can't be
 * reached or stays silent. Every fixture test works in a temporary folder tree with a loopback
 * server and a fake clock. The usual order is to write the local file, build the object, start the
 * request, and then compare the observer's calls, the table and the cache file. The loaded flag,
 * the table and the server address belong to the class, so they are reset around each test.
 */
#include "extern/Zentra/src/Online/Common/ZentraFilePath.h"
#include "extern/Zentra/src/Online/Common/ZentraHttp.h"
#include "extern/Zentra/src/Online/Common/ZentraSereverConfig.h"

#include "ServiceTestSupport.h"
#include "tools/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace
{

// A list and not a map, so that the order of lines and any repeated keys stay visible in
// comparisons.
typedef std::vector<std::pair<std::string, std::string>> Lines;

// Binary mode keeps the carriage returns that the cache comparisons depend on. A file that can't
// be opened reads as empty text.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// Holds "type", "ZentraURL" and "ZTPHPVerNo", which is enough for a complete configuration.
// FallbackToTheCache recognises this text by its address, so it has to stay one shared constant.
const char* const kGoodCache =
    "GameVer: 1.0.1\r\nPXI: 9\r\nDate: 120-5\r\ntype: 1\r\nZentraURL: http://c/ws.php\r\n"
    "ZTPHPVerNo: 2\r\n";
// The same lines without "ZTPHPVerNo": it can be parsed, but does not count as a complete
// configuration.
const char* const kIncompleteCache =
    "GameVer: 1.0.1\r\nPXI: 9\r\nDate: 120-5\r\ntype: 1\r\nZentraURL: http://c/ws.php\r\n";

// Gives each test its own folder tree and clean class-wide state. A test that needs "oconf.bar"
// has to write it before calling MakeConfig, since the identifier is expected to be there right
// after construction.
class ZentraServerConfiguration : public ZentraServiceTest
{
protected:
    void SetUp() override
    {
        // The base comes first, because the server's address is needed a few lines below.
        ZentraServiceTest::SetUp();
        ZentraSereverConfig::ClearUrlMap();
        ZentraSereverConfig::SetPxi(0);
        ZentraSereverConfig::ResetLoadConfigForTest();
        ZentraSereverConfig::SetConfigServer(m_server.HostPort().c_str());
        testsupport::TempPattern pattern{"zentra_config_"};
        // mkdtemp replaces the pattern's ending in place, so the root is copied only after this
        // call.
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_root = pattern;
        // The data folder lies three levels below the root, the save folder beside them.
        m_appPath = m_root + "/x/y/z/";
        ASSERT_EQ(0, std::system(("mkdir -p '" + m_appPath + "' '" + m_root + "/data'").c_str()));
        // From "x/y/z/" the save path "../../../data/" leads back to the root and into its data
        // folder, which is why both were created above.
        ZT_API_SET_APP_PATH(m_appPath.c_str());
    }
    void TearDown() override
    {
        // The class-wide settings are undone in the reverse direction before the base takes down
        // what it set up.
        ZT_API_SET_APP_PATH(nullptr);
        ZentraSereverConfig::SetConfigServer(nullptr);
        ZentraSereverConfig::ResetLoadConfigForTest();
        EXPECT_EQ(0, std::system(("rm -rf '" + m_root + "'").c_str()));
        ZentraServiceTest::TearDown();
    }

    // The same file the library reaches from the application path through "../../../data/".
    std::string CachePath() const { return m_root + "/data/serverConfig.sav"; }
    void WriteLocalConfig(const std::string& text) { WriteFile(m_appPath + "oconf.bar", text); }

    // An identifier of 0 means none is given, so the one in "oconf.bar" is used. The observer is a
    // member of the fixture and therefore outlives the local objects the tests create here.
    std::unique_ptr<ZentraSereverConfig> MakeConfig(const char* version = "1.0.2", unsigned int pxi = 0)
    {
        std::unique_ptr<ZentraSereverConfig> config(new ZentraSereverConfig(version, pxi));
        config->RegisterObserver(&m_observer);
        return config;
    }

    /// Starts request 1 and serves the reply body.
    std::string Fetch(ZentraSereverConfig& config, const std::string& body)
    {
        // No send in these tests reports -9, so the check for 0 below proves that the status was
        // really written.
        int status = -9;
        std::string record = Exchange(
            config,
            [&]
            {
                // The send gives back a status and a bool but no request number, so the lambda
                // supplies the 1.
                config.SendGetServerConfig(status);
                return 1;
            },
            body);
        EXPECT_EQ(0, status);
        return record;
    }

    /// Starts request 1 against a server that never answers and lets the time pass.
    void Silence(ZentraSereverConfig& config, int elapsedMs)
    {
        m_server.ExpectNewConnection({}, LoopbackServer::KeepOpen);
        m_observer.calls.clear();
        int status = -9;
        // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
        ASSERT_TRUE(config.SendGetServerConfig(status));
        // The clock stands still while the request travels, so the waiting time counted afterwards
        // is exactly elapsedMs.
        for (int step = 0; step < 200000 && !m_server.RequestComplete(); ++step)
        {
            config.Update();
            m_server.Pump();
        }
        ASSERT_TRUE(m_server.RequestComplete());
        FakeClock::Now() += elapsedMs;
        // Moving the clock does nothing by itself; this one update lets the object notice the
        // time.
        config.Update();
    }

    // Has no slash at the end, so the paths built from it add their own.
    std::string m_root;
    // Ends with a slash, because file names are appended to it directly.
    std::string m_appPath;
};

TEST(ZentraConfigFileRules, LinesKeysAndValues)
{
    struct Case
    {
        const char* name;
        std::string text;
        // Expected pairs in file order. A line feed with nothing before it ends the reading, while
        // a blank CRLF line still holds a carriage return and is passed over. A line without a
        // colon is dropped, but a key with an empty value is kept. Keys are cut to 31 characters
        // and values to 255.
        Lines lines;
    } cases[] = {
        {"plain lines",
         "PXI:123\nZentraMPURL: http://h:9000\n",
         {{"PXI", "123"}, {"ZentraMPURL", "http://h:9000"}}},
        {"leading empty line", "\nPXI:1\n", {}},
        {"two line feeds end the file", "A:1\n\nB:2\n", {{"A", "1"}}},
        {"a blank CRLF line does not", "A:1\r\n\r\nB:2\r\n", {{"A", "1"}, {"B", "2"}}},
        {"space before the colon", "PXI :5", {{"PXI ", "5"}}},
        {"leading spaces go, trailing stay", "  key:  value  \n", {{"key", "value  "}}},
        {"only the first colon splits", "u:a:b:c\n", {{"u", "a:b:c"}}},
        {"no colon or no value", "nocolon\nK:\r\n", {{"K", ""}}},
        {"keys compare exactly", "pxi:1\nPXI:2", {{"pxi", "1"}, {"PXI", "2"}}},
        {"long key and value are cut",
         std::string(40, 'k') + ":" + std::string(300, 'v'),
         {{std::string(31, 'k'), std::string(255, 'v')}}},
        {"one CR only is removed", "A:1\r\r\n", {{"A", "1\r"}}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.lines, ZentraSereverConfig::ParseConfigText(c.text.data(), c.text.size())) << c.name;
    }
    // The text is read by its length: nothing past it.
    std::string text = "A:1\nB:2";
    // Six bytes reach just past the second colon, so "B" gets an empty value and the "2" behind it
    // is not read.
    EXPECT_EQ((Lines{{"A", "1"}, {"B", ""}}), ZentraSereverConfig::ParseConfigText(text.data(), 6));
}

TEST(ZentraConfigFileRules, FilePathRules)
{
    char path[64];
    // With no application path set, the bare file name comes back, and the save path is relative.
    EXPECT_STREQ("oconf.bar", GetConfigFilePath(path, "oconf.bar"));
    EXPECT_STREQ("../../../data/serverConfig.sav", GetSaveFilePath(path, "serverConfig.sav"));
    char small[8];
    // A short buffer gets as much as fits: 7 characters and the closing zero in 8 bytes.
    EXPECT_STREQ("../../.", GetSaveFilePath(small, "profile.sav"));
}

TEST(ZentraConfigFileRules, VersionNumbers)
{
    struct Accepted
    {
        const char* text;
        // The first number counts 1000000, the second 10000, the third 100, and a letter adds 1
        // for "a" to 26 for "z". So "1.2.3b" is 1000000 + 20000 + 300 + 2 = 1020302.
        int value;
    } accepted[] = {
        {"1.0.2", 1000200},  {"12.34.56", 12345600},  {"1.2.3b", 1020302},
        {"1.2.3a", 1020301}, {"99.99.99z", 99999926},
    };
    for (const Accepted& a : accepted)
    {
        int out = 7;
        EXPECT_TRUE(ZentraSereverConfig::VerNumber2Int(out, a.text)) << a.text;
        EXPECT_EQ(a.value, out) << a.text;
    }
    // Exactly three numbers of one or two digits are accepted, with at most one letter behind them
    // and nothing else, not even a blank.
    for (const char* text : {"1.2", "1.2.3.4", "123.1.1", "1.2.3bc", "", "1.2.3 ", "a.b.c", "1..2.3",
                             "1.2.3-", "1.2.345", " 1.2.3", "1.2.3b4"})
    {
        // Starts at 7 to show that a refused text leaves the caller's number alone.
        int out = 7;
        EXPECT_FALSE(ZentraSereverConfig::VerNumber2Int(out, text)) << text;
        EXPECT_EQ(7, out) << text;
    }
    int out = 7;
    EXPECT_FALSE(ZentraSereverConfig::VerNumber2Int(out, nullptr));
}

TEST_F(ZentraServerConfiguration, LocalConfigurationAndStatus)
{
    WriteLocalConfig("ZentraMPURL: tcp://lobby:9000\r\nPXI: 4242\r\n");
    auto config = MakeConfig();
    EXPECT_EQ(4242u, config->GetPXI());
    // The object's identifier is also stored for the whole class.
    EXPECT_EQ(4242, ZentraSereverConfig::GetPxi());
    EXPECT_EQ("http://" + m_server.HostPort() + "/ope/ServerConfig.php", config->GetURL());
    EXPECT_EQ(m_server.HostPort(), config->GetServerAddress());
    EXPECT_STREQ("/ope/ServerConfig.php", config->GetScriptPath());
    // The constructor's identifier wins over the file's.
    EXPECT_EQ(55u, MakeConfig("1.0.2", 55)->GetPXI());
    // The class-wide identifier follows the object built last and stays after that temporary
    // object is gone.
    EXPECT_EQ(55, ZentraSereverConfig::GetPxi());

    // With the blank before the colon the key is "PXI ", so no identifier is found and the status
    // is -1. A version that can't be parsed gives -2 even though the identifier is there. The 55
    // of the earlier object is not taken over by new ones.
    struct Case
    {
        const char* version;
        const char* file;
        int status;
        bool result;
    } cases[] = {
        {"1.0.2", "PXI :4242\n", -1, false},
        {"1.0.2", nullptr, -1, false},
        {"", "PXI:4242\n", -2, false},
        {"1.2", "PXI:4242\n", -2, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        if (c.file)
            WriteLocalConfig(c.file);
        else
            std::remove((m_appPath + "oconf.bar").c_str());
        // Built only after the file has been changed, so that it sees this case's text.
        auto other = MakeConfig(c.version);
        int status = 9;
        EXPECT_EQ(c.result, other->SendGetServerConfig(status));
        EXPECT_EQ(c.status, status);
        EXPECT_FALSE(other->IsInProgress());
    }
    // None of the refused sends got as far as opening a connection.
    EXPECT_EQ(0, m_server.Accepted());
}

TEST_F(ZentraServerConfiguration, WithoutLocalConfigurationTheCacheStillServes)
{
    // No "oconf.bar": no configuration URL, so an identifier given by the caller goes straight to
    // the cache, reported before the send returns.
    for (bool cached : {false, true})
    {
        SCOPED_TRACE(cached ? "cache" : "no cache");
        if (cached)
            WriteFile(CachePath(), kGoodCache);
        auto config = MakeConfig("1.0.2", 55);
        EXPECT_EQ(nullptr, config->GetURL());
        m_observer.calls.clear();
        int status = 9;
        EXPECT_TRUE(config->SendGetServerConfig(status));
        EXPECT_EQ(0, status);
        EXPECT_FALSE(config->IsInProgress());
        // No update runs between the send and this check. A configuration from the cache is
        // recorded with "<null>", one from a server reply with an empty text.
        EXPECT_EQ(std::vector<std::string>{cached ? "success 1 [<null>] 0" : "network error"},
                  m_observer.calls);
    }
    EXPECT_EQ(0, m_server.Accepted());
}

TEST_F(ZentraServerConfiguration, FetchFillsTheTableAndWritesTheCache)
{
    WriteLocalConfig("PXI:4242\n");
    // An entry from before the fetch, which must not survive it: a reply replaces the table
    // instead of adding to it.
    ZentraSereverConfig::AddUrlValue("stale", "gone");
    auto config = MakeConfig("1.0.2");
    // Only the exchange is captured, so the trace can be compared with the request the server
    // received.
    testing::internal::CaptureStdout();
    EXPECT_EQ("f|1|i|4242|v|1.0.2|",
              Fetch(*config, "f|1|r|s|ZentraURL|http://ws/x.php|type|1|ZTPHPVerNo|3|configured|1|min|1.0.0|"
                             "min|2.0.0|empty||latest|1.2.0"));
    const std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::vector<std::string>{"success 1 [] 0"}, m_observer.calls);
    // GET to the configuration script, without the scripts' version.
    const std::string& request = m_server.Received();
    EXPECT_EQ(0u, request.find("GET http://" + m_server.HostPort() + "/ope/ServerConfig.php?b="));
    EXPECT_EQ(std::string::npos, request.find("&v="));
    // The trace shows the request whole: it carries no credential.
    EXPECT_NE(std::string::npos, trace.find("ZentraHttp::sendByGet() " + request)) << trace;
    EXPECT_TRUE(ZentraSereverConfig::IsLoadConfig());
    // "min" keeps the first of its two values and "empty" is left out for having none.
    // "configured" is missing here too, although the reply with code 101 in a later test keeps it.
    EXPECT_EQ((std::map<std::string, std::string>{{"ZentraURL", "http://ws/x.php"},
                                                  {"type", "1"},
                                                  {"ZTPHPVerNo", "3"},
                                                  {"min", "1.0.0"},
                                                  {"latest", "1.2.0"}}),
              ZentraSereverConfig::GetUrlMap());

    // The date line is the year since 1900 and the day of the year counted from 0; "120-5" would
    // be 6 January 2020.
    std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    // After the three heading lines the entries follow in descending bytewise order of their keys,
    // the reverse of the map's own order: type, min, latest, ZentraURL, ZTPHPVerNo.
    EXPECT_EQ(
        "GameVer: 1.0.2\r\nPXI: 4242\r\nDate: " + std::to_string(local.tm_year) + "-" +
            std::to_string(local.tm_yday) +
            "\r\ntype: 1\r\nmin: 1.0.0\r\nlatest: 1.2.0\r\nZentraURL: http://ws/x.php\r\nZTPHPVerNo: 3\r\n",
        ReadFile(CachePath()));
    // Once the cache is written, no file with the ".new" ending is left beside it.
    EXPECT_FALSE(Exists(CachePath() + ".new"));

    // Loaded: a second request sends nothing.
    int status = 9;
    EXPECT_TRUE(config->SendGetServerConfig(status));
    // Status 1 stands for a configuration that is already loaded, and the send still returns true.
    EXPECT_EQ(1, status);
    EXPECT_FALSE(config->IsInProgress());
}

TEST_F(ZentraServerConfiguration, CachedLinesAreBounded)
{
    WriteLocalConfig("PXI:4242\n");
    auto config = MakeConfig();
    std::string longValue(300, 'v');
    Fetch(*config, "f|1|r|s|ZentraURL|u|type|1|ZTPHPVerNo|3|extra_data|" + longValue);
    std::string cache = ReadFile(CachePath());
    // A cache line is at most 255 bytes with its line end. "extra_data: " takes 12 and CRLF 2,
    // which leaves 241 of the 300 characters.
    std::string line = "extra_data: " + std::string(255 - 14, 'v') + "\r\n";
    EXPECT_NE(std::string::npos, cache.find("type: 1\r\n" + line + "ZentraURL: u\r\n")) << cache;
}

// Every pair with a value enters the table; one whose key or value holds a line break would split
// its line of the cache, so it is left out of the file only.
TEST_F(ZentraServerConfiguration, PairsWithLineBreaksStayOutOfTheCache)
{
    WriteLocalConfig("PXI:4242\n");
    auto config = MakeConfig();
    // The line breaks sit in a value, in a key and at the start of a value; "news" shows that
    // pairs after them are still read.
    Fetch(*config, "f|1|r|s|ZentraURL|u|type|1|ZTPHPVerNo|3|evil|a\r\nPXI: 1|bad\nkey|x|cut|\n\nend|news|ok");
    EXPECT_EQ(std::vector<std::string>{"success 1 [] 0"}, m_observer.calls);
    EXPECT_EQ((std::map<std::string, std::string>{{"ZentraURL", "u"},
                                                  {"type", "1"},
                                                  {"ZTPHPVerNo", "3"},
                                                  {"evil", "a\r\nPXI: 1"},
                                                  {"bad\nkey", "x"},
                                                  {"cut", "\n\nend"},
                                                  {"news", "ok"}}),
              ZentraSereverConfig::GetUrlMap());
    const std::string cache = ReadFile(CachePath());
    // Skips the heading lines, one of which holds the current date. Everything from "type" on is
    // compared, so a line slipped in by one of the bad pairs would show.
    const std::size_t tail = cache.find("\r\ntype: 1\r\n");
    ASSERT_NE(std::string::npos, tail) << cache;
    EXPECT_EQ("\r\ntype: 1\r\nnews: ok\r\nZentraURL: u\r\nZTPHPVerNo: 3\r\n", cache.substr(tail));
}

TEST_F(ZentraServerConfiguration, IncompleteAndRefusedConfigurations)
{
    WriteLocalConfig("PXI:4242\n");
    auto config = MakeConfig();
    // "type" is missing, so the fetch ends in failure 40. The pairs stay in the table all the
    // same, but nothing is marked as loaded and no cache is written.
    Fetch(*config, "f|1|r|s|ZentraURL|http://ws/x.php|ZTPHPVerNo|3|min|1.0.0");
    EXPECT_EQ(std::vector<std::string>{"failure 1 40"}, m_observer.calls);
    EXPECT_FALSE(ZentraSereverConfig::IsLoadConfig());
    EXPECT_STREQ("http://ws/x.php", ZentraSereverConfig::GetZentraURL());
    EXPECT_FALSE(Exists(CachePath()));

    // The version is below the minimum: the pairs after code 101 are read.
    Fetch(*config, "f|1|r|e|101|min|2.0.0|latest|2.1.0|none||configured|x");
    EXPECT_EQ(std::vector<std::string>{"failure 1 101"}, m_observer.calls);
    // A first value normally stays, so seeing 2.0.0 in place of 1.0.0 shows that the table was
    // emptied before this reply was read.
    EXPECT_STREQ("2.0.0", ZentraSereverConfig::GetGameMinVersion());
    EXPECT_STREQ("2.1.0", ZentraSereverConfig::GetGameLatestVersion());
    EXPECT_STREQ("x", ZentraSereverConfig::GetValue("configured"));
    EXPECT_EQ(0u, ZentraSereverConfig::GetUrlMap().count("none"));

    // With a code other than 101, here 7, the pairs are not read, yet the earlier entries are
    // gone: "min" is neither 3.0.0 nor 2.0.0.
    Fetch(*config, "f|1|r|e|7|min|3.0.0");
    EXPECT_EQ(std::vector<std::string>{"failure 1 7"}, m_observer.calls);
    EXPECT_STREQ("", ZentraSereverConfig::GetGameMinVersion());
    EXPECT_FALSE(ZentraSereverConfig::IsLoadConfig());
}

TEST_F(ZentraServerConfiguration, TimeOutAfter18000Milliseconds)
{
    WriteLocalConfig("PXI:4242\n");
    auto config = MakeConfig();
    // At exactly 18000 ms the request is still waiting; it takes one more millisecond to end it.
    // There is no cache here, so the time-out itself is reported.
    Silence(*config, 18000);
    EXPECT_TRUE(config->IsInProgress());
    EXPECT_TRUE(m_observer.calls.empty());
    FakeClock::Now() += 1;
    config->Update();
    EXPECT_FALSE(config->IsInProgress());
    EXPECT_EQ(std::vector<std::string>{"timeout 1"}, m_observer.calls);

    // An answer just inside the time-out is parsed.
    m_server.ExpectNewConnection({HttpReply("f|1|r|s|ZentraURL|u|type|1|ZTPHPVerNo|3")},
                                 LoopbackServer::KeepOpen);
    m_observer.calls.clear();
    int status = 9;
    ASSERT_TRUE(config->SendGetServerConfig(status));
    // Stops once the server has the whole request, so that the clock jump falls between the
    // request and the client's reading of the answer.
    for (int step = 0; step < 200000 && !m_server.RequestComplete(); ++step)
    {
        config->Update();
        m_server.Pump();
    }
    FakeClock::Now() += 17999;
    Run(*config);
    EXPECT_EQ(std::vector<std::string>{"success 1 [] 0"}, m_observer.calls);
}

TEST_F(ZentraServerConfiguration, FallbackToTheCache)
{
    struct Case
    {
        const char* name;
        const char* cache;
        bool timeOut;
        // A good cache turns either kind of failure into a success. With an incomplete cache or
        // none, the observer gets the original failure.
        const char* call;
    } cases[] = {
        {"time-out, good cache", kGoodCache, true, "success 1 [<null>] 0"},
        {"time-out, incomplete cache", kIncompleteCache, true, "timeout 1"},
        {"time-out, no cache", nullptr, true, "timeout 1"},
        {"transport error, good cache", kGoodCache, false, "success 1 [<null>] 0"},
        {"transport error, incomplete cache", kIncompleteCache, false, "network error"},
        {"transport error, no cache", nullptr, false, "network error"},
    };
    WriteLocalConfig("PXI:4242\n");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without these resets the flag and the table left by a good case would carry over, and
        // the next send would find the configuration already loaded.
        ZentraSereverConfig::ResetLoadConfigForTest();
        ZentraSereverConfig::ClearUrlMap();
        std::remove(CachePath().c_str());
        if (c.cache)
            WriteFile(CachePath(), c.cache);
        if (c.timeOut)
        {
            ZentraSereverConfig::SetConfigServer(m_server.HostPort().c_str());
            auto config = MakeConfig();
            // One millisecond over the limit, so the single update in Silence already ends the
            // request.
            Silence(*config, 18001);
            EXPECT_FALSE(config->IsInProgress());
        }
        else
        {
            // Nothing listens on this port, so the connection fails without any need to move the
            // clock. The address is set before the object is built.
            ZentraSereverConfig::SetConfigServer(
                ("127.0.0.1:" + std::to_string(UnusedLoopbackPort())).c_str());
            auto config = MakeConfig();
            m_observer.calls.clear();
            int status = 9;
            ASSERT_TRUE(config->SendGetServerConfig(status));
            EXPECT_EQ(0, status);
            Run(*config);
        }
        EXPECT_EQ(std::vector<std::string>{c.call}, m_observer.calls);
        // Compares addresses, not text: the case holds the very pointer of the constant.
        bool good = c.cache == kGoodCache;
        EXPECT_EQ(good, ZentraSereverConfig::IsLoadConfig());
        if (c.cache)
        {
            // The cached lines are in the table, "GameVer" as an ordinary entry, "PXI" and "Date" not.
            EXPECT_STREQ("1.0.1", ZentraSereverConfig::GetValue("GameVer"));
            EXPECT_STREQ("http://c/ws.php", ZentraSereverConfig::GetZentraURL());
            EXPECT_STREQ("", ZentraSereverConfig::GetValue("PXI"));
            EXPECT_STREQ("", ZentraSereverConfig::GetValue("Date"));
            // The incomplete cache is still read into the table; only this key is missing from it.
            EXPECT_STREQ(good ? "2" : "", ZentraSereverConfig::GetPhpVer());
        }
    }
}

TEST_F(ZentraServerConfiguration, CacheRoundTrip)
{
    WriteLocalConfig("PXI:4242\n");
    auto config = MakeConfig("1.0.2");
    Fetch(*config, "f|1|r|s|ZentraURL|http://ws/x.php|type|1|ZTPHPVerNo|3|ChatServer|chat:5222");
    ASSERT_TRUE(ZentraSereverConfig::IsLoadConfig());
    // A copy, because the table is cleared before the second half.
    std::map<std::string, std::string> fetched = ZentraSereverConfig::GetUrlMap();

    ZentraSereverConfig::ResetLoadConfigForTest();
    ZentraSereverConfig::ClearUrlMap();
    ZentraSereverConfig::SetConfigServer(("127.0.0.1:" + std::to_string(UnusedLoopbackPort())).c_str());
    // A new object stands for a later start of the program: class-wide state is cleared and only
    // the files on disk are left.
    auto offline = MakeConfig("1.0.2");
    m_observer.calls.clear();
    int status = 9;
    ASSERT_TRUE(offline->SendGetServerConfig(status));
    Run(*offline);
    EXPECT_EQ(std::vector<std::string>{"success 1 [<null>] 0"}, m_observer.calls);
    // The cache's own "GameVer" line comes back as an ordinary entry, the one difference from the
    // fetched table.
    fetched["GameVer"] = "1.0.2";
    EXPECT_EQ(fetched, ZentraSereverConfig::GetUrlMap());
}

TEST_F(ZentraServerConfiguration, FetchSucceedsWithoutASaveFolder)
{
    WriteLocalConfig("PXI:4242\n");
    // With the folder gone the cache can't be written, and the fetch must count as a success
    // regardless.
    ASSERT_EQ(0, std::system(("rm -rf '" + m_root + "/data'").c_str()));
    auto config = MakeConfig();
    Fetch(*config, "f|1|r|s|ZentraURL|u|type|1|ZTPHPVerNo|3");
    EXPECT_EQ(std::vector<std::string>{"success 1 [] 0"}, m_observer.calls);
    EXPECT_TRUE(ZentraSereverConfig::IsLoadConfig());
}

} // namespace

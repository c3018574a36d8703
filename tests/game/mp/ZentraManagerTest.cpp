/*
 * Runs a ZentraManager through profile loading, saving and its start-up configuration request. The
 * fixture lays out a temporary folder tree, points the configuration address at a loopback server
 * and supplies the game version, all before a test builds its manager, because the constructor
 * already starts the request. After that, a test moves things on by alternating the manager's
 * Update with the server's Pump, and time passes only when it changes the fake clock. The
 * configuration address, application path, shell services and ZentraManager::Singleton are
 * process-wide, so they are set up and put back around each test.
 */
#include "game/mp/ZentraManager.h"

#include "extern/Zentra/src/Online/Common/ZentraSereverConfig.h"
#include "game/mp/CQVLive.h"
#include "game/mp/CServerConfig.h"
#include "game/mp/Comms.h"
#include "game/mp/MpShellServices.h"

#include "tests/extern/Zentra/src/Online/Common/ServiceTestSupport.h"
#include "tools/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/stat.h>
#include <string>

namespace
{

/// The online manager with its data folder (holding "oconf.bar") three levels below a temporary
/// root and the save folder "data" beside them, as the shell lays them out, and a scripted
/// configuration server on loopback.
class ZentraManagerTest : public ZentraServiceTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first and the base tear-down last, so this fixture's own changes
        // sit inside them.
        ZentraServiceTest::SetUp();
        FakeClock::Now() = 1000;
        ZentraSereverConfig::ClearUrlMap();
        ZentraSereverConfig::SetPxi(0);
        ZentraSereverConfig::ResetLoadConfigForTest();
        ZentraSereverConfig::SetConfigServer(m_server.HostPort().c_str());
        testsupport::TempPattern pattern{"mp_online_"};
        // mkdtemp writes the generated folder name into the pattern itself, so m_root may only be
        // taken from it after this call.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        // The trailing slash matters, because WriteLocalConfig appends the file name straight onto
        // this path.
        m_appPath = m_root + "/x/y/z/";
        ASSERT_EQ(0, std::system(("mkdir -p '" + m_appPath + "' '" + m_root + "/data'").c_str()));
        ZT_API_SET_APP_PATH(m_appPath.c_str());
        SMpShellServices services;
        // The limit of 6 fits "1.0.4" exactly: five characters and the terminator.
        services.getVersion = [](char* out, bool) { std::snprintf(out, 6, "1.0.4"); };
        MP_InstallShellServices(services);
    }

    void TearDown() override
    {
        // Default-constructed services replace the test's callback, and the null path and null
        // server below undo the rest of SetUp, so the next test does not inherit them.
        MP_InstallShellServices(SMpShellServices());
        ZT_API_SET_APP_PATH(nullptr);
        ZentraSereverConfig::SetConfigServer(nullptr);
        ZentraSereverConfig::ResetLoadConfigForTest();
        EXPECT_EQ(0, std::system(("rm -rf '" + m_root + "'").c_str()));
        ZentraServiceTest::TearDown();
    }

    std::string ProfilePath() const { return m_root + "/data/profile.sav"; }

    static void WriteFile(const std::string& path, const std::string& content)
    {
        // Binary mode keeps line feeds as single bytes, and truncation lets one test write several
        // cases to the same path. The stream closes on return, so the content is on file before a
        // manager reads it.
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << content;
    }

    static std::string ReadFile(const std::string& path)
    {
        // A missing file reads as an empty string, just as an empty file does.
        std::ifstream file(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }

    // The 777 written here is the identifier that later appears after "i" in the request record.
    // Tests that skip this call build a manager whose request fails before it reaches the server.
    void WriteLocalConfig() { WriteFile(m_appPath + "oconf.bar", "PXI: 777\n"); }

    /// Polls manager and server until `done` holds.
    void Poll(ZentraManager& manager, bool (*done)(ZentraManager&))
    {
        // The condition is tested before each round, so one that already holds does no work. The
        // step limit turns a condition that never comes true into a failed expectation instead of
        // an endless loop.
        for (int step = 0; step < 200000 && !done(manager); ++step)
        {
            manager.Update();
            m_server.Pump();
        }
        EXPECT_TRUE(done(manager));
    }

    /// Polls until the configuration request has reached the server.
    void PollUntilRequested(ZentraManager& manager)
    {
        for (int step = 0; step < 200000 && !m_server.RequestComplete(); ++step)
        {
            manager.Update();
            m_server.Pump();
        }
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(m_server.RequestComplete());
    }

    std::string m_root;
    std::string m_appPath;
};

// The name ends at the first line feed and the password at the next one. Both are held to 31
// characters, and the remember flag comes out true exactly when the password read is not empty.
TEST_F(ZentraManagerTest, LoadProfileReadsTheNameAndThePassword)
{
    struct Case
    {
        std::string file;
        std::string name;
        std::string password;
        bool remember;
    };
    // 26 capitals and "a" to "n" make 40 characters. As a name, it is cut after "e", the "f" is
    // skipped, and "ghijklmn" up to the line feed becomes the password, so the "pw" on the next
    // line is not reached.
    const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
    const Case cases[] = {
        {"player\nsecret", "player", "secret", true},
        // Ending right after the line feed: an empty password, the flag cleared.
        {"player\n", "player", "", false},
        {"player", "player", "", false},
        {"", "", "", false},
        {"player\n\nsecret", "player", "", false},
        {"a\nb\nc", "a", "b", true},
        // A 40-character name gives its first 31 characters; byte 32 is skipped and the password
        // starts at the 33rd byte, with the rest of the name.
        {forty + "\npw", forty.substr(0, 31), forty.substr(32), true},
        {"player\n" + forty, "player", forty.substr(0, 31), true},
        {std::string(10000, 'n'), std::string(31, 'n'), std::string(31, 'n'), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file.substr(0, 80));
        WriteFile(ProfilePath(), c.file);
        ZentraManager manager;
        // Set after construction, so an empty expected password shows that LoadProfile overwrote
        // the old one. The flag below starts as the opposite of the expected value for the same
        // reason.
        std::snprintf(manager.m_password, sizeof manager.m_password, "in memory");
        manager.m_rememberPassword = !c.remember;
        // An empty file still counts as loaded; it just gives empty strings.
        EXPECT_TRUE(manager.LoadProfile());
        EXPECT_EQ(std::string(manager.GetUserName()), c.name);
        EXPECT_EQ(std::string(manager.m_password), c.password);
        EXPECT_EQ(manager.m_rememberPassword, c.remember);
        EXPECT_EQ(ReadFile(ProfilePath()), c.file) << "loading never writes";
    }
}

TEST_F(ZentraManagerTest, SaveProfileWritesTheRememberedPasswordForItsOwnerOnly)
{
    struct Case
    {
        bool remember;
        std::string file;
    };
    // "player", 0x0A, then the password bytes with no terminator and no final line feed.
    const Case cases[] = {
        {true, std::string("\x70\x6C\x61\x79\x65\x72\x0A\x68\x75\x6E\x74\x65\x72\x32", 14)},
        {false, std::string("\x70\x6C\x61\x79\x65\x72\x0A", 7)},
    };
    // The shorter file is saved second, over the 14 bytes of the first case, so a save that failed
    // to shorten the file would leave password bytes behind.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.remember);
        ZentraManager manager;
        std::snprintf(manager.m_userName, sizeof manager.m_userName, "player");
        std::snprintf(manager.m_password, sizeof manager.m_password, "hunter2");
        manager.m_rememberPassword = c.remember;
        ASSERT_TRUE(manager.SaveProfile());
        EXPECT_EQ(ReadFile(ProfilePath()), c.file);
        struct stat info;
        ASSERT_EQ(stat(ProfilePath().c_str(), &info), 0);
        // The mask drops the file type bits and leaves the permissions: read and write for the
        // owner, nothing for group or others.
        EXPECT_EQ(info.st_mode & 0777, 0600u);

        // What a restart reads back.
        ZentraManager next;
        ASSERT_TRUE(next.LoadProfile());
        EXPECT_STREQ(next.GetUserName(), "player");
        EXPECT_STREQ(next.m_password, c.remember ? "hunter2" : "");
        EXPECT_EQ(next.m_rememberPassword, c.remember);
    }
}

TEST_F(ZentraManagerTest, TheManagerGoingAtExitLeavesTheProfileAsLastSaved)
{
    WriteFile(ProfilePath(), "saved\n");
    {
        // The inner scope destroys the manager before the file is compared, so a write from its
        // destructor would show up as "typed".
        ZentraManager manager;
        ASSERT_TRUE(manager.LoadProfile());
        // A name typed into the login form whose login failed.
        std::snprintf(manager.m_userName, sizeof manager.m_userName, "typed");
    }
    EXPECT_EQ(ReadFile(ProfilePath()), "saved\n");
    // The destructor also clears the global pointer, which other code uses to tell whether a
    // manager exists.
    EXPECT_EQ(ZentraManager::Singleton, nullptr);
}

TEST_F(ZentraManagerTest, MissingOrUnwritableProfile)
{
    ZentraManager manager;
    std::snprintf(manager.m_userName, sizeof manager.m_userName, "stale");
    std::snprintf(manager.m_password, sizeof manager.m_password, "stale");
    manager.m_rememberPassword = true;
    // With no file to read, the name and password are emptied but the remember flag keeps its
    // value, unlike a load that succeeds.
    EXPECT_FALSE(manager.LoadProfile());
    EXPECT_STREQ(manager.GetUserName(), "");
    EXPECT_STREQ(manager.m_password, "");
    EXPECT_TRUE(manager.m_rememberPassword);
    EXPECT_EQ(ZentraManager::Singleton, &manager);

    // With the folder gone the file cannot be created. SaveProfile reports that and does not make
    // the folder itself.
    ASSERT_EQ(0, std::system(("rm -rf '" + m_root + "/data'").c_str()));
    EXPECT_FALSE(manager.SaveProfile());
}

TEST_F(ZentraManagerTest, EmptyLocalDeviceNameComesFromTheOnlineProfile)
{
    WriteFile(ProfilePath(), "OnlinePlayerWithALongName\npw");
    std::unique_ptr<Comms> comms(new Comms());
    // An empty answer is not kept as the final one: the same call gives the profile's name once a
    // manager exists.
    EXPECT_STREQ(comms->GetLocalDeviceName(), ""); // no online manager yet
    {
        ZentraManager manager;
        // The 25-character name is cut to its first 20. The test never calls LoadProfile itself,
        // so the profile must be written before the manager is built.
        EXPECT_STREQ(comms->GetLocalDeviceName(), "OnlinePlayerWithALon"); // the 20 bytes of the wire
        comms->SetLocalDeviceName("nick");
        EXPECT_STREQ(comms->GetLocalDeviceName(), "nick"); // a set name stays
    }
    EXPECT_EQ(ZentraManager::Singleton, nullptr);
}

TEST_F(ZentraManagerTest, TheConfigurationMakesTheServicesAvailable)
{
    WriteLocalConfig();
    WriteFile(ProfilePath(), "player\n");
    // The reply is a flat list of names and values separated by bars. The service address points
    // back at the loopback server.
    m_server.ExpectNewConnection({HttpReply("f|1|r|s|ZentraURL|" + m_server.Url("/ws.php") +
                                            "|type|1|ZTPHPVerNo|3|min|1.0.0|latest|1.0.9")},
                                 LoopbackServer::CloseConnection);
    ZentraManager manager;
    ASSERT_NE(manager.m_serverConfig, nullptr);
    EXPECT_EQ(manager.m_serverConfig->m_state, CServerConfig::STATE_PENDING);
    EXPECT_EQ(manager.m_live, nullptr);
    PollUntilRequested(manager);
    // The identifier comes from oconf.bar and the version from the shell service.
    EXPECT_EQ(DecodedRecord(m_server.Received()), "f|1|i|777|v|1.0.4|");
    // Pending: not available, not repeated.
    EXPECT_FALSE(manager.IsAvailable());
    EXPECT_FALSE(manager.IsLessThanMinVersion());

    Poll(manager, [](ZentraManager& m) { return m.m_available; });
    // One connection in total shows that asking IsAvailable while the request was pending did not
    // send a second one.
    EXPECT_EQ(m_server.Accepted(), 1);
    // The configuration object is released once its answer has been applied, so m_serverConfig
    // must not be used after the manager becomes available.
    EXPECT_EQ(manager.m_serverConfig, nullptr);
    EXPECT_TRUE(manager.IsAvailable());
    EXPECT_FALSE(manager.IsLessThanMinVersion());
    ASSERT_NE(manager.m_live, nullptr);
    EXPECT_EQ(manager.m_live->m_state, CQVLive::LIVE_LOGIN);
    EXPECT_EQ(manager.m_live->m_backState, CQVLive::LIVE_NONE);
    EXPECT_STREQ(manager.GetUserName(), "player");
    EXPECT_STREQ(ZentraManager::GetGameVersion(), "1.0.4");
    EXPECT_STREQ(ZentraManager::GetGameMinVersion(), "1.0.0");
    EXPECT_STREQ(ZentraManager::GetGameLatestVersion(), "1.0.9");
}

// After a failure the configuration object stays, idle and holding its error code. That code
// blocks further requests until it is set back to 0.
TEST_F(ZentraManagerTest, AFailedConfigurationWaitsUntilItsErrorIsCleared)
{
    struct Case
    {
        const char* name;
        // The reply body, or null for a server that stays silent until the time-out.
        const char* reply;
        int errorID;
        bool lessThanMinVersion;
    };
    const Case cases[] = {
        {"version below the minimum", "f|1|r|e|101|min|1.0.5|latest|1.0.6", 101, true},
        {"server failure", "f|1|r|e|7", 7, false},
        {"malformed reply", "x", -2, false},
        {"time-out", nullptr, 41, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteLocalConfig();
        if (c.reply)
            m_server.ExpectNewConnection({HttpReply(c.reply)}, LoopbackServer::CloseConnection);
        else
            m_server.ExpectNewConnection({}, LoopbackServer::KeepOpen);
        // The server's count runs on across the cases, so later checks compare against this
        // starting value.
        int accepted = m_server.Accepted();
        ZentraManager manager;
        PollUntilRequested(manager);
        if (!c.reply)
        {
            // At exactly 18000 after the request it is still pending; one more, 18001, ends it
            // with error 41.
            FakeClock::Now() += 18000;
            manager.Update();
            EXPECT_EQ(manager.m_serverConfig->m_state, CServerConfig::STATE_PENDING);
            FakeClock::Now() += 1;
        }
        Poll(manager,
             [](ZentraManager& m) { return m.m_serverConfig->m_state == CServerConfig::STATE_IDLE; });
        EXPECT_EQ(manager.m_serverConfig->m_errorID, c.errorID);
        EXPECT_EQ(manager.IsLessThanMinVersion(), c.lessThanMinVersion);
        EXPECT_FALSE(manager.IsAvailable());
        EXPECT_EQ(manager.m_live, nullptr);
        if (c.lessThanMinVersion)
        {
            EXPECT_STREQ(ZentraManager::GetGameMinVersion(), "1.0.5");
        }

        // Not repeated while the code stands; the sign-in screen's clearing asks again.
        m_server.ExpectNewConnection({}, LoopbackServer::KeepOpen);
        // A second connection is already expected by the server, so a repeated request would be
        // accepted and raise the count.
        for (int i = 0; i < 20; ++i)
        {
            manager.Update();
            m_server.Pump();
        }
        EXPECT_EQ(m_server.Accepted(), accepted + 1);
        manager.m_serverConfig->m_errorID = 0;
        // IsAvailable still answers false here, but with the error cleared the call itself starts
        // a new request, as the pending state below shows.
        EXPECT_FALSE(manager.IsAvailable());
        EXPECT_EQ(manager.m_serverConfig->m_state, CServerConfig::STATE_PENDING);
        PollUntilRequested(manager);
        EXPECT_EQ(m_server.Accepted(), accepted + 2);
    }
}

TEST_F(ZentraManagerTest, AConfigurationRequestThatCannotBeSentFailsAtOnce)
{
    struct Case
    {
        const char* name;
        bool localConfig;
        const char* version;
    };
    const Case cases[] = {
        {"no game identifier", false, "1.0.4"},
        {"malformed version", true, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so a file left by an earlier case has to go. The result is
        // ignored because there may be none.
        std::remove((m_appPath + "oconf.bar").c_str());
        if (c.localConfig)
            WriteLocalConfig();
        // Static storage lets the lambda below read the string without a capture.
        static std::string s_version;
        s_version = c.version;
        SMpShellServices services;
        services.getVersion = [](char* out, bool) { std::snprintf(out, 6, "%s", s_version.c_str()); };
        MP_InstallShellServices(services);
        m_server.ExpectNewConnection({}, LoopbackServer::KeepOpen);
        int accepted = m_server.Accepted();

        ZentraManager manager;
        // The failure is already there when the constructor returns, with no Update in between.
        EXPECT_EQ(manager.m_serverConfig->m_state, CServerConfig::STATE_IDLE);
        EXPECT_EQ(manager.m_serverConfig->m_errorID, -2);
        EXPECT_FALSE(manager.IsAvailable());
        EXPECT_FALSE(manager.IsLessThanMinVersion());
        for (int i = 0; i < 20; ++i)
        {
            manager.Update();
            m_server.Pump();
        }
        // The expected connection was never used: neither the updates nor the IsAvailable call
        // above sent anything while the error stood.
        EXPECT_EQ(m_server.Accepted(), accepted);
        EXPECT_EQ(manager.m_live, nullptr);
    }
}

TEST_F(ZentraManagerTest, AnAnswerGivenWhileSendingStands)
{
    // A configuration URL the HTTP client refuses: the request ends inside the send, answered from
    // the saved copy when there is one, else as a network error.
    WriteLocalConfig();
    ZentraSereverConfig::SetConfigServer(std::string(2000, 'h').c_str());
    {
        // There is no saved copy yet, so the refused address ends in error -2. The scope removes
        // this manager before the copy is written.
        ZentraManager manager;
        EXPECT_EQ(manager.m_serverConfig->m_state, CServerConfig::STATE_IDLE);
        EXPECT_EQ(manager.m_serverConfig->m_errorID, -2);
    }
    // The copy carries the same version and identifier as the fixture supplies.
    WriteFile(m_root + "/data/serverConfig.sav", "GameVer: 1.0.4\r\nPXI: 777\r\nDate: 120-5\r\ntype: 1\r\n"
                                                 "ZentraURL: http://c/ws.php\r\nZTPHPVerNo: 2\r\n");
    ZentraManager manager;
    // The answer arrives inside the send, so the state must not be set to pending afterwards; that
    // would lose it. One Update then applies it.
    EXPECT_EQ(manager.m_serverConfig->m_state, CServerConfig::STATE_CONFIGURED);
    manager.Update();
    EXPECT_TRUE(manager.m_available);
    EXPECT_NE(manager.m_live, nullptr);
}

} // namespace

/*
 * Tests how the tracking log collects events, keeps them on disk and uploads them, plus one test
 * of player levels. AddEntry maps game values to server ids and stamps the current time, so tests
 * that need exact times and details write tracklog.dat byte by byte and load it instead. Uploads
 * go to a loopback server pumped on a second thread while SendData runs on the test thread. The
 * fixture sets process-wide state (folders, shell services, sockets, clock, tracking server)
 * before it creates the log, and puts it back afterwards because that state outlives a single
 * test.
 */
#include "engine/io/CFileSystem.h"
#include "engine/io/IFileSystem.h"
#include "extern/Zentra/src/Online/Common/CAndroidSocket.h"
#include "extern/Zentra/src/Online/Common/Porting.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpShellServices.h"
#include "game/mp/TrackingLog.h"
#include "tests/extern/Zentra/src/Online/Common/LoopbackServer.h"
#include "tools/TempFolder.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

TEST(TrackingLogTest, DetailsAreMappedToTheServerIds)
{
    std::unique_ptr<TrackingLog> log(new TrackingLog());
    // The constructor registers the new log as the singleton; destroying it at the end of the test
    // must clear the pointer again.
    EXPECT_EQ(TrackingLog::Singleton, log.get());
    // AddEntry takes no time argument and stamps the event itself, so the test can only bracket
    // the stamp between two readings of the clock.
    const int before = static_cast<int>(std::time(nullptr));
    log->AddEntry(1949, 2, 1, 2, 7, 3, 1, 24, 5, 31, 68, -20, 9);
    log->AddEntry(1952, -1, 3, 3, -1, 0, -1, 0, 37, 30, 0, -1, -1);
    log->AddEntry(1955, -5, 4, 4, 0, -1, 0, 69, 38, 69, 69, 0, 0); // beyond the tables: kept as given
    const int after = static_cast<int>(std::time(nullptr));
    ASSERT_EQ(log->GetCount(), 3);
    // An entry is 14 ints: type, time, then twelve details. Index 1 is a filler here, since the
    // loop checks the time against the bracket instead. Most details are mapped according to their
    // position: a 0 as the sixth detail becomes 2088, while a 0 as the fourth stays 0. A detail of
    // -1 stays -1.
    const int expected[3][14] = {
        {1949, 0, 1963, 1973, 1977, 7, 2018, 2089, 2101, 1983, 0, 2143, -20, 9},
        {1952, 0, -1, 1974, 2150, -1, 2015, -1, 2109, 2015, 2107, 2109, -1, -1},
        {1955, 0, -5, 4, 4, 0, -1, 2088, 69, 38, 69, 69, 0, 0},
    };
    for (int e = 0; e < 3; ++e)
    {
        const int* entry = log->GetEntry(e);
        EXPECT_GE(entry[1], before);
        EXPECT_LE(entry[1], after);
        for (int i = 0; i < 14; ++i)
        {
            if (i != 1)
            {
                EXPECT_EQ(entry[i], expected[e][i]) << "entry " << e << " index " << i;
            }
        }
    }
    // Index 3 is one past the last event; an unused slot reads as zeros.
    for (int i = 0; i < TrackingLog::ENTRY_INTS; ++i)
        EXPECT_EQ(log->GetEntry(3)[i], 0);
    log.reset();
    EXPECT_EQ(TrackingLog::Singleton, nullptr);
}

TEST(TrackingLogTest, AFullLogDropsNewEvents)
{
    std::unique_ptr<TrackingLog> log(new TrackingLog());
    // Fills the log to its last slot, with the loop index as first detail so that the last event
    // can be recognised afterwards.
    for (int i = 0; i < TrackingLog::MAX_ENTRIES; ++i)
        log->AddEntry(2678, i, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    // One event too many: the count stays at the maximum and the last slot still holds type 2678,
    // so the new event is dropped and no older one makes room for it.
    log->AddEntry(2679, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    EXPECT_EQ(log->GetCount(), TrackingLog::MAX_ENTRIES);
    EXPECT_EQ(log->GetEntry(TrackingLog::MAX_ENTRIES - 1)[0], 2678);
    // The first detail is mapped by adding 1961 and has no upper limit here: the last index, 1999,
    // becomes 3960.
    EXPECT_EQ(log->GetEntry(TrackingLog::MAX_ENTRIES - 1)[2], 1961 + 1999);
    // Init zeroes the entries as well as the count, so a former slot does not keep its old type.
    log->Init();
    EXPECT_EQ(log->GetCount(), 0);
    EXPECT_EQ(log->GetEntry(0)[0], 0);
}

TEST(MpManagerTest, PlayerLevelsFollowTheThresholds)
{
    // The pairs sit on both sides of a threshold: 79 is still level 1 and 80 is level 2. Negative
    // experience counts as level 1, and 72 is the top level however large the value gets.
    const struct
    {
        int experience, level;
    } cases[] = {{-5, 1},      {0, 1},       {79, 1},         {80, 2},    {199, 2},
                 {200, 3},     {4000, 15},   {5599, 15},      {5600, 16}, {558000, 71},
                 {655199, 71}, {655200, 72}, {2000000000, 72}};
    for (const auto& c : cases)
        EXPECT_EQ(MpManager::MP_GetPlayerLevel(c.experience), c.level) << c.experience;
}

} // namespace

namespace
{

using Entry = std::vector<int>;

std::string HttpReplyOf(const std::string& body)
{
    // The length is computed from the body, so an empty body still makes a complete reply with
    // Content-Length 0.
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The installed isWLanEnabled service returns this flag, so a test switches the connection off by
// clearing it. SetUp turns it on again.
bool s_internet = true;
// The number of clock readings so far, which is also the simulated time in milliseconds. A test
// sets it to 0 before the wait it wants to measure.
int s_advancingNow = 0;

/// A clock that moves one millisecond on every reading, so that a wait for an answer that never
/// comes reaches its deadline without real time passing.
int AdvancingClock()
{
    return ++s_advancingNow;
}

/// An event of `type` stamped `time`, its twelve details -1 unless given.
Entry Event(int type, int time, std::initializer_list<std::pair<int, int>> details = {})
{
    Entry entry(TrackingLog::ENTRY_INTS, -1);
    entry[0] = type;
    entry[1] = time;
    // Details are numbered from 1 and follow type and time, so detail 1 lands at index 2 and
    // detail 12 at index 13.
    for (const auto& detail : details)
        entry[1 + detail.first] = detail.second;
    return entry;
}

void PutLE(std::vector<unsigned char>& out, int value)
{
    // Shifting the unsigned value gives the two's complement bytes of a negative number: -7 comes
    // out as F9 FF FF FF.
    const unsigned v = static_cast<unsigned>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

/// The bytes of "tracklog.dat": entry size, count, the entries.
/// The count written is the number of entries unless given.
std::vector<unsigned char> LogFile(const std::vector<Entry>& entries, int size = 56, int count = INT_MIN)
{
    std::vector<unsigned char> bytes;
    PutLE(bytes, size);
    // INT_MIN marks a count that was not given. Neither 0 nor -1 would do as well, because a test
    // may want to write a wrong count on purpose, as one does with -5.
    PutLE(bytes, count == INT_MIN ? static_cast<int>(entries.size()) : count);
    for (const Entry& entry : entries)
        for (int value : entry)
            PutLE(bytes, value);
    return bytes;
}

/// Runs each test in a fresh folder laid out like the game's: data folder "app/native/data" and
/// save folder "data"; the engine file system and the multiplayer shell services point there.
class TrackingLogFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testsupport::TempPattern pattern{"vitrel-tracklog-"};
        // mkdtemp writes the generated name into the pattern itself, so the root can be read from
        // it only after this call.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        const std::string data = m_root + "/app/native/data";
        m_saveFolder = m_root + "/data";
        // mkdir creates one level at a time, so parents must come before their children in this
        // list.
        for (const std::string& folder : {m_root + "/app", m_root + "/app/native", data, m_saveFolder})
            ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        vitrel::io::CFileSystem::setFolders(data.c_str(), m_saveFolder.c_str());
        m_fileSystem = vitrel::io::createFileSystem();
        ASSERT_TRUE(m_fileSystem->changeWorkingDirectoryTo(data.c_str()));
        SMpShellServices services;
        services.fileSystem = m_fileSystem.get();
        services.isWLanEnabled = []() { return s_internet; };
        // Six bytes hold the five characters of the version and the terminating zero. This text
        // comes back in the upload form as the client field.
        services.getVersion = [](char* buffer, bool) { std::snprintf(buffer, 6, "1.0.4"); };
        MP_InstallShellServices(services);
        s_internet = true;
        CAndroidSocket::Startup();
        // Drops an injected clock; only a test that needs simulated time installs one.
        ZT_API_SET_TIME_SOURCE(nullptr);
        TrackingLog::SetTrackingServer(m_server.HostPort().c_str());
        // The log comes last, once the services, folders and server address it works with are in
        // place.
        m_log.reset(new TrackingLog());
    }

    void TearDown() override
    {
        // The log goes first, while the file system and services it was given still exist.
        m_log.reset();
        TrackingLog::SetTrackingServer(TrackingLog::DEFAULT_TRACKING_SERVER);
        ZT_API_SET_TIME_SOURCE(nullptr);
        CAndroidSocket::Clearup();
        // The services hold a plain pointer to the file system, so they are replaced before the
        // file system is released below.
        MP_InstallShellServices(SMpShellServices());
        m_fileSystem.reset();
        vitrel::io::CFileSystem::WorkingDirectory.clear();
        vitrel::io::CFileSystem::setFolders("", "");
        ASSERT_EQ(std::system(("rm -rf '" + m_root + "'").c_str()), 0);
    }

    std::string SavePath() const { return m_saveFolder + "/tracklog.dat"; }

    void WriteLog(const std::vector<unsigned char>& bytes) const
    {
        // Mode "wb" truncates, so a test can call this repeatedly and each file replaces the one
        // before.
        std::FILE* f = std::fopen(SavePath().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // An empty vector still leaves a file of zero bytes, which is a different case from having
        // no file.
        if (!bytes.empty())
        {
            ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        }
        std::fclose(f);
    }

    std::vector<unsigned char> ReadLog() const
    {
        std::vector<unsigned char> bytes;
        std::FILE* f = std::fopen(SavePath().c_str(), "rb");
        // A missing file gives the same empty result as a file of zero bytes.
        if (!f)
            return bytes;
        // An int keeps EOF apart from the byte 0xFF, which fills much of a saved log because
        // unused details are -1.
        int c;
        while ((c = std::fgetc(f)) != EOF)
            bytes.push_back(static_cast<unsigned char>(c));
        std::fclose(f);
        return bytes;
    }

    /// Loads the entries into the log as they stand (times included).
    void Hold(const std::vector<Entry>& entries)
    {
        // Going through the file avoids AddEntry, which would stamp the current time and map the
        // details. Loading appends to what is held, so the count check below holds only if the log
        // was empty before.
        WriteLog(LogFile(entries));
        m_log->LoadLog();
        ASSERT_EQ(static_cast<int>(entries.size()), m_log->GetCount());
    }

    std::vector<Entry> Held() const
    {
        std::vector<Entry> entries;
        for (int i = 0; i < m_log->GetCount(); ++i)
            entries.emplace_back(m_log->GetEntry(i), m_log->GetEntry(i) + TrackingLog::ENTRY_INTS);
        return entries;
    }

    /// Runs SendData while a thread serves the scripted answer; returns the request that reached
    /// the server ("" when none connected).
    std::string Upload(std::vector<std::string> answer, LoopbackServer::EAfterReply after)
    {
        // The answer is scripted and the connection count noted before the serving thread starts,
        // so both happen while nothing else touches the server.
        m_server.ExpectNewConnection(std::move(answer), after);
        const int accepted = m_server.Accepted();
        // Written by the test thread and read by the serving thread, hence atomic.
        std::atomic<bool> done(false);
        std::thread serving(
            [&]
            {
                while (!done)
                    m_server.Pump();
            });
        // Runs on the test thread and returns once the upload is answered, given up or not
        // attempted at all; the serving thread keeps pumping until then.
        m_log->SendData();
        done = true;
        // After the join the server belongs to this thread alone again, so its counters and the
        // request can be read without a lock.
        serving.join();
        // An unchanged count means that no connection was made. Tests use the empty result to tell
        // a skipped upload from a failed one.
        return m_server.Accepted() == accepted ? "" : m_server.Received();
    }

    static std::string Body(const std::string& request)
    {
        // The body starts after the blank line that ends the headers, four characters past the
        // match.
        const std::size_t at = request.find("\r\n\r\n");
        return at == std::string::npos ? "" : request.substr(at + 4);
    }

    std::string m_root;
    std::string m_saveFolder;
    boost::intrusive_ptr<vitrel::io::IFileSystem> m_fileSystem;
    LoopbackServer m_server;
    std::unique_ptr<TrackingLog> m_log;
};

TEST_F(TrackingLogFileTest, SavedLogHasItsByteLayout)
{
    Hold({Event(2678, 1300000000), Event(1952, -7, {{2, 1973}, {5, 2016}})});
    ASSERT_TRUE(m_log->SaveLog());
    std::vector<unsigned char> expected = {56, 0, 0, 0, 2, 0, 0, 0};
    // 2678 = 0x0A76, 1300000000 = 0x4D7C6D00, -1 = 0xFFFFFFFF.
    const unsigned char first[8] = {0x76, 0x0A, 0, 0, 0x00, 0x6D, 0x7C, 0x4D};
    expected.insert(expected.end(), first, first + 8);
    // Twelve details of -1 take 48 bytes; with the 8 bytes of type and time this makes the 56
    // bytes named in the header.
    for (int i = 0; i < 12; ++i)
        expected.insert(expected.end(), {0xFF, 0xFF, 0xFF, 0xFF});
    // 1952 = 0x07A0, -7 = 0xFFFFFFF9, 1973 = 0x07B5, 2016 = 0x07E0.
    expected.insert(expected.end(),
                    {0xA0, 0x07, 0,    0,    0xF9, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xB5, 0x07,
                     0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xE0, 0x07, 0,    0});
    // Type, time and details 1 to 5 are written above, which leaves seven of the 14 ints, all -1.
    for (int i = 0; i < 7; ++i)
        expected.insert(expected.end(), {0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(expected, ReadLog());
    // An empty log saves its header only, and no leftover of the write stays beside it.
    m_log->Init();
    ASSERT_TRUE(m_log->SaveLog());
    EXPECT_EQ((std::vector<unsigned char>{56, 0, 0, 0, 0, 0, 0, 0}), ReadLog());
    struct stat info;
    EXPECT_NE(0, stat((SavePath() + ".new").c_str(), &info));
}

TEST_F(TrackingLogFileTest, LoadingAppendsAfterTheEventsHeld)
{
    std::vector<Entry> stored;
    // With the one event already held, 1999 stored ones fill the log exactly: stored event 0 lands
    // at index 1 and event 1998 at index 1999.
    for (int i = 0; i < 1999; ++i)
        stored.push_back(Event(3000 + i, 100 + i));
    WriteLog(LogFile(stored));
    m_log->AddEntry(2678, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    m_log->LoadLog();
    ASSERT_EQ(2000, m_log->GetCount());
    EXPECT_EQ(2678, m_log->GetEntry(0)[0]);
    EXPECT_EQ(stored[0], Held()[1]);
    EXPECT_EQ(stored[1998], Held()[1999]);

    // 2000 stored after one held: the held one is overwritten.
    stored.push_back(Event(4999, 7));
    WriteLog(LogFile(stored));
    // Init clears only the log in memory; the file written just before is still there to be
    // loaded.
    m_log->Init();
    m_log->AddEntry(2678, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    m_log->LoadLog();
    ASSERT_EQ(2000, m_log->GetCount());
    EXPECT_EQ(stored, Held());
}

TEST_F(TrackingLogFileTest, DamagedFilesLeaveTheLogWhole)
{
    const std::vector<Entry> three = {Event(1951, 1), Event(1952, 2), Event(1955, 3)};
    std::vector<unsigned char> cutInEntry = LogFile(three);
    // Removing 10 of the last entry's 56 bytes leaves 46, so that entry is incomplete and only the
    // two before it may be loaded.
    cutInEntry.resize(cutInEntry.size() - 10);
    std::vector<unsigned char> headOnly = LogFile({});
    // Six bytes hold the whole entry size but just half of the count.
    headOnly.resize(6);
    struct Case
    {
        const char* what;
        std::vector<unsigned char> bytes;
        std::vector<Entry> added; // after the one event held before the load
    };
    // A wrong entry size, a cut header or a negative count adds nothing. A count that is too large
    // is no reason to reject the file: the entries actually present are loaded, and the held event
    // stays in front even when the count exceeds the log's capacity. An event of type 0 is skipped
    // and the next one closes the gap.
    const Case cases[] = {
        {"entry size 55", LogFile(three, 55), {}},
        {"entry size only", {56, 0, 0, 0}, {}},
        {"cut count", headOnly, {}},
        {"negative count", LogFile(three, 56, -5), {}},
        {"count beyond the entries present", LogFile(three, 56, 5000), three},
        {"count beyond the log", LogFile(three, 56, 2001), three},
        {"cut inside the last entry", cutInEntry, {three[0], three[1]}},
        {"event without type", LogFile({three[0], Event(0, 9), three[2]}), {three[0], three[2]}},
        {"empty file", {}, {}},
    };
    for (const Case& c : cases)
    {
        WriteLog(c.bytes);
        m_log->Init();
        m_log->AddEntry(2678, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
        const Entry start = Held()[0];
        m_log->LoadLog();
        std::vector<Entry> expected{start};
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(expected, Held()) << c.what;
        // The slot after the last event must be zero, so that no part of a cut or skipped entry
        // stays behind in the log.
        for (int k = 0; k < TrackingLog::ENTRY_INTS; ++k)
            EXPECT_EQ(0, m_log->GetEntry(m_log->GetCount())[k]) << c.what;
    }
    // No file at all.
    std::remove(SavePath().c_str());
    // A missing file changes nothing: the one event left from the last case is still held.
    m_log->LoadLog();
    EXPECT_EQ(1, m_log->GetCount());
}

TEST(TrackingLogEncoding, KeepsTheListedCharactersAndEscapesTheRest)
{
    // Brackets, dots, minus signs and spaces are escaped, while the form's separators & and = pass
    // through. The byte 0xFF must give %ff, which means it is treated as unsigned.
    const struct
    {
        std::string text, encoded;
    } cases[] = {
        {"AZaz09~!*()'&?=", "AZaz09~!*()'&?="},
        {"events[0][ts]", "events%5b0%5d%5bts%5d"},
        {"1.0.4", "1%2e0%2e4"},
        {"-20 x", "%2d20%20x"},
        {"\n\x7f", "%a%7f"},
        {std::string("\xff\x01", 2), "%ff%1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.encoded, urlencode(c.text)) << c.text;
}

TEST_F(TrackingLogFileTest, UploadSendsTheFormOfTheOldestEvents)
{
    // The types differ in which details they send. Type 1949 sends details 1, 5, 4 and 11 as
    // details1, details2, details4 and cash, and leaves out its detail 12, while 2612 sends that
    // one as details5. Type 1950 takes details1 from detail 2 and details3 from detail 3. Types
    // 2678 and 7777 send no details, although detail 1 is set.
    Hold({Event(1949, 1300000000, {{1, 1963}, {4, 7}, {5, 2018}, {11, -20}, {12, 9}}),
          Event(2612, 1300000100, {{1, 1962}, {4, 3}, {5, 2016}, {11, -1}, {12, 5}}),
          Event(2678, 1300000200, {{1, 44}}),
          Event(1950, 1300000300, {{2, 1973}, {3, 2149}, {4, 4}, {5, 2020}, {11, 250}}),
          Event(7777, 1300000400, {{1, 1}})});
    const int before = static_cast<int>(std::time(nullptr));
    const std::string request = Upload({HttpReplyOf("500")}, LoopbackServer::CloseConnection);
    const int after = static_cast<int>(std::time(nullptr));
    ASSERT_EQ(0u, request.find("POST http://" + m_server.HostPort() + "/ HTTP/1.1\r\n")) << request;
    const std::string body = Body(request);
    // The form's time is the time of the upload.
    const std::string head = "vqid=00000&udid=&ts=";
    ASSERT_EQ(0u, body.find(head));
    const std::size_t timeEnd = body.find('&', head.size());
    const int ts = std::atoi(body.substr(head.size(), timeEnd - head.size()).c_str());
    EXPECT_GE(ts, before);
    EXPECT_LE(ts, after);
    // A token is the event's time, a 0 and the last three digits of its type: 1300000100 and 2612
    // give 13000001000612. For type 2612 a cash value of -1 is sent like any other number.
    const std::string events =
        "&events%5b0%5d%5btype%5d=1949&events%5b0%5d%5bts%5d=1300000000"
        "&events%5b0%5d%5btoken%5d=13000000000949&events%5b0%5d%5bdata%5d%5bclient%5d=1%2e0%2e4"
        "&events%5b0%5d%5bdata%5d%5bdetails1%5d=1963&events%5b0%5d%5bdata%5d%5bdetails2%5d=2018"
        "&events%5b0%5d%5bdata%5d%5bdetails4%5d=7&events%5b0%5d%5bdata%5d%5bcash%5d=%2d20"
        "&events%5b1%5d%5btype%5d=2612&events%5b1%5d%5bts%5d=1300000100"
        "&events%5b1%5d%5btoken%5d=13000001000612&events%5b1%5d%5bdata%5d%5bclient%5d=1%2e0%2e4"
        "&events%5b1%5d%5bdata%5d%5bdetails1%5d=1962&events%5b1%5d%5bdata%5d%5bdetails2%5d=2016"
        "&events%5b1%5d%5bdata%5d%5bdetails4%5d=3&events%5b1%5d%5bdata%5d%5bdetails5%5d=5"
        "&events%5b1%5d%5bdata%5d%5bcash%5d=%2d1"
        "&events%5b2%5d%5btype%5d=2678&events%5b2%5d%5bts%5d=1300000200"
        "&events%5b2%5d%5btoken%5d=13000002000678&events%5b2%5d%5bdata%5d%5bclient%5d=1%2e0%2e4"
        "&events%5b3%5d%5btype%5d=1950&events%5b3%5d%5bts%5d=1300000300"
        "&events%5b3%5d%5btoken%5d=13000003000950&events%5b3%5d%5bdata%5d%5bclient%5d=1%2e0%2e4"
        "&events%5b3%5d%5bdata%5d%5bdetails1%5d=1973&events%5b3%5d%5bdata%5d%5bdetails2%5d=2020"
        "&events%5b3%5d%5bdata%5d%5bdetails3%5d=2149&events%5b3%5d%5bdata%5d%5bdetails4%5d=4"
        "&events%5b3%5d%5bdata%5d%5bcash%5d=250"
        "&events%5b4%5d%5btype%5d=7777&events%5b4%5d%5bts%5d=1300000400"
        "&events%5b4%5d%5btoken%5d=13000004000777&events%5b4%5d%5bdata%5d%5bclient%5d=1%2e0%2e4"
        "&v=1";
    EXPECT_EQ(events, body.substr(timeEnd));
    // The stored form lacks the last four characters, "&v=1", which are present only in the body
    // that was sent.
    EXPECT_EQ(body.substr(0, body.size() - 4), m_log->GetPostData());
    // "500" keeps every event for the next upload.
    EXPECT_EQ(5, m_log->GetCount());
}

TEST_F(TrackingLogFileTest, AcknowledgedUploadRemovesTheEventsSent)
{
    std::vector<Entry> stored;
    // Types and times rise with the index, so an event that is lost, repeated or moved shows up in
    // the comparison.
    for (int i = 0; i < 250; ++i)
        stored.push_back(Event(3000 + i, 1000 + i));
    Hold(stored);
    const std::string body = Body(Upload({HttpReplyOf("200")}, LoopbackServer::CloseConnection));
    // One upload carries at most 100 events, indices 0 to 99. The closing & makes sure that the
    // type is compared to its last digit.
    EXPECT_NE(std::string::npos, body.find("&events%5b99%5d%5btype%5d=3099&"));
    EXPECT_EQ(std::string::npos, body.find("events%5b100%5d"));
    ASSERT_EQ(150, m_log->GetCount());
    EXPECT_EQ(0, m_log->GetSentCount());
    // The 150 events not sent move to the front in their old order: stored event 100 is now at
    // index 0.
    EXPECT_EQ(std::vector<Entry>(stored.begin() + 100, stored.end()), Held());
    // The slots freed by the move are zeroed, so no copy of a moved event remains behind the new
    // end.
    for (int i = 150; i < TrackingLog::MAX_ENTRIES; ++i)
        for (int k = 0; k < TrackingLog::ENTRY_INTS; ++k)
            ASSERT_EQ(0, m_log->GetEntry(i)[k]) << i;
    // The shortened log is saved at once.
    EXPECT_EQ(LogFile(std::vector<Entry>(stored.begin() + 100, stored.end())), ReadLog());
}

TEST_F(TrackingLogFileTest, UnacknowledgedUploadsKeepEveryEvent)
{
    std::vector<Entry> stored;
    // Six events are enough for an upload to start without regard to their age.
    for (int i = 0; i < 6; ++i)
        stored.push_back(Event(1951, 1000 + i, {{1, 1962}}));
    Hold(stored);
    struct Case
    {
        const char* what;
        std::vector<std::string> answer;
        LoopbackServer::EAfterReply after;
        bool advancingClock;
    };
    const Case cases[] = {
        {"server error", {HttpReplyOf("500")}, LoopbackServer::CloseConnection, false},
        {"almost 200", {HttpReplyOf("2000")}, LoopbackServer::CloseConnection, false},
        {"empty answer", {HttpReplyOf("")}, LoopbackServer::CloseConnection, false},
        {"closed without answer", {}, LoopbackServer::CloseConnection, false},
        // Nothing ever comes: the upload gives up at its deadline instead of blocking the game.
        {"silence", {}, LoopbackServer::KeepOpen, true},
    };
    // The cases share one log and do not reload it, so they also show that a failed upload does
    // not prevent the next attempt.
    for (const Case& c : cases)
    {
        s_advancingNow = 0;
        ZT_API_SET_TIME_SOURCE(c.advancingClock ? &AdvancingClock : nullptr);
        // A request that is not empty proves that the events did reach the server; they are kept
        // because of the answer and not because nothing was sent.
        EXPECT_NE("", Upload(c.answer, c.after)) << c.what;
        EXPECT_EQ(stored, Held()) << c.what;
        if (c.advancingClock)
        {
            // One reading is one millisecond, so passing the deadline value shows that the wait
            // ended by timeout and not early.
            EXPECT_GT(s_advancingNow, TrackingLog::UPLOAD_DEADLINE_MS) << c.what;
        }
    }
    ZT_API_SET_TIME_SOURCE(nullptr);
    // Nobody listening.
    TrackingLog::SetTrackingServer(("127.0.0.1:" + std::to_string(UnusedLoopbackPort())).c_str());
    // Called directly, without the serving thread, since no connection can come about; SendData
    // has to return by itself and leave the log as it was.
    m_log->SendData();
    EXPECT_EQ(stored, Held());
}

TEST_F(TrackingLogFileTest, SmallLogsWaitUntilTheOldestIsTwelveHoursOld)
{
    const int now = static_cast<int>(std::time(nullptr));
    struct Case
    {
        const char* what;
        int events;
        int oldestAge;
        bool internet;
        bool server;
        bool sent;
    };
    // Five events are sent at any age; fewer wait until the oldest is more than twelve hours old.
    // Three events aged 13 hours (46800 s, above 43200) go out, while the same three at 5 hours
    // stay.
    const Case cases[] = {
        {"3 events, 5 hours", 3, 5 * 3600, true, true, false},
        {"3 events, 13 hours", 3, 13 * 3600, true, true, true},
        {"5 fresh events", 5, 0, true, true, true},
        {"4 fresh events", 4, 60, true, true, false},
        {"no internet", 5, 13 * 3600, false, true, false},
        {"no tracking server", 5, 13 * 3600, true, false, false},
        {"no event", 0, 0, true, true, false},
    };
    for (const Case& c : cases)
    {
        // Hold appends to the log and checks the total, so the events left by the previous case
        // have to go first.
        m_log->Init();
        std::vector<Entry> stored;
        // Index 0 gets the full age and later events are a second younger each, so the oldest
        // comes first, as in a log filled in order.
        for (int i = 0; i < c.events; ++i)
            stored.push_back(Event(1952, now - c.oldestAge + i));
        if (!stored.empty())
            Hold(stored);
        s_internet = c.internet;
        TrackingLog::SetTrackingServer(c.server ? m_server.HostPort().c_str() : "");
        const std::string request = Upload({HttpReplyOf("200")}, LoopbackServer::CloseConnection);
        EXPECT_EQ(c.sent, !request.empty()) << c.what;
        // The server answers 200, so an upload that took place empties the log; one that was held
        // back leaves the count unchanged.
        EXPECT_EQ(c.sent ? 0 : c.events, m_log->GetCount()) << c.what;
    }
}

// Without a configuration of its own the upload goes to the default host, as the online
// configuration does: the events do not pile up unsent for good.
TEST(TrackingLogServer, UploadsGoToThisHostUnlessAnotherIsNamed)
{
    // Another host is named first, so that the null below has something to replace and the default
    // cannot merely be left over from the start.
    TrackingLog::SetTrackingServer("127.0.0.1:9");
    TrackingLog::SetTrackingServer(nullptr);
    EXPECT_EQ(TrackingLog::GetTrackingServer(), "localhost");
}

} // namespace

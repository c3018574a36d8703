// Two game processes play one local Wi-Fi match on loopback, each the whole application on the
// demo data set driven by touches through its SDL event pump: both start at the main menu, one
// creates a game from the multiplayer menu, the other finds it with the join screen's search and
// joins; both load the demo map through the loading states, each walks with the move stick and
// the other sees its avatar follow; one quits and the other is told. A third socket sends the host
// malformed and spoofed datagrams throughout. The test steps the two processes in turn, a frame at
// a time, so the run is bounded by frame counts alone.

#include "game/mp/Comms.h"
#include "game/mp/MpMessageTypes.h"
#include "tests/game/mp/CommsTestSupport.h"
#include "tools/TempFolder.h"
#include "tools/demorun/DemoRun.h"
#include "tools/movies/MainMenuMovie.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using commstest::Bytes;
using commstest::RawPeer;

/// A driver process with its standard input and output on pipes; standard error goes to a file.
class DriverProcess
{
public:
    DriverProcess() = default;
    DriverProcess(const DriverProcess&) = delete;
    DriverProcess& operator=(const DriverProcess&) = delete;
    ~DriverProcess()
    {
        // A driver still running here failed the test; it is stopped by its own id.
        if (m_pid > 0)
        {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_in >= 0)
            close(m_in);
        if (m_out >= 0)
            close(m_out);
    }

    /// Starts the driver in `role`, its standard error into `errors`; `Ready` reads its first
    /// answer. False when the process could not be started.
    bool Launch(const std::string& role, const std::string& errors, unsigned short port)
    {
        m_errors = errors;
        int toChild[2];
        int fromChild[2];
        // Close-on-exec, so that the other driver started later holds none of this one's pipes.
        if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0)
            return false;
        m_pid = fork();
        if (m_pid == 0)
        {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            const int errors = open(m_errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(errors, 2);
            close(toChild[1]);
            close(fromChild[0]);
            const std::string portText = std::to_string(port);
            execl(MP_MATCH_DRIVER_EXE, MP_MATCH_DRIVER_EXE, "--role", role.c_str(), "--port",
                  portText.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        m_in = toChild[1];
        m_out = fromChild[0];
        return m_pid > 0;
    }

    /// The answer to the start: "ready ..." or "failed ..." ("" when the driver has gone).
    std::string Ready() { return Answer(); }

    /// Sends one command and returns its answer line ("" when the driver has gone).
    std::string Command(const std::string& command)
    {
        const std::string line = command + "\n";
        if (write(m_in, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            return "";
        return Answer();
    }

    /// Asks the driver to end and waits for it: its exit status, or -1 when it did not exit.
    int Exit()
    {
        Command("exit");
        int status = 0;
        const pid_t pid = m_pid;
        m_pid = -1;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }

    /// Ends the driver at once, as a crash or a pulled plug ends a game: nothing is sent to its peers.
    void Kill()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

    /// Stops (SIGSTOP) or resumes (SIGCONT) the driver, as a game frozen by its device: it neither
    /// runs nor answers meanwhile.
    void Signal(int signal)
    {
        if (m_pid > 0)
            kill(m_pid, signal);
    }

    /// What the driver wrote on standard error.
    std::string Errors() const
    {
        std::ifstream in(m_errors);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    /// The next answer line; the game's own output lines between answers are skipped. A driver
    /// that stays silent for a minute counts as gone.
    std::string Answer()
    {
        for (;;)
        {
            const std::size_t end = m_buffer.find('\n');
            if (end != std::string::npos)
            {
                std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                for (const char* start : {"ready ", "status ", "failed ", "leaving", "unknown "})
                    if (line.compare(0, std::string(start).size(), start) == 0)
                        return line;
                continue;
            }
            pollfd waiting{m_out, POLLIN, 0};
            if (poll(&waiting, 1, 60000) <= 0)
                return "";
            char chunk[4096];
            const ssize_t got = read(m_out, chunk, sizeof chunk);
            if (got <= 0)
                return "";
            m_buffer.append(chunk, static_cast<std::size_t>(got));
        }
    }

    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    std::string m_buffer;
    std::string m_errors;
};

/// The value of `key=` in a status line ("" when absent).
std::string field(const std::string& status, const std::string& key)
{
    const std::size_t at = status.find(" " + key + "=");
    if (at == std::string::npos)
        return "";
    const std::size_t begin = at + key.size() + 2;
    const std::size_t end = status.find(' ', begin);
    return status.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

/// The text of the HUD's match-event line in a status line: everything after " notify=", which
/// ends the line ("" when absent).
std::string notifyText(const std::string& status)
{
    const std::size_t at = status.find(" notify=");
    return at == std::string::npos ? "" : status.substr(at + 8);
}

/// Datagrams no well-behaved peer sends: cut, oversized, unknown, out of sequence, from another
/// game, or posing as a host or a match message from a device that never joined.
std::vector<Bytes> hostileDatagrams()
{
    using commstest::datagram;
    const Bytes otherGameInfo{5, 1, 4, 0, 0, 0, 1};
    Bytes cutPosition{MP_MESSAGE_POSITION, 1, 2};
    Bytes startGame{MP_MESSAGE_START_GAME};
    startGame.resize(static_cast<std::size_t>(MP_MESSAGES_LENGTHS[MP_MESSAGE_START_GAME]), 0x7F);
    Bytes wrongGame;
    commstest::putLE32(wrongGame, 0x12345678u);
    return {
        Bytes(),
        Bytes{1, 2, 3},
        datagram(true, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu),
        datagram(false, 1, 0, 0, {Bytes{0xEE, 0xEE, 0xEE}}),
        datagram(true, 2, 0, 0, {cutPosition}),
        datagram(true, 3, 0, 0, {startGame}),
        wrongGame,
        datagram(false, 4, 0, 0, {commstest::deviceDetails("Impostor", otherGameInfo, 0x0BADF00Du)}),
        datagram(false, 5, 0, 0, {commstest::deviceDetails("Impostor", Bytes{9, 1, 12, 0, 0, 0, 1})}),
        Bytes(3000, 0xFF),
    };
}

std::string makeRoot()
{
    testsupport::TempPattern name{"quillori-lan-"};
    const char* dir = mkdtemp(name);
    return dir ? dir : "";
}

struct Point
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    bool valid = false;
};

/// "x,y,z" (after an optional "index:"), or an invalid point.
Point parsePoint(const std::string& text)
{
    Point p;
    const std::size_t colon = text.find(':');
    const std::string coordinates = colon == std::string::npos ? text : text.substr(colon + 1);
    p.valid = std::sscanf(coordinates.c_str(), "%f,%f,%f", &p.x, &p.y, &p.z) == 3;
    return p;
}

using demorun::Rgb;

/// "r,g,b", or (-1, -1, -1).
Rgb parseRgb(const std::string& text)
{
    Rgb c{-1, -1, -1};
    if (std::sscanf(text.c_str(), "%d,%d,%d", &c.r, &c.g, &c.b) != 3)
        c = Rgb{-1, -1, -1};
    return c;
}

float distance(const Point& a, const Point& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

/// The two processes, stepped a frame each in turn.
struct Match
{
    DriverProcess& host;
    DriverProcess& joiner;
    std::string hostStatus;
    std::string joinStatus;
    std::function<void()> between;

    /// `count` rounds; false when a driver went.
    bool Rounds(int count)
    {
        RunUntil(count, [] { return false; });
        return !hostStatus.empty() && !joinStatus.empty();
    }

    /// Rounds until `done` holds (checked after each), at most `limit`; false when a driver went
    /// or `done` never held.
    bool RunUntil(int limit, const std::function<bool()>& done)
    {
        for (int round = 0; round < limit; ++round)
        {
            hostStatus = host.Command("run 1");
            joinStatus = joiner.Command("run 1");
            if (hostStatus.empty() || joinStatus.empty())
                return false;
            if (between && round % 5 == 0)
                between();
            if (done())
                return true;
        }
        return false;
    }
};

/// In play: in the match with no screen over the HUD but the HUD's own.
bool playing(const std::string& status)
{
    return field(status, "phase") == "match" && field(status, "top") != "IGMWeaponSelectMenu";
}

/// The walker walks with the stick pushed forward for 40 rounds, lets go and both run on
/// until the watcher's view of the walker's avatar has settled. Checks that the walker moved and
/// that the watcher sees its avatar where the walker stands.
void walkAndWatch(Match& match, DriverProcess& walker, bool walkerIsHost, int walkerIndex)
{
    auto walkerStatus = [&]() -> const std::string&
    { return walkerIsHost ? match.hostStatus : match.joinStatus; };
    auto watcherStatus = [&]() -> const std::string&
    { return walkerIsHost ? match.joinStatus : match.hostStatus; };
    const Point before = parsePoint(field(walkerStatus(), "self"));
    ASSERT_TRUE(before.valid) << walkerStatus();
    ASSERT_FALSE(walker.Command("walk 0 -40").empty());
    ASSERT_TRUE(match.Rounds(40)) << "a driver has gone";
    ASSERT_FALSE(walker.Command("stop").empty());
    // The avatar trails the walker by the interpolation delay; it settles within a second.
    Point walked;
    Point seen;
    match.RunUntil(60,
                   [&]
                   {
                       walked = parsePoint(field(walkerStatus(), "self"));
                       seen = parsePoint(field(watcherStatus(), "peer"));
                       return walked.valid && seen.valid && distance(walked, seen) < 5.0f;
                   });
    ASSERT_TRUE(walked.valid) << walkerStatus();
    EXPECT_GT(distance(before, walked), 100.0f) << "the stick moved the player\n" << walkerStatus();
    ASSERT_TRUE(seen.valid) << watcherStatus();
    EXPECT_EQ(field(watcherStatus(), "peer").substr(0, 2), std::to_string(walkerIndex) + ":");
    EXPECT_LT(distance(walked, seen), 5.0f) << "the other side sees the avatar where the player stands\n"
                                            << walkerStatus() << "\n"
                                            << watcherStatus();
}

/// A driver that dies makes writes to its pipe fail instead of ending the test process.
struct SigPipeIgnored
{
    SigPipeIgnored() { previous = signal(SIGPIPE, SIG_IGN); }
    ~SigPipeIgnored() { signal(SIGPIPE, previous); }
    void (*previous)(int);
};

/// Two game processes started at their main menus: the host creates a match, the joiner finds it
/// with the join screen's search and joins, while a third socket sends the host garbage.
class TwoProcessLanMatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = makeRoot();
        ASSERT_FALSE(root.empty());
        {
            RawPeer probe(0, true);
            port = probe.port();
        }
        garbage = hostileDatagrams();
        // Both start at once; the host has created its match from the main menu and the joiner
        // waits on the join screen, whose search runs only in the frames the test asks for.
        ASSERT_TRUE(host.Launch("host", root + "/host.txt", port));
        ASSERT_TRUE(joiner.Launch("join", root + "/join.txt", port));
        const std::string hostReady = host.Ready();
        ASSERT_EQ(hostReady.compare(0, 6, "ready "), 0) << hostReady << "\n" << host.Errors();
        EXPECT_EQ(field(hostReady, "phase"), "match");
        EXPECT_EQ(field(hostReady, "local"), "0");
        sendGarbage();
        const std::string joinReady = joiner.Ready();
        ASSERT_EQ(joinReady.compare(0, 6, "ready "), 0) << joinReady << "\n" << joiner.Errors();
        EXPECT_EQ(field(joinReady, "top"), "JoinGameMenu");

        // The search, the join, loading, clock sync, admission and both loadout screens come
        // first; then each side has the other's avatar in play.
        const bool met =
            match.RunUntil(1500,
                           [&]
                           {
                               hostWaited = hostWaited || field(match.hostStatus, "waiting") == "shown";
                               if (joinGreeting.empty() && field(match.joinStatus, "notice") == "shown")
                                   joinGreeting = notifyText(match.joinStatus);
                               noteCount(field(match.joinStatus, "count"));
                               return playing(match.hostStatus) && playing(match.joinStatus) &&
                                      field(match.hostStatus, "peer") != "-" &&
                                      field(match.joinStatus, "peer") != "-";
                           });
        ASSERT_TRUE(met) << match.hostStatus << "\n" << match.joinStatus << "\n" << joiner.Errors();
        EXPECT_EQ(field(match.joinStatus, "local"), "1");
        EXPECT_EQ(field(match.hostStatus, "peer").substr(0, 2), "1:");
    }

    /// Both end with status 0; the sanitizers report nothing (an error or a leak would also change
    /// the status).
    void TearDown() override
    {
        if (!root.empty() && !HasFatalFailure())
        {
            EXPECT_EQ(host.Exit(), 0);
            EXPECT_EQ(joiner.Exit(), 0);
            for (const std::string& errors : {host.Errors(), joiner.Errors()})
            {
                EXPECT_EQ(errors.find("AddressSanitizer"), std::string::npos) << errors;
                EXPECT_EQ(errors.find("LeakSanitizer"), std::string::npos) << errors;
                EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
            }
        }
        if (!root.empty())
            std::system(("rm -rf '" + root + "'").c_str());
    }

    void sendGarbage()
    {
        for (const Bytes& bytes : garbage)
            hostile.sendTo(port, bytes);
    }

    SigPipeIgnored sigPipeIgnored;
    std::string root;
    unsigned short port = 0;
    /// The host's waiting banner was on screen while it played alone.
    bool hostWaited = false;
    /// The first match-event line the joiner's HUD showed.
    std::string joinGreeting;
    /// The texts the joiner's countdown showed, in order, each once.
    std::vector<std::string> joinCounts;
    void noteCount(const std::string& count)
    {
        if (count != "-" && (joinCounts.empty() || joinCounts.back() != count))
            joinCounts.push_back(count);
    }
    RawPeer hostile;
    std::vector<Bytes> garbage;
    DriverProcess host;
    DriverProcess joiner;
    Match match{host, joiner, "", "", [this] { sendGarbage(); }};
};

// A join screen opened before any host exists: its first search lists nothing, and the list stays
// empty while the screen stays open after a host creates its game; Refresh searches again and lists
// it, and the row the joiner picks shows as selected.
TEST(TwoProcessLanJoin, AJoinScreenOpenedBeforeTheHostListsTheGameOnceItIsCreated)
{
    SigPipeIgnored sigPipeIgnored;
    const std::string root = makeRoot();
    ASSERT_FALSE(root.empty());
    unsigned short port = 0;
    {
        RawPeer probe(0, true);
        port = probe.port();
    }
    DriverProcess host;
    DriverProcess joiner;
    ASSERT_TRUE(joiner.Launch("join", root + "/join.txt", port));
    const std::string joinReady = joiner.Ready();
    ASSERT_EQ(joinReady.compare(0, 6, "ready "), 0) << joinReady << "\n" << joiner.Errors();
    // Six seconds of the joiner's clock: the first search has ended with an empty list.
    const std::string alone = joiner.Command("run 180");
    EXPECT_EQ(field(alone, "top"), "JoinGameMenu") << alone;
    EXPECT_EQ(field(alone, "games"), "0") << alone;
    EXPECT_EQ(field(alone, "row1"), "-") << alone;

    ASSERT_TRUE(host.Launch("host", root + "/host.txt", port));
    const std::string hostReady = host.Ready();
    ASSERT_EQ(hostReady.compare(0, 6, "ready "), 0) << hostReady << "\n" << host.Errors();
    Match match{host, joiner, "", "", nullptr};
    // The list was built once, when the first search ended: the new game is not in it.
    match.RunUntil(300, [] { return false; });
    EXPECT_EQ(field(match.joinStatus, "games"), "0") << match.joinStatus;
    EXPECT_EQ(field(match.joinStatus, "row1"), "-") << match.joinStatus;
    joiner.Command("refresh");
    std::string listed;
    std::string picked;
    match.RunUntil(600,
                   [&]
                   {
                       if (listed.empty() && field(match.joinStatus, "row1") != "-")
                           listed = match.joinStatus;
                       if (picked.empty() && field(match.joinStatus, "selected") != "-")
                           picked = match.joinStatus;
                       return !picked.empty();
                   });
    ASSERT_FALSE(listed.empty()) << match.joinStatus << "\n" << joiner.Errors();
    EXPECT_EQ(field(listed, "top"), "JoinGameMenu") << listed;
    EXPECT_EQ(field(listed, "row1"), "Hosta") << listed;
    EXPECT_EQ(field(picked, "selected"), "1") << picked;
    // On screen: the listed row is drawn in the table's grey, and once picked in the highlight's
    // blue, which the grey does not come near.
    const Rgb grey = parseRgb(field(listed, "row1rgb"));
    const Rgb chosen = parseRgb(field(picked, "row1rgb"));
    const Rgb highlight{testsupport::kJoinSelectionColor.r, testsupport::kJoinSelectionColor.g,
                        testsupport::kJoinSelectionColor.b};
    EXPECT_TRUE(demorun::Near(grey, Rgb{90, 90, 90}, 12)) << listed;
    EXPECT_TRUE(demorun::Near(chosen, highlight, 12)) << picked;
    EXPECT_FALSE(demorun::Near(chosen, grey, 40)) << "the chosen row stands out from the table\n" << picked;

    EXPECT_EQ(host.Exit(), 0);
    EXPECT_EQ(joiner.Exit(), 0);
    for (const std::string& errors : {host.Errors(), joiner.Errors()})
    {
        EXPECT_EQ(errors.find("AddressSanitizer"), std::string::npos) << errors;
        EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
    }
    std::system(("rm -rf '" + root + "'").c_str());
}

// A host that ends without a word (killed) stays in the joiner's list, which is built once per search,
// until Refresh searches again and finds it gone; a join started on such a host before a Refresh fails
// with the network message of a lost connection, whose OK leads to the online login.
TEST(TwoProcessLanJoin, AVanishedHostLeavesTheListAndAJoinToItFailsWithTheNetworkMessage)
{
    SigPipeIgnored sigPipeIgnored;
    const std::string root = makeRoot();
    ASSERT_FALSE(root.empty());
    unsigned short port = 0;
    {
        RawPeer probe(0, true);
        port = probe.port();
    }
    DriverProcess joiner;
    ASSERT_TRUE(joiner.Launch("join", root + "/join.txt", port));
    const std::string joinReady = joiner.Ready();
    ASSERT_EQ(joinReady.compare(0, 6, "ready "), 0) << joinReady << "\n" << joiner.Errors();
    ASSERT_FALSE(joiner.Command("hold").empty());
    // Six seconds of the joiner's clock: the first search has ended with an empty list.
    EXPECT_EQ(field(joiner.Command("run 180"), "games"), "0");

    // The host is listed by a Refresh, then killed.
    auto listHost = [&](DriverProcess& host)
    {
        ASSERT_TRUE(host.Launch("host", root + "/host.txt", port));
        const std::string hostReady = host.Ready();
        ASSERT_EQ(hostReady.compare(0, 6, "ready "), 0) << hostReady << "\n" << host.Errors();
        joiner.Command("refresh");
        Match match{host, joiner, "", "", nullptr};
        ASSERT_TRUE(match.RunUntil(400, [&] { return field(match.joinStatus, "row1") == "Hosta"; }))
            << match.joinStatus;
        host.Kill();
    };
    {
        DriverProcess first;
        ASSERT_NO_FATAL_FAILURE(listHost(first));
        // Five seconds on, the list built by the last search still shows the vanished host.
        std::string status = joiner.Command("run 150");
        EXPECT_EQ(field(status, "row1"), "Hosta") << status;
        joiner.Command("refresh");
        for (int step = 0; step < 40 && field(status, "row1") != "-"; ++step)
            status = joiner.Command("run 10");
        // The Refresh's search finds no host answering.
        status = joiner.Command("run 150");
        EXPECT_EQ(field(status, "row1"), "-") << "the vanished host is still listed\n" << status;
        EXPECT_EQ(field(status, "games"), "0") << status;
        EXPECT_EQ(field(status, "top"), "JoinGameMenu") << status;
    }
    {
        DriverProcess second;
        ASSERT_NO_FATAL_FAILURE(listHost(second));
        ASSERT_FALSE(joiner.Command("join").empty());
        std::string status;
        for (int step = 0; step < 40 && field(status, "top") != "MainMenuConfirm"; ++step)
            status = joiner.Command("run 10");
        ASSERT_EQ(field(status, "top"), "MainMenuConfirm") << status;
        // The demo pack's English string 160.
        EXPECT_EQ(field(status, "message"), "The_connection_could_not_be_made_or_was_lost.") << status;
        ASSERT_FALSE(joiner.Command("ok").empty());
        status = joiner.Command("run 30");
        EXPECT_EQ(field(status, "top"), "OnlineLogin") << status;
        EXPECT_EQ(field(status, "phase"), "menu") << status;
    }
    EXPECT_EQ(joiner.Exit(), 0);
    const std::string errors = joiner.Errors();
    EXPECT_EQ(errors.find("AddressSanitizer"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
    std::system(("rm -rf '" + root + "'").c_str());
}

TEST_F(TwoProcessLanMatch, PlayersStartedFromTheMainMenuMeetSeeEachOtherWalkAndLeaveCleanly)
{
    // The joiner is told that it joined: the demo pack's English string 787.
    EXPECT_EQ(joinGreeting, "You joined the match");
    walkAndWatch(match, host, true, 0);
    walkAndWatch(match, joiner, false, 1);

    // The joiner quits through its in-game menu and is back in the menus; the host is told: the
    // joiner's avatar leaves play, the HUD's match-event line says who left, and the host plays on
    // alone. The line is on screen for 2.5 s only, so the first one shown is kept.
    EXPECT_EQ(field(match.hostStatus, "notice"), "hidden") << "no match event is on screen yet\n"
                                                           << match.hostStatus;
    ASSERT_EQ(joiner.Command("leave"), "leaving");
    std::string notice;
    match.RunUntil(300,
                   [&]
                   {
                       if (notice.empty() && field(match.hostStatus, "notice") == "shown")
                           notice = notifyText(match.hostStatus);
                       return field(match.joinStatus, "phase") == "menu" &&
                              field(match.hostStatus, "peer") == "-" && !notice.empty();
                   });
    EXPECT_EQ(field(match.joinStatus, "phase"), "menu") << match.joinStatus;
    EXPECT_EQ(field(match.hostStatus, "peer"), "-") << match.hostStatus;
    EXPECT_EQ(field(match.hostStatus, "phase"), "match") << match.hostStatus;
    // The demo pack's English strings 1157 ("Player") and 788 ("left the match") around the
    // nickname the joiner typed.
    EXPECT_EQ(notice, "Player Guesta left the match") << match.hostStatus;
}

/// The last 6000 characters of a log.
std::string tail(const std::string& log)
{
    return log.size() > 6000 ? log.substr(log.size() - 6000) : log;
}

/// `shooter` shoots the other player dead: its driver walks into the doorway between the two rooms while the
/// victim's walks into the middle of the room it stands in, in the shooter's view; then the shooter aims and
/// fires until both sides count the death `deaths` of player `victimIndex`. The killer line the victim's HUD
/// shows on the way is kept in `killerLine`.
void shootDead(Match& match, DriverProcess& shooter, bool shooterIsHost, int victimIndex, int deaths,
               std::string& killerLine)
{
    DriverProcess& victim = shooterIsHost ? match.joiner : match.host;
    auto victimStatus = [&]() -> const std::string&
    { return shooterIsHost ? match.joinStatus : match.hostStatus; };
    auto shooterStatus = [&]() -> const std::string&
    { return shooterIsHost ? match.hostStatus : match.joinStatus; };
    const std::string dead = std::to_string(victimIndex) + ":";
    auto deathsSeen = [&](const std::string& status)
    {
        const std::string score = field(status, "score");
        const std::size_t at = score.find(dead);
        return at == std::string::npos ? -1 : std::atoi(score.c_str() + score.find('/', at) + 1);
    };
    // The doorway at x = 1000 joins room A (x below 1000) and the yard; 300 into either room the
    // victim stands in the open in front of it.
    const Point start = parsePoint(field(victimStatus(), "self"));
    ASSERT_TRUE(start.valid) << victimStatus();
    const std::string victimGoal = start.x < 1000.0f ? "goto 700 500" : "goto 1300 500";
    ASSERT_FALSE(shooter.Command("goto 1000 500").empty());
    ASSERT_FALSE(victim.Command(victimGoal).empty());
    ASSERT_TRUE(match.RunUntil(1200,
                               [&] {
                                   return field(shooterStatus(), "goal") == "reached" &&
                                          field(victimStatus(), "goal") == "reached";
                               }))
        << shooterStatus() << "\n"
        << victimStatus();
    ASSERT_FALSE(shooter.Command("shoot on").empty());
    const bool killed = match.RunUntil(1200,
                                       [&]
                                       {
                                           if (killerLine.empty() && field(victimStatus(), "killer") != "-")
                                               killerLine = field(victimStatus(), "killer");
                                           return deathsSeen(match.hostStatus) == deaths &&
                                                  deathsSeen(match.joinStatus) == deaths &&
                                                  !killerLine.empty();
                                       });
    ASSERT_FALSE(shooter.Command("shoot off").empty());
    ASSERT_TRUE(killed) << match.hostStatus << "\n"
                        << match.joinStatus << "\nshooter's log (end):\n"
                        << tail(shooter.Errors()) << "\nvictim's log (end):\n"
                        << tail(victim.Errors());
}

/// The first dropped object in a status line's drops field: its id and where it lies.
struct Drop
{
    std::string id;
    Point at;
};

Drop firstDrop(const std::string& status)
{
    Drop drop;
    const std::string drops = field(status, "drops");
    const std::size_t sign = drops.find('@');
    if (drops == "-" || drops.empty() || sign == std::string::npos)
        return drop;
    drop.id = drops.substr(0, sign);
    drop.at.valid = std::sscanf(drops.c_str() + sign + 1, "%f,%f", &drop.at.x, &drop.at.y) == 2;
    return drop;
}

bool listsDrop(const std::string& status, const std::string& id)
{
    const std::string drops = ";" + field(status, "drops") + ";";
    return drops.find(";" + id + "@") != std::string::npos;
}

/// Each respawn of a match picks a spawn point at least 700 from every enemy whenever the map has one
/// (the enemy distances tried in turn are 2500, 1500, 700 and 300); on the demo map every place a
/// player can stand has spawn points that far away. Checks it for the player who has just come back.
void expectRespawnApart(const std::string& respawned, const std::string& other)
{
    const Point back = parsePoint(field(respawned, "self"));
    const Point enemy = parsePoint(field(other, "self"));
    ASSERT_TRUE(back.valid && enemy.valid) << respawned << "\n" << other;
    const float dx = back.x - enemy.x;
    const float dy = back.y - enemy.y;
    EXPECT_GE(std::sqrt(dx * dx + dy * dy), 700.0f) << "the respawn is apart from the enemy\n"
                                                    << respawned << "\n"
                                                    << other;
}

/// Lines of a normal match that must not appear in either side's log.
void expectQuietLog(const std::string& errors)
{
    for (const char* line :
         {"GetNextRender Extrapolation needed", "GetNextRender Disconnect needed",
          "library object has no weapon", "makes no weapon", "no playerDetails for device"})
        EXPECT_EQ(errors.find(line), std::string::npos) << line << "\n" << errors;
}

/// `player` walks to (x, y) by way of the doorway between the rooms (x = 1000, y 400 to 600), so that
/// no wall stands on its way whichever room it starts in.
void walkThroughTheDoorway(Match& match, DriverProcess& player, bool isHost, const char* to)
{
    auto status = [&]() -> const std::string& { return isHost ? match.hostStatus : match.joinStatus; };
    for (const char* goal : {"goto 1000 500", to})
    {
        ASSERT_FALSE(player.Command(goal).empty());
        ASSERT_TRUE(match.RunUntil(1200, [&] { return field(status(), "goal") == "reached"; }))
            << goal << "\n"
            << status();
    }
}

// The name over the player the host aims at shows while the joiner stands in sight through the
// doorway, and goes once the joiner has walked behind the wall between the rooms, although the
// host's view follows him there.
TEST_F(TwoProcessLanMatch, TheNameOverAPlayerShowsInSightAndGoesWhenAWallComesBetween)
{
    walkThroughTheDoorway(match, host, true, "goto 700 500");
    walkThroughTheDoorway(match, joiner, false, "goto 1300 500");
    ASSERT_FALSE(host.Command("aim on").empty());
    // Shown, it stands centred over him: once the view has settled on him (the same screen x above
    // his head three rounds running), the columns his name is drawn in lie evenly about that x.
    std::string lastOver;
    int steady = 0;
    EXPECT_TRUE(match.RunUntil(300,
                               [&]
                               {
                                   const std::string over = field(match.hostStatus, "labelx");
                                   const bool drawn = field(match.hostStatus, "label") == "shown" &&
                                                      field(match.hostStatus, "labelink") != "-" &&
                                                      over != "-";
                                   steady = drawn && over == lastOver ? steady + 1 : 0;
                                   lastOver = over;
                                   return steady >= 3;
                               }))
        << match.hostStatus << "\n"
        << match.joinStatus;
    int left = 0;
    int right = 0;
    const int over = std::atoi(field(match.hostStatus, "labelx").c_str());
    ASSERT_EQ(std::sscanf(field(match.hostStatus, "labelink").c_str(), "%d..%d", &left, &right), 2)
        << match.hostStatus;
    // A name of six letters, two pixels to a font pixel, drawn whole.
    EXPECT_GT(right - left, 40) << match.hostStatus;
    EXPECT_LE(std::abs((left + right) / 2 - over), 6) << "the name is centred over the player\n"
                                                      << match.hostStatus;

    // Into room B's far corner: the line from the host to him meets the wall between the rooms
    // (x = 1000) well beyond the doorway's end at y = 600.
    ASSERT_FALSE(joiner.Command("goto 1250 950").empty());
    ASSERT_TRUE(match.RunUntil(1200, [&] { return field(match.joinStatus, "goal") == "reached"; }))
        << match.joinStatus;
    const Point from = parsePoint(field(match.hostStatus, "self"));
    const Point to = parsePoint(field(match.joinStatus, "self"));
    ASSERT_TRUE(from.valid && to.valid && to.x > 1000.0f && from.x < 1000.0f) << match.hostStatus;
    EXPECT_GT(from.y + (to.y - from.y) * (1000.0f - from.x) / (to.x - from.x), 650.0f) << match.joinStatus;
    // The label outlives the last sighting by 1.5 s (45 frames): 90 frames later it is gone.
    match.RunUntil(90, [] { return false; });
    EXPECT_EQ(field(match.hostStatus, "label"), "hidden") << match.hostStatus << "\n" << match.joinStatus;
    ASSERT_FALSE(host.Command("aim off").empty());
}

// A joiner whose host falls silent (its process stopped, as a frozen device) is warned by the HUD's
// dark red "Connection problem" plate once its connectivity watch judges the link bad; when the host
// runs again the warning goes and both play on.
TEST_F(TwoProcessLanMatch, AJoinerIsWarnedWhileTheHostIsSilentAndTheWarningGoesWhenItIsBack)
{
    ASSERT_TRUE(match.Rounds(150)) << "a driver has gone";
    EXPECT_EQ(field(match.joinStatus, "warning"), "hidden") << match.joinStatus;

    // The joiner runs alone. Every 72nd frame its watch looks at the last window of more than 2 s:
    // when in more of its frames than the frames per second (30) the host's avatar had no position
    // to draw, the link is bad and the warning shows. The first check after the host stopped may
    // see only part of a silent window, the next sees a whole one: 144 frames (and the frame that
    // reads the plate back) suffice; 300 bound the wait.
    host.Signal(SIGSTOP);
    std::string warned;
    std::string status;
    int alone = 0;
    while (alone < 300 && warned.empty())
    {
        status = joiner.Command("run 6");
        alone += 6;
        if (status.empty())
            break;
        if (field(status, "warning") == "shown" && field(status, "warnrgb") != "-")
            warned = status;
    }
    host.Signal(SIGCONT);
    ASSERT_FALSE(warned.empty()) << "no warning after " << alone << " frames alone\n"
                                 << status << "\n"
                                 << tail(joiner.Errors());
    EXPECT_TRUE(playing(warned)) << warned;
    // A dark red plate (the scene shows a little through it) with light words on it.
    const Rgb plate = parseRgb(field(warned, "warnrgb"));
    EXPECT_GE(plate.r, 70) << warned;
    EXPECT_GT(plate.r, 3 * plate.g) << "the plate is red\n" << warned;
    EXPECT_GT(plate.r, 3 * plate.b) << "the plate is red\n" << warned;
    int light = 0;
    int all = 0;
    ASSERT_EQ(std::sscanf(field(warned, "warnink").c_str(), "%d/%d", &light, &all), 2) << warned;
    EXPECT_GT(light, 100) << "the plate says what is wrong\n" << warned;
    EXPECT_LT(light * 4, all) << "words on a plate, not a light box\n" << warned;

    // Each process's clock moves only in the frames it runs: the host first runs the frames the
    // joiner ran alone, so that both count the same match time again; then both run in turn. The
    // host's positions come again, the next whole window is good and the warning goes, long before
    // the eight checks after which a joiner leaves a bad link.
    ASSERT_FALSE(host.Command("run " + std::to_string(alone)).empty());
    EXPECT_TRUE(match.RunUntil(400, [&] { return field(match.joinStatus, "warning") == "hidden"; }))
        << match.joinStatus;
    match.Rounds(100);
    EXPECT_EQ(field(match.joinStatus, "warning"), "hidden") << match.joinStatus;
    EXPECT_TRUE(playing(match.joinStatus)) << match.joinStatus;
    EXPECT_EQ(field(match.joinStatus, "peer").substr(0, 2), "0:") << match.joinStatus;
    EXPECT_EQ(field(match.hostStatus, "peer").substr(0, 2), "1:") << "the host kept the joiner\n"
                                                                  << match.hostStatus;
}

TEST_F(TwoProcessLanMatch, PlayersShootEachOtherDeadBothScoreAndTheHostLeaves)
{
    // The first spawn's loadout: the default primary (the demo set's 30-round rifle, the highest
    // weapon type of the two, is held) with one clip loaded and three more carried (four clips).
    EXPECT_EQ(field(match.joinStatus, "ammo"), "30/90") << match.joinStatus;

    // The host played alone under the waiting banner; with the joiner in, the countdown closes it,
    // and neither side has it over the view.
    EXPECT_TRUE(hostWaited);
    EXPECT_TRUE(match.RunUntil(400,
                               [&]
                               {
                                   noteCount(field(match.joinStatus, "count"));
                                   return field(match.hostStatus, "waiting") == "hidden" &&
                                          field(match.joinStatus, "waiting") == "hidden" &&
                                          field(match.joinStatus, "count") == "-" && !joinCounts.empty();
                               }))
        << match.hostStatus << "\n"
        << match.joinStatus;
    // The countdown counts 3, 2, 1 and ends on the demo pack's start word (string 168), never on an
    // empty box.
    EXPECT_EQ(joinCounts, (std::vector<std::string>{"3", "2", "1", "Go!"}));

    // The host shoots the joiner dead: both sides count it, and the joiner's HUD names his killer
    // (the demo pack's strings 791 to 794 around the host's nickname and level).
    std::string killer;
    ASSERT_NO_FATAL_FAILURE(shootDead(match, host, true, 1, 1, killer));
    EXPECT_EQ(killer, "Killed_by_Hosta_(level_1)_Respawning...");
    EXPECT_EQ(field(match.hostStatus, "score"), "0:1/0,1:0/1");
    EXPECT_EQ(field(match.joinStatus, "score"), "0:1/0,1:0/1");

    // The kill feed names killer and victim on both sides for 2.5 s, then its names go with its bar.
    bool feedShown = false;
    EXPECT_TRUE(match.RunUntil(150,
                               [&]
                               {
                                   feedShown = feedShown || field(match.hostStatus, "feed") == "shown";
                                   return field(match.hostStatus, "feed") == "hidden" &&
                                          field(match.joinStatus, "feed") == "hidden";
                               }))
        << "the kill feed's names stay on screen\n"
        << match.hostStatus << "\n"
        << match.joinStatus;
    EXPECT_TRUE(feedShown) << match.hostStatus;

    // The joiner comes back into play, away from the host.
    ASSERT_TRUE(match.RunUntil(600,
                               [&] {
                                   return playing(match.joinStatus) && field(match.joinStatus, "hp") != "0" &&
                                          playing(match.hostStatus);
                               }))
        << match.joinStatus;
    expectRespawnApart(match.joinStatus, match.hostStatus);
    // A respawn gives two clips: one loaded, one carried.
    EXPECT_EQ(field(match.joinStatus, "ammo"), "30/30") << match.joinStatus;

    // Back in play, the joiner shoots the host dead.
    killer.clear();
    ASSERT_NO_FATAL_FAILURE(shootDead(match, joiner, false, 0, 1, killer));
    EXPECT_EQ(killer, "Killed_by_Guesta_(level_1)_Respawning...");
    EXPECT_EQ(field(match.hostStatus, "score"), "0:1/1,1:1/1");
    EXPECT_EQ(field(match.joinStatus, "score"), "0:1/1,1:1/1");

    // The host's weapon fell where he died, for both players; the host comes back away from the
    // joiner with the respawn's loadout.
    Drop drop;
    ASSERT_TRUE(match.RunUntil(600,
                               [&]
                               {
                                   drop = firstDrop(match.hostStatus);
                                   return drop.at.valid && listsDrop(match.joinStatus, drop.id) &&
                                          playing(match.hostStatus) && field(match.hostStatus, "hp") != "0";
                               }))
        << match.hostStatus << "\n"
        << match.joinStatus;
    expectRespawnApart(match.hostStatus, match.joinStatus);
    EXPECT_EQ(field(match.hostStatus, "ammo"), "30/30") << match.hostStatus;

    // The joiner walks onto it and picks it up: it goes on both sides.
    char walkTo[64];
    std::snprintf(walkTo, sizeof walkTo, "goto %.0f %.0f", drop.at.x, drop.at.y);
    ASSERT_FALSE(joiner.Command(walkTo).empty());
    EXPECT_TRUE(match.RunUntil(
        900, [&] { return !listsDrop(match.hostStatus, drop.id) && !listsDrop(match.joinStatus, drop.id); }))
        << "the object picked up by the joiner leaves play on both sides\n"
        << match.hostStatus << "\n"
        << match.joinStatus;
    ASSERT_FALSE(joiner.Command("stop").empty());

    // The host leaves through its in-game menu; the joiner is told once that the connection is
    // gone, and its OK takes it to the main menu.
    ASSERT_EQ(host.Command("leave"), "leaving");
    ASSERT_TRUE(
        match.RunUntil(900, [&] { return field(match.joinStatus, "top") == "ConfrimForActionMenuState"; }))
        << match.joinStatus;
    EXPECT_EQ(field(match.hostStatus, "phase"), "menu") << match.hostStatus;
    match.Rounds(30);
    EXPECT_EQ(field(match.joinStatus, "top"), "ConfrimForActionMenuState") << match.joinStatus;
    ASSERT_FALSE(joiner.Command("ok").empty());
    EXPECT_TRUE(match.RunUntil(300, [&] { return field(match.joinStatus, "phase") == "menu"; }))
        << match.joinStatus;
    const std::string errors = joiner.Errors();
    std::size_t lines = 0;
    for (std::size_t at = errors.find("not longer connected"); at != std::string::npos;
         at = errors.find("not longer connected", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << "the joiner leaves the lost match once";
    expectQuietLog(host.Errors());
    expectQuietLog(errors);
}

} // namespace

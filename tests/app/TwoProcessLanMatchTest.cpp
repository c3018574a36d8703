// Two game processes play one local Wi-Fi match on loopback: the headless match driver hosts in
// one and joins through the join screen's search in the other, while a third socket sends the
// host and the joining device malformed and spoofed datagrams. The test steps the two processes in
// turn, a frame at a time, so the run is bounded by frame counts alone.

#include "game/mp/Comms.h"
#include "game/mp/MpMessageTypes.h"
#include "tests/game/mp/CommsTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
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

    /// Starts the driver in `role` on its own folders below `root`; the first line it prints is the
    /// answer ("ready ..." or "failed ...").
    std::string Start(const std::string& role, const std::string& root, unsigned short port)
    {
        m_errors = root + "/stderr.txt";
        const std::string data = root + "/app";
        const std::string save = root + "/data";
        if (std::system(("mkdir -p '" + data + "' '" + save + "'").c_str()) != 0)
            return "";
        int toChild[2];
        int fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0)
            return "";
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
            execl(MP_MATCH_DRIVER_EXE, MP_MATCH_DRIVER_EXE, "--role", role.c_str(), "--data", data.c_str(),
                  "--save", save.c_str(), "--port", portText.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        m_in = toChild[1];
        m_out = fromChild[0];
        return Answer();
    }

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
    char name[] = "/tmp/quillori-lan-XXXXXX";
    const char* dir = mkdtemp(name);
    return dir ? dir : "";
}

TEST(TwoProcessLanMatch, HostAndJoinerMeetExchangePositionsAndLeaveCleanlyUnderHostileDatagrams)
{
    // A driver that dies makes writes to its pipe fail instead of ending the test process.
    struct SigPipeIgnored
    {
        SigPipeIgnored() { previous = signal(SIGPIPE, SIG_IGN); }
        ~SigPipeIgnored() { signal(SIGPIPE, previous); }
        void (*previous)(int);
    } sigPipeIgnored;
    const std::string root = makeRoot();
    ASSERT_FALSE(root.empty());
    unsigned short port = 0;
    {
        RawPeer probe(0, true);
        port = probe.port();
    }
    RawPeer hostile;
    const std::vector<Bytes> garbage = hostileDatagrams();
    unsigned short joinerPort = 0;
    auto sendGarbage = [&]()
    {
        for (const Bytes& bytes : garbage)
        {
            hostile.sendTo(port, bytes);
            if (joinerPort != 0)
                hostile.sendTo(joinerPort, bytes);
        }
    };

    // The host creates its match through the screens before the joiner starts.
    DriverProcess host;
    const std::string hostReady = host.Start("host", root + "/host", port);
    ASSERT_EQ(hostReady.compare(0, 6, "ready "), 0) << hostReady << "\n" << host.Errors();
    EXPECT_EQ(field(hostReady, "phase"), "match");
    EXPECT_EQ(field(hostReady, "local"), "0");
    sendGarbage();

    DriverProcess joiner;
    const std::string joinReady = joiner.Start("join", root + "/join", port);
    ASSERT_EQ(joinReady.compare(0, 6, "ready "), 0) << joinReady << "\n" << joiner.Errors();
    EXPECT_EQ(field(joinReady, "top"), "JoinGameMenu");

    // A frame each in turn, garbage between rounds, until each side has received the other's
    // position: the join screen's search, the join, loading, clock sync and admission come first.
    std::string hostStatus;
    std::string joinStatus;
    bool met = false;
    for (int round = 0; round < 1500 && !met; ++round)
    {
        hostStatus = host.Command("run 1");
        joinStatus = joiner.Command("run 1");
        ASSERT_FALSE(hostStatus.empty()) << "the host has gone\n" << host.Errors();
        ASSERT_FALSE(joinStatus.empty()) << "the joiner has gone\n" << joiner.Errors();
        if (joinerPort == 0)
            joinerPort = static_cast<unsigned short>(std::atoi(field(hostStatus, "peerport").c_str()));
        if (round % 5 == 0)
            sendGarbage();
        met = field(hostStatus, "phase") == "match" && field(joinStatus, "phase") == "match" &&
              field(hostStatus, "peer") == field(joinStatus, "local") + ":" + field(joinStatus, "self") &&
              field(joinStatus, "peer") == field(hostStatus, "local") + ":" + field(hostStatus, "self");
    }
    ASSERT_TRUE(met) << hostStatus << "\n" << joinStatus;
    EXPECT_NE(joinerPort, 0) << "the host reports its connected device";
    EXPECT_EQ(field(joinStatus, "local"), "1");
    EXPECT_EQ(field(hostStatus, "self"), "120.00,0.00,240.00");
    EXPECT_EQ(field(joinStatus, "self"), "-160.00,0.00,80.00");

    // The joiner quits through its in-game menu and is back on the join screen; the host plays
    // on alone, then quits too and is back on the create screen.
    ASSERT_EQ(joiner.Command("leave"), "leaving");
    for (int round = 0; round < 300 && field(joinStatus, "top") != "JoinGameMenu"; ++round)
    {
        hostStatus = host.Command("run 1");
        joinStatus = joiner.Command("run 1");
        if (round % 5 == 0)
            sendGarbage();
    }
    EXPECT_EQ(field(joinStatus, "phase"), "menu") << joinStatus;
    EXPECT_EQ(field(joinStatus, "top"), "JoinGameMenu") << joinStatus;
    EXPECT_EQ(field(hostStatus, "phase"), "match") << hostStatus;

    ASSERT_EQ(host.Command("leave"), "leaving");
    for (int round = 0; round < 300 && field(hostStatus, "top") != "CreateGameMenu"; ++round)
        hostStatus = host.Command("run 1");
    EXPECT_EQ(field(hostStatus, "phase"), "menu") << hostStatus;
    EXPECT_EQ(field(hostStatus, "top"), "CreateGameMenu") << hostStatus;

    // Both end with status 0; the sanitizers report nothing (an error or a leak would also change
    // the status).
    EXPECT_EQ(host.Exit(), 0);
    EXPECT_EQ(joiner.Exit(), 0);
    for (const std::string& errors : {host.Errors(), joiner.Errors()})
    {
        EXPECT_EQ(errors.find("AddressSanitizer"), std::string::npos) << errors;
        EXPECT_EQ(errors.find("LeakSanitizer"), std::string::npos) << errors;
        EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
    }
    std::system(("rm -rf '" + root + "'").c_str());
}

} // namespace

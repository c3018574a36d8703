#pragma once

// The online screens on the builder's main-menu movie with the real multiplayer screens and a real
// online manager: its web requests go to a scripted web service on 127.0.0.1 and its lobby client
// to a scripted lobby server, both on ports of their own and polled between frames. The device
// keyboard, the saved progress and the go-online request of the shell are scripted.

#include "tests/game/ui/mainmenu/MainMenuFixture.h"
#include "tests/game/ui/mp/ScriptedKeyboard.h"

#include "extern/Zentra/src/Online/Common/ZentraSereverConfig.h"
#include "game/mp/CLobbySkin.h"
#include "game/mp/CQVLive.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpShellServices.h"
#include "game/mp/ZentraLeaderBoard.h"
#include "game/mp/ZentraManager.h"
#include "game/mp/screens/MpMenuStates.h"
#include "game/objects/IShopServices.h"
#include "game/ui/mainmenu/MainMenuConfirm.h"

#include "tests/extern/Zentra/src/Online/Common/ServiceTestSupport.h"
#include "tests/extern/Zentra/src/Online/Multiplayer/LobbyTestSupport.h"

#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "tests/support/services/CNullShopServices.h"

namespace online_test
{

using mainmenu_test::calls;
using mpscreens_test::RecordingField;
using mpscreens_test::ScriptedKeyboard;
using Names = std::vector<std::string>;

/// The web service: each request is answered with the reply set for its service and function
/// (the record's first two fields, "f|15" or "g|112"); a request without one is never answered
/// and keeps its connection, as a silent server does.
class ScriptedWebService
{
public:
    std::string HostPort() const { return m_server.HostPort(); }
    std::string Url(const std::string& path) const { return m_server.Url(path); }

    /// Answers requests of `function` with `body` from now on.
    void Reply(const std::string& function, const std::string& body) { m_replies[function] = body; }
    /// Leaves requests of `function` unanswered from now on.
    void Silence(const std::string& function) { m_replies.erase(function); }

    /// One poll: reads the request, answers it (a request left unanswered once its reply is
    /// set), and takes the next connection once the answer is out.
    void Pump()
    {
        if (m_answered && !m_silent && m_server.AllSent())
        {
            m_server.ExpectNewConnection({}, LoopbackServer::KeepOpen);
            m_answered = false;
        }
        m_server.Pump();
        if (m_answered && m_silent)
            Answer(m_requests.back());
        if (m_answered || !m_server.RequestComplete())
            return;
        m_requests.push_back(DecodedRecord(m_server.Received()));
        m_answered = true;
        Answer(m_requests.back());
    }

    /// The decoded records that reached the service, in order.
    const Names& Requests() const { return m_requests; }
    /// Those of one function.
    Names RequestsOf(const std::string& function) const
    {
        Names out;
        for (const std::string& record : m_requests)
            if (Function(record) == function)
                out.push_back(record);
        return out;
    }

private:
    void Answer(const std::string& record)
    {
        auto reply = m_replies.find(Function(record));
        m_silent = reply == m_replies.end();
        if (m_silent)
            return;
        m_server.Script({HttpReply(reply->second)}, LoopbackServer::CloseConnection);
        m_server.Pump();
    }

    static std::string Function(const std::string& record)
    {
        const std::size_t first = record.find('|');
        const std::size_t second = first == std::string::npos ? first : record.find('|', first + 1);
        return second == std::string::npos ? record : record.substr(0, second);
    }

    LoopbackServer m_server;
    std::map<std::string, std::string> m_replies;
    Names m_requests;
    bool m_answered = false;
    bool m_silent = false;
};

/// The lobby server: every packet the client sends is kept and answered with the next scripted
/// message, in order; with none left it is not answered.
class ScriptedLobby
{
public:
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_server.Port()); }

    /// Queues the answer to a later packet: a message of `type` with `fields`.
    void Answer(int type, const Bytes& fields = Bytes()) { m_answers.push_back(Message(type, fields)); }
    /// Answers to the connection's handshake and to a lobby login as `name`.
    void AnswerLogin(const std::string& name)
    {
        Answer(2);
        Answer(6, Concat(Concat(Int32(0), Text(name)), Text("info")));
    }

    void Pump()
    {
        m_server.Pump();
        Bytes body;
        while (m_server.NextPacket(body))
        {
            m_packets.push_back(body);
            if (m_answers.empty())
                continue;
            m_server.Send(Frame(m_answers.front()));
            m_answers.pop_front();
        }
    }

    /// The packets the client sent, in order.
    const std::vector<Bytes>& Packets() const { return m_packets; }
    int Accepted() const { return m_server.Accepted(); }

    /// A text field of the lobby's messages: its 16-bit big-endian length, then the bytes.
    static Bytes Text(const std::string& text)
    {
        Bytes bytes = {static_cast<unsigned char>(text.size() >> 8), static_cast<unsigned char>(text.size())};
        bytes.insert(bytes.end(), text.begin(), text.end());
        return bytes;
    }

private:
    LobbyTestServer m_server;
    std::deque<Bytes> m_answers;
    std::vector<Bytes> m_packets;
};

/// The saved progress as the sign-in reconciles it: whether the reconciliation changes anything
/// (and so uploads it) is set by the test.
class ProgressShop : public CNullShopServices
{
public:
    bool SyncProgressValues(const char* tag, int (&/*values*/)[17]) override
    {
        syncedTags.push_back(tag ? tag : "(null)");
        return progressChanged;
    }

    bool progressChanged = false;
    Names syncedTags;
};

/// The go-online request of the shell.
inline int& goOnlineRequest()
{
    static int s_request = 0;
    return s_request;
}

// Screen pixels inside the buttons of the builder movie.
const int kOnline[2] = {512, 165};
const int kUserNameField[2] = {500, 145};
const int kPasswordField[2] = {500, 225};
const int kRememberMe[2] = {400, 305};
const int kLogin[2] = {675, 305};
const int kForgotPassword[2] = {400, 385};
const int kRegister[2] = {700, 385};
const int kBack[2] = {80, 560};
const int kOk[2] = {512, 460};
const int kLeaderBoard[2] = {825, 125};
const int kFreeForAll[2] = {825, 195};
const int kTeamMatch[2] = {825, 265};
const int kCustomGame[2] = {825, 335};
const int kFriends[2] = {825, 405};
const int kBoardSwitch[2] = {900, 550};

/// The configuration the service gives: its web script at the scripted service.
inline std::string ConfigReply(const ScriptedWebService& web)
{
    return "f|1|r|s|ZentraURL|" + web.Url("/ws.php") + "|type|1|ZTPHPVerNo|3|min|1.0.0|latest|1.0.9";
}

class OnlineFixture : public mainmenu_test::MainMenuFixture
{
protected:
    void SetUp() override
    {
        // The login form makes its fields with the screens.
        IMpKeyboard::Set(&m_keyboard);
        m_previousShop = IShopServices::Get();
        IShopServices::Set(&m_shop);
        MainMenuFixture::SetUp();

        goOnlineRequest() = 0;
        SUiShellServices ui = UI_GetShellServices();
        ui.setOnlineMode = [](int mode) { goOnlineRequest() = mode; };
        ui.getOnlineMode = []() { return goOnlineRequest(); };
        ui.isWLanEnabled = []() { return true; };
        UI_InstallShellServices(ui);
        SMpShellServices mp;
        mp.getVersion = [](char* out, bool) { std::snprintf(out, 6, "1.0.4"); };
        MP_InstallShellServices(mp);

        // Early in the run: the signed-in account's keep-alive is not due during a test.
        LobbyClock::Now() = 1000;
        ZT_API_SET_TIME_SOURCE(&LobbyClock::Read);
        ZentraSereverConfig::ClearUrlMap();
        ZentraSereverConfig::SetPxi(0);
        ZentraSereverConfig::ResetLoadConfigForTest();
        ZentraSereverConfig::SetConfigServer(m_web.HostPort().c_str());
        std::ofstream("oconf.bar", std::ios::binary | std::ios::trunc) << "PXI: 777\n";

        m_mp = std::make_unique<MpManager>();
    }
    void RegisterScreens() override { MP_RegisterMenuStates(); }

    void TearDown() override
    {
        CloseAll();
        m_online.reset();
        m_mp.reset();
        MainMenuFixture::TearDown();
        MP_InstallShellServices(SMpShellServices());
        ZentraSereverConfig::SetConfigServer(nullptr);
        ZentraSereverConfig::ResetLoadConfigForTest();
        ZentraSereverConfig::ClearUrlMap();
        ZentraSereverConfig::SetPxi(0);
        ZT_API_SET_TIME_SOURCE(nullptr);
        IShopServices::Set(m_previousShop);
        IMpKeyboard::Set(nullptr);
    }

    /// Makes the online manager, whose configuration request goes out at once. With `configured`
    /// the service answers it; otherwise it stays pending.
    void StartOnline(bool configured)
    {
        if (configured)
            m_web.Reply("f|1", ConfigReply(m_web));
        m_online = std::make_unique<ZentraManager>();
        // Configured, and the social-service client made with the profile loaded.
        if (configured)
        {
            ASSERT_TRUE(
                RunUntil([this] { return m_online->m_serverConfig == nullptr && m_online->m_live; }, 50));
        }
    }

    /// The sign-in replies of a player "player" with user id "UID42", the lobby at the scripted
    /// lobby server, no friends, own ranking position 12 with experience `experience`, 3 matches,
    /// 1 kill and 2 deaths, and an avatar. With `answerLobby` the lobby server answers the
    /// handshake and the lobby login of the next connection.
    void ScriptSignIn(int experience = 40, bool answerLobby = true)
    {
        m_web.Reply("f|15", "f|15|r|s|u|UID42|t|5|un|31337|");
        m_web.Reply("f|97", "f|97|r|s|");
        m_web.Reply("f|107", "f|107|r|s|" + m_lobby.Address());
        m_web.Reply("f|61", "f|61|r|s|x|0|");
        m_web.Reply("g|112", OwnRanking(12, experience, 3, 1, 2));
        m_web.Reply("g|101", "g|101|r|s|");
        // The avatar is asked for by the player's name: the reply names that user first.
        m_web.Reply("f|70", "f|70|r|s|n|player|d|AVKEY|t|2024");
        m_web.Reply("f|101", "f|101|r|s|xQUJD");
        if (answerLobby)
            m_lobby.AnswerLogin("player");
    }

    /// Signs "player" in from the logging-in screen (as the login form hands over) and waits for
    /// the online hub.
    void SignIn(int experience = 40)
    {
        StartOnline(true);
        ScriptSignIn(experience);
        std::snprintf(m_online->m_userName, ZentraManager::kCredentialSize, "player");
        std::snprintf(m_online->m_password, ZentraManager::kCredentialSize, "secret");
        manager->PushMenu("MainMenu");
        manager->PushMenu("OnlineLoggingInScrn");
        ASSERT_TRUE(RunUntil([this] { return Top() == "OnlineGameMenu"; }));
        Frames(10);
        calls().clear();
    }

    /// One frame, with the servers and the online manager polled before it.
    void Step()
    {
        for (int i = 0; i < 20; ++i)
        {
            m_web.Pump();
            m_lobby.Pump();
            if (m_online)
                m_online->Update();
        }
        Frame();
    }
    /// Steps until `done` holds, at most `frames` frames; whether it holds.
    bool RunUntil(const std::function<bool()>& done, int frames = 400)
    {
        for (int i = 0; i < frames && !done(); ++i)
            Step();
        return done();
    }
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            Step();
    }
    /// A tap, then `after` steps (button animations end).
    void TapAt(const int* point, int after = 10)
    {
        Press(point[0], point[1]);
        Release(point[0], point[1]);
        Step();
        Steps(after);
    }
    /// The device's back key.
    void BackKey(int after = 10)
    {
        manager->GetEvManager()->AddEvent(442, 2);
        Steps(after);
    }

    std::string Top() const
    {
        const Names screens = Screens();
        return screens.empty() ? std::string() : screens.back();
    }
    /// The kind of the confirmation dialog on top; 0 when none is.
    int ConfirmKind()
    {
        Menus::MainMenuConfirm* dialog = manager->ConfirmForActionMainMenu();
        return dialog ? dialog->GetConfirmActionType() : 0;
    }
    /// Closes every screen, one at a time, so that each runs its `LostFocus`.
    void CloseAll()
    {
        for (int i = 0; i < 12 && !Screens().empty(); ++i)
        {
            manager->PopMenu(false);
            Frame();
        }
    }
    ZentraLeaderBoard* Board() const { return m_online ? m_online->GetLeaderBoard() : nullptr; }
    /// The own ranking's reply: position, experience, matches, kills and deaths, the rest 0.
    static std::string OwnRanking(int position, int experience, int matches, int kills, int deaths)
    {
        std::string reply = "g|112|r|s|y|" + std::to_string(position) + "|x|DE|" +
                            std::to_string(experience) + "|" + std::to_string(matches) + "|" +
                            std::to_string(kills) + "|" + std::to_string(deaths) + "|";
        for (int i = 0; i < 20; ++i)
            reply += "0|";
        return reply;
    }
    /// The leaderboard receives the own ranking `reply` again, as it would at any time.
    void ReceiveOwnRanking(const std::string& reply)
    {
        m_web.Reply("g|112", reply);
        Board()->SendGetRankingTop(0, 0, 0);
        ASSERT_TRUE(RunUntil(
            [this] { return Board()->getLeaderboardState() == ZentraLeaderBoard::STATE_OWN_RANKING_DONE; }));
    }
    /// The state of the screen's button of that event; -1 when there is none.
    int ButtonState(const char* screen, int event) const
    {
        for (FlashEventableObject* widget : State(screen)->GetWidgets())
            if (widget->GetEventId() == event)
                return widget->GetState();
        return -1;
    }
    /// The clip's current frame; -1 when there is no such clip.
    int CurrentFrame(const char* clip) const
    {
        flashrt::character* c = manager->FindElement(clip);
        return c ? c->get_current_frame() : -1;
    }

    ScriptedKeyboard m_keyboard;
    ProgressShop m_shop;
    ScriptedWebService m_web;
    ScriptedLobby m_lobby;
    std::unique_ptr<MpManager> m_mp;
    std::unique_ptr<ZentraManager> m_online;

private:
    IShopServices* m_previousShop = nullptr;
};

} // namespace online_test

#pragma once

// The online list screens' fixture with a lobby client that also records room creation, parameter
// changes and leaving, a data folder whose "oconf.bar" gives six lobby parameters (so that room
// parameters and search conditions are packed), the go-online request held by the test, the
// shell's invitation recorded and the strip gliding by 33 ms frames.

#include "tests/game/ui/mp/OnlineListFixture.h"

#include "extern/Zentra/src/Online/Multiplayer/Lobby/CLobbyParameterAndQuery.h"
#include "game/mp/MpShellServices.h"
#include "game/ui/menus/UiShellServices.h"

#include <fstream>
#include <memory>
#include <string>

namespace onlinelist_test
{

/// A packed parameter block as "index:operator=text" items separated by spaces; "" for none.
inline std::string DescribeParameters(CLobbyParameterAndQuery* query)
{
    if (query == nullptr)
        return "(none)";
    int length = 0;
    std::unique_ptr<char[]> block(query->PackParameter(length));
    std::string out;
    if (!block)
        return out;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(block.get());
    const int count = bytes[0];
    int at = 1;
    for (int i = 0; i < count && at + 4 <= length; ++i)
    {
        const int textLength = (bytes[at + 2] << 8) | bytes[at + 3];
        if (!out.empty())
            out += ' ';
        out +=
            std::to_string(bytes[at]) + ":" + std::to_string(bytes[at + 1]) + "=" +
            std::string(reinterpret_cast<const char*>(bytes + at + 4), static_cast<std::size_t>(textLength));
        at += 4 + textLength;
    }
    return out;
}

/// Records the room requests of the custom game and the connect screen instead of sending them.
class RoomLobby : public RecordingLobby
{
public:
    void IsHandleEventCreatRoom(CLobbyParameterAndQuery* query, char* roomParam, char* playerParam) override
    {
        requests.push_back(State() + " create " + Text(roomParam) + " " + Text(playerParam) + " ranked " +
                           std::to_string(m_currentRoom ? m_currentRoom->option1 : -1) + " max " +
                           std::to_string(m_currentRoom ? m_currentRoom->playerLimit : -1) + " [" +
                           DescribeParameters(query) + "]");
    }
    void IsHandleEventSetGameParam(char* param, CLobbyParameterAndQuery* query) override
    {
        requests.push_back(State() + " parameters " + Text(param) + " ranked " +
                           std::to_string(m_currentRoom ? m_currentRoom->option1 : -1) + " max " +
                           std::to_string(m_currentRoom ? m_currentRoom->playerLimit : -1) + " [" +
                           DescribeParameters(query) + "]");
    }
    void IsHandleEventLeaveRoom() override { requests.push_back(State() + " leave"); }

    /// Makes a current room holding `gameText`, as after a match in it.
    void HoldRoom(const char* gameText)
    {
        SetRooms({{"Ann", gameText, 2, 12}});
        m_currentRoom = m_rooms[0];
    }

private:
    std::string State() const { return "state " + std::to_string(m_LobbyState); }
    static std::string Text(const char* text) { return text ? text : "(null)"; }
};

class OnlineRoomFixture : public OnlineListFixture
{
protected:
    void SetUp() override
    {
        OnlineListFixture::SetUp();
        // The data folder is the working directory.
        std::ofstream("oconf.bar") << "GAME_PARAM_COUNT: 6\r\nGAME_PARAM_TYPE: 1|1|1|1|1|1\r\n";
        delete m_online->m_lobby;
        m_room = new RoomLobby();
        m_lobby = m_room;
        m_online->m_lobby = m_room;

        goOnline() = 0;
        SUiShellServices ui = UI_GetShellServices();
        ui.getFrameStep = [] { return 33; };
        ui.getOnlineMode = [] { return goOnline(); };
        ui.setOnlineMode = [](int mode)
        {
            goOnline() = mode;
            calls().push_back("online mode " + std::to_string(mode));
        };
        UI_InstallShellServices(ui);
        SMpShellServices mp;
        mp.sendInviteMessage = [] { calls().push_back("invite"); };
        MP_InstallShellServices(mp);
    }

    void TearDown() override
    {
        OnlineListFixture::TearDown();
        MP_InstallShellServices(SMpShellServices());
    }

    /// The application's go-online request as the screens read it.
    static int& goOnline()
    {
        static int s_mode = 0;
        return s_mode;
    }

    /// Owned by the online manager.
    RoomLobby* m_room = nullptr;
};

} // namespace onlinelist_test

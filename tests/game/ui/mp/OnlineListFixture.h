#pragma once

// The online list screens on the builder's main-menu movie with the real multiplayer screens, an
// online manager whose lobby client records the room requests instead of sending them, and rooms
// filled in as a lobby reply would leave them.

#include "tests/game/ui/mainmenu/MainMenuFixture.h"

#include "game/mp/CLobbySkin.h"
#include "game/mp/MpManager.h"
#include "game/mp/ZentraManager.h"
#include "game/mp/screens/MpMenuStates.h"
#include "game/ui/widgets/FlashButton.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace onlinelist_test
{

using mainmenu_test::calls;

/// A lobby client whose room and join requests are recorded; the rooms are set by the test.
class RecordingLobby : public CLobbySkin
{
public:
    RecordingLobby() : CLobbySkin(_FRIEND_LIST(), "socket://127.0.0.1:1", "uid", 1, 0, "1.0.0o") {}

    void IsHandleEventFilterRoom_Condition() override
    {
        requests.push_back("state " + std::to_string(m_LobbyState) + " conditions");
        ClearAllRoomAndPlayer(false);
    }
    void IsHandleEventFilterRoom_Friend(unsigned char flag) override
    {
        requests.push_back("state " + std::to_string(m_LobbyState) + " friends " + std::to_string(flag));
        ClearAllRoomAndPlayer(false);
    }
    void IsHandleEventJoinRoom(int index, unsigned char flags, char* playerParam) override
    {
        requests.push_back("state " + std::to_string(m_LobbyState) + " join " + std::to_string(index) + " " +
                           std::to_string(flags) + " " + (playerParam ? playerParam : "(null)"));
    }

    struct SRoom
    {
        const char* name;
        const char* gameText;
        int players;
        int playerLimit;
    };
    /// Replaces the room list as a lobby reply does.
    void SetRooms(const std::vector<SRoom>& rooms)
    {
        ClearAllRoomAndPlayer(false);
        for (const SRoom& r : rooms)
        {
            _ROOM_INFO* room = new _ROOM_INFO();
            room->masterName = Copy(r.name);
            room->gameParam = Copy(r.gameText);
            room->playerCount = r.players;
            room->playerLimit = static_cast<unsigned char>(r.playerLimit);
            m_rooms[m_roomCount++] = room;
        }
    }
    /// `count` rooms named "room<i>", all "1|0|10|15|1|12|0|0" with one player.
    void SetNumberedRooms(int count)
    {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i)
            names.push_back("room" + std::to_string(i));
        std::vector<SRoom> rooms;
        for (const std::string& name : names)
            rooms.push_back({name.c_str(), "1|0|10|15|1|12|0|0", 1, 12});
        SetRooms(rooms);
    }

    std::vector<std::string> requests;

private:
    static char* Copy(const char* text)
    {
        if (!text)
            return nullptr;
        char* copy = new char[std::strlen(text) + 1];
        std::strcpy(copy, text);
        return copy;
    }
};

class OnlineListFixture : public mainmenu_test::MainMenuFixture
{
protected:
    void SetUp() override
    {
        MainMenuFixture::SetUp();
        m_mp = std::make_unique<MpManager>();
        m_online = std::make_unique<ZentraManager>();
        m_lobby = new RecordingLobby();
        m_online->m_lobby = m_lobby;
        // The base made the multiplayer screens as recorders; make the real ones.
        manager->SetInternalState(2);
        MP_RegisterMenuStates();
        OpenMovie();
        Frame();
    }

    void TearDown() override
    {
        MainMenuFixture::TearDown();
        m_online.reset();
        m_mp.reset();
    }

    void Open(const char* name)
    {
        manager->PushMenu(name, false);
        Frames(10);
    }
    std::string Top() const
    {
        const std::vector<std::string> screens = Screens();
        return screens.empty() ? std::string() : screens.back();
    }
    /// The state of the screen's button of that event; -1 when there is none.
    int ButtonState(const char* screen, int event) const
    {
        for (FlashEventableObject* widget : State(screen)->GetWidgets())
            if (widget->IsFlashButtonInstance() && widget->GetEventId() == event)
                return widget->GetState();
        return -1;
    }

    std::unique_ptr<MpManager> m_mp;
    std::unique_ptr<ZentraManager> m_online;
    /// Owned by the online manager.
    RecordingLobby* m_lobby = nullptr;
};

} // namespace onlinelist_test

/*
 * Drives the lobby client from login to disconnect over a scripted connection. A typical test puts
 * the skin into a state, calls a handler, compares the bytes from NextRequest with the expected
 * message and passes the answer in through Deliver. The main state names the step; the sub-state
 * tells whether it is pending, done or failed, and a sent request stays pending until its answer
 * settles it. Handlers and answers depend on the current state, so SetOnlineState comes before the
 * handler call, and LogIn before whatever needs a session.
 */
#include "tests/game/mp/CLobbySkinFixture.h"

#include <cstring>

namespace lobbytest
{
namespace
{

// Login runs as two exchanges: the connect handler sends a 10-byte request, answer 2 draws a
// second one, and answer 6 brings the name and the info text. The main state stays at logging in
// whether the texts are accepted or not, so the sub-state has to be read for the outcome.
TEST_F(CLobbySkinTest, LoginTakesUserNamesOfOneToFifteenCharacters)
{
    struct Case
    {
        std::string name;
        std::string info;
        OnlineSubState subState;
        const char* userName;
    };
    const Case cases[] = {
        {"Ann", "x", ONLINE_SUB_DONE, "Ann"},
        {"ABCDEFGHIJKLMNO", "x", ONLINE_SUB_DONE, "ABCDEFGHIJKLMNO"},
        {"ABCDEFGHIJKLMNOP", "x", ONLINE_SUB_FAILED, ""},
        {"", "x", ONLINE_SUB_FAILED, ""},
        // The second text has the same limit; the name is already taken when it fails.
        {"Bob", "ABCDEFGHIJKLMNOP", ONLINE_SUB_FAILED, "Bob"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name + "/" + c.info);
        MakeSkin();
        m_skin->SetOnlineState(LOBBY_CONNECTING, LOBBY_OFFLINE);
        m_skin->IsHandleEventConnect();
        ASSERT_EQ(NextRequest().size(), 10u);
        Deliver(2);
        ASSERT_FALSE(NextRequest().empty());
        Deliver(6, Join({Int32(0), Str(c.name), Str(c.info)}));
        EXPECT_EQ(m_skin->m_OnlineSubState, c.subState);
        EXPECT_EQ(m_skin->GetOnlineState(), LOBBY_LOGGING_IN);
        EXPECT_STREQ(m_skin->m_userName, c.userName);
        m_skin.reset();
    }
}

TEST_F(CLobbySkinTest, AnswerInAStateThatDoesNotExpectItChangesNothing)
{
    LogIn();
    // A create answer while idle: no room, no role.
    m_skin->SetOnlineState(LOBBY_IDLE, LOBBY_OFFLINE);
    // The answer data is null here, so the handlers have to check the state before they touch it.
    // Idle expects none of the four answers, and no role, player or launch time may appear.
    m_skin->OnMPCreateSessionSuccess(nullptr);
    m_skin->OnMPJoinSessionSuccess(nullptr);
    m_skin->OnMPLeaveSessionSuccess();
    m_skin->OnMPStartGameSuccess(nullptr);
    EXPECT_EQ(m_skin->GetOnlineState(), LOBBY_IDLE);
    EXPECT_EQ(m_skin->m_OnlineSubState, ONLINE_SUB_IDLE);
    EXPECT_EQ(m_skin->m_role, 0);
    EXPECT_EQ(m_skin->m_playerCount, 0);
    EXPECT_EQ(m_skin->m_launchTime, 0);
}

// One room record of a list answer of the given version.
Bytes Room(int id, const std::string& master, int version)
{
    // The numbers differ from one another, so two fields read in the wrong order show up in the
    // tests. They arrive as player limit 8, in-game 1, options 2 and 3, player count 5 and second
    // counter 6.
    Bytes room =
        Join({Int32(id), Str(master), Str("mi"), Byte(8), Byte(1), Byte(2), Byte(3), Int32(5), Int32(6)});
    // Versions build on each other: version 1 adds the game parameter text, and version 2 adds the
    // server value 99 behind that text.
    if (version >= 1)
        room = Concat(room, Str("7|0|7|0|1|12|0|0"));
    if (version >= 2)
        room = Concat(room, Int32(99));
    return room;
}

TEST_F(CLobbySkinTest, RoomListsFillTheTableUpToFiftyRooms)
{
    LogIn();
    // Indexed by record version, so type 14 carries the shortest records, 97 those with a
    // parameter text and 129 those with the server value too.
    const int replyTypes[] = {14, 97, 129};
    for (int version = 0; version < 3; ++version)
    {
        // Empty, exactly full and one too many. With 51 rooms the list still succeeds and the last
        // record, id 1050, is dropped.
        for (int count : {0, 50, 51})
        {
            SCOPED_TRACE("version " + std::to_string(version) + ", " + std::to_string(count) + " rooms");
            Bytes fields = Int32(count);
            for (int i = 0; i < count; ++i)
                fields = Concat(fields, Room(1000 + i, "m" + std::to_string(i), version));
            ListRooms(replyTypes[version], fields);
            EXPECT_EQ(m_skin->GetOnlineState(), LOBBY_ROOM_LIST_READY);
            EXPECT_EQ(m_skin->m_BackState, LOBBY_IDLE);
            EXPECT_EQ(m_skin->m_OnlineSubState, ONLINE_SUB_IDLE);
            ASSERT_EQ(m_skin->m_roomCount, count > 50 ? 50 : count);
            if (count == 0)
            {
                // From version 1 on, this empty list follows a full table, so the null slot also
                // shows that a new list clears the old rooms.
                EXPECT_EQ(m_skin->m_rooms[0], nullptr);
                continue;
            }
            for (int index : {0, 49})
            {
                const _ROOM_INFO* room = m_skin->m_rooms[index];
                ASSERT_NE(room, nullptr);
                EXPECT_EQ(room->id, 1000u + static_cast<unsigned>(index));
                EXPECT_EQ(std::string(room->masterName), "m" + std::to_string(index));
                EXPECT_STREQ(room->masterInfo, "mi");
                EXPECT_EQ(room->playerLimit, 8);
                EXPECT_EQ(room->inGame, 1);
                EXPECT_EQ(room->option1, 2);
                EXPECT_EQ(room->option2, 3);
                EXPECT_EQ(room->playerCount, 5);
                EXPECT_EQ(room->counter2, 6);
                if (version >= 1)
                {
                    EXPECT_STREQ(room->gameParam, "7|0|7|0|1|12|0|0");
                }
                else
                {
                    EXPECT_EQ(room->gameParam, nullptr);
                }
                EXPECT_EQ(room->serverValue, version >= 2 ? 99 : -1);
            }
        }
    }
}

// A short answer still counts as a finished list. The announced count decides how many room
// objects are made, and the fields are filled until the bytes run out, so everything after the cut
// keeps its default.
TEST_F(CLobbySkinTest, CutRoomListsKeepTheAnnouncedRoomsWithDefaults)
{
    LogIn();
    struct Case
    {
        const char* what;
        Bytes fields;
        int rooms;
        // Doubles as a marker: 0xFFFFFFFF, the default id, tells the checks below that not even
        // the first room was read.
        unsigned secondId;
        const char* secondMaster;
    };
    const Case cases[] = {
        // Three announced; the second stops after its master name and keeps the defaults of the
        // fields it lacks; the third is all defaults.
        {"cut inside the second room", Join({Int32(3), Room(7, "a", 2), Int32(8), Str("b")}), 3, 8u, "b"},
        {"cut after the second id", Join({Int32(3), Room(7, "a", 2), Int32(8)}), 3, 8u, nullptr},
        {"cut before the first room", Int32(4), 4, 0xFFFFFFFFu, nullptr},
        // A negative count lists nothing.
        {"negative count", Concat(Int32(-5), Room(9, "c", 2)), 0, 0u, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ListRooms(129, c.fields);
        EXPECT_EQ(m_skin->GetOnlineState(), LOBBY_ROOM_LIST_READY);
        ASSERT_EQ(m_skin->m_roomCount, c.rooms);
        for (int i = 0; i < c.rooms; ++i)
            ASSERT_NE(m_skin->m_rooms[i], nullptr) << i;
        // The slot after the last room has to be null. In the negative case that is slot 0, which
        // held a room of the list before.
        EXPECT_EQ(m_skin->m_rooms[c.rooms], nullptr);
        if (c.rooms < 3)
            continue;
        const bool firstRead = c.secondId != 0xFFFFFFFFu;
        EXPECT_EQ(m_skin->m_rooms[0]->id, firstRead ? 7u : 0xFFFFFFFFu);
        const _ROOM_INFO* second = m_skin->m_rooms[1];
        EXPECT_EQ(second->id, c.secondId);
        if (c.secondMaster)
        {
            EXPECT_STREQ(second->masterName, c.secondMaster);
        }
        else
        {
            EXPECT_EQ(second->masterName, nullptr);
        }
        // The rooms the answer lacks, and the fields the second lacks, keep their defaults.
        for (const _ROOM_INFO* room : {second, static_cast<const _ROOM_INFO*>(m_skin->m_rooms[2])})
        {
            EXPECT_EQ(room->masterInfo, nullptr);
            // Limit 12 and an option1 of 1 differ from the 8 and 2 that Room writes, so values
            // carried over from the first room would be noticed.
            EXPECT_EQ(room->playerLimit, 12);
            EXPECT_EQ(room->option1, 1);
            EXPECT_EQ(room->option2, 0);
            EXPECT_EQ(room->inGame, 0);
            EXPECT_EQ(room->playerCount, 0);
            EXPECT_EQ(room->gameParam, nullptr);
            EXPECT_EQ(room->serverValue, -1);
        }
        EXPECT_EQ(m_skin->m_rooms[2]->id, 0xFFFFFFFFu);
        EXPECT_EQ(m_skin->m_rooms[2]->masterName, nullptr);
    }
}

TEST_F(CLobbySkinTest, CreatingARoomMakesTheLocalPlayerItsMaster)
{
    LogIn();
    // Leaves a fresh current room with the logged-in name as master. The create request takes its
    // limit from this room, so the 6 has to be set before the handler runs.
    m_skin->ClearAllRoomAndPlayer(true);
    ASSERT_NE(m_skin->m_currentRoom, nullptr);
    EXPECT_STREQ(m_skin->m_currentRoom->masterName, "Ann");
    m_skin->m_currentRoom->playerLimit = 6;
    m_skin->SetOnlineState(LOBBY_CREATE_ROOM, LOBBY_IDLE);
    char roomParam[] = "1|2";
    char playerParam[] = "p";
    m_skin->IsHandleEventCreatRoom(nullptr, roomParam, playerParam);
    EXPECT_EQ(m_skin->m_OnlineSubState, ONLINE_SUB_PENDING);
    // 135: name "Ann", options 1 and 0, limit 6, the room's and the player's text, no parameter
    // block, version 1000015.
    EXPECT_EQ(ToHex(NextRequest()), "01 02 00 00 00 87 00 03 41 6E 6E 01 00 00 06 00 03 31 7C 32 00 01 70 00 "
                                    "00 0F 42 4F");
    // The zero is the result and 555 the id the lobby gives the room. The answer has type 12
    // although the request was 135; the requests 33 and 39 further down are answered by the next
    // higher number.
    Deliver(12, Concat(Int32(0), Int32(555)));
    EXPECT_EQ(m_skin->GetOnlineState(), LOBBY_IN_ROOM);
    EXPECT_EQ(m_skin->m_OnlineSubState, ONLINE_SUB_IDLE);
    EXPECT_EQ(m_skin->m_role, 1);
    EXPECT_EQ(m_skin->m_currentRoom->id, 555u);
    ASSERT_EQ(m_skin->m_playerCount, 1);
    // The local player is the table's own entry, not a copy, so a status set through m_localPlayer
    // is the one in the table.
    ASSERT_EQ(m_skin->m_localPlayer, m_skin->m_players[0]);
    EXPECT_STREQ(m_skin->m_localPlayer->name, "Ann");
    EXPECT_STREQ(m_skin->m_localPlayer->info, "info");
    EXPECT_STREQ(m_skin->m_localPlayer->param, "p");
    EXPECT_EQ(m_skin->m_localPlayer->status, 2);

    // New game parameters: the room takes them once the lobby confirms.
    m_skin->SetOnlineState(LOBBY_SET_GAME_PARAM, LOBBY_IDLE);
    char param[] = "3|4";
    m_skin->IsHandleEventSetGameParam(param, nullptr);
    EXPECT_EQ(ToHex(NextRequest()), "01 02 00 00 00 21 00 03 33 7C 34");
    // Until answer 34 arrives the room keeps the old text, so it does not show parameters the
    // lobby has yet to confirm.
    EXPECT_STREQ(m_skin->m_currentRoom->gameParam, "1|2");
    Deliver(34, Int32(0));
    EXPECT_EQ(m_skin->m_OnlineSubState, ONLINE_SUB_DONE);
    EXPECT_STREQ(m_skin->m_currentRoom->gameParam, "3|4");

    // Ready once: status 3 on the answer. Ready again: nothing sent, the sub-state stays.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        m_skin->SetOnlineState(LOBBY_SET_READY, LOBBY_IN_ROOM);
        // No answer comes in the second round, so the done checked at the end has to be this one,
        // left untouched by the handler.
        m_skin->SetOnlineSubState(ONLINE_SUB_DONE);
        m_skin->IsHandleEventSetReady();
        if (round == 0)
        {
            EXPECT_EQ(m_skin->m_OnlineSubState, ONLINE_SUB_PENDING);
            EXPECT_EQ(ToHex(NextRequest()), "01 02 00 00 00 27 03");
            Deliver(40, Int32(0));
        }
        else
        {
            EXPECT_EQ(m_skin->m_pLobby->GetLobbyStatus(), ZentraMPLobby::kNothingAwaited);
            EXPECT_TRUE(NextRequest(50).empty());
        }
        EXPECT_EQ(m_skin->m_OnlineSubState, ONLINE_SUB_DONE);
        EXPECT_EQ(m_skin->m_localPlayer->status, 3);
    }
}

TEST_F(CLobbySkinTest, JoiningARoomKeepsTwelvePlayersAndFindsTheLocalOne)
{
    LogIn();
    ListRooms(129, Concat(Int32(2), Concat(Room(31, "a", 2), Room(32, "b", 2))));
    m_skin->SetOnlineState(LOBBY_JOIN_ROOM, LOBBY_IDLE);
    char param[] = "p";
    // The first argument is an index into the listed rooms, not an id: index 1 picks room 32, sent
    // as 00 00 00 20, and the current room then points at that table entry.
    m_skin->IsHandleEventJoinRoom(1, 3, param);
    EXPECT_EQ(m_skin->m_currentRoom, m_skin->m_rooms[1]);
    // 15: room 32, flags 3, the player's text.
    EXPECT_EQ(ToHex(NextRequest()), "01 02 00 00 00 0F 00 00 00 20 03 00 01 70");

    // Thirteen players and a spectator: the local player is the second; the thirteenth is dropped.
    Bytes fields = Int32(14);
    for (int i = 0; i < 13; ++i)
        fields = Concat(fields, Player(i == 1 ? "Ann" : "P" + std::to_string(i), 2));
    // Status 4 sends this one to the spectator list. It stands behind the dropped player, so a
    // full table must not stop the reading.
    fields = Concat(fields, Player("S", 4));
    Deliver(16, Concat(Int32(0), fields));
    EXPECT_EQ(m_skin->GetOnlineState(), LOBBY_IN_ROOM);
    EXPECT_EQ(m_skin->m_role, 2);
    ASSERT_EQ(m_skin->m_playerCount, 12);
    EXPECT_STREQ(m_skin->m_players[11]->name, "P11");
    ASSERT_EQ(m_skin->m_localPlayer, m_skin->m_players[1]);
    EXPECT_STREQ(m_skin->m_localPlayer->info, "i");
    EXPECT_STREQ(m_skin->m_localPlayer->param, "q");
    ASSERT_EQ(m_skin->m_spectators.m_items.size(), 1u);
    EXPECT_STREQ(m_skin->m_spectators.m_items[0]->name, "S");

    // An index outside the listed rooms fails at once; nothing is sent.
    m_skin->SetOnlineState(LOBBY_JOIN_ROOM, LOBBY_IDLE);
    m_skin->IsHandleEventJoinRoom(5, 3, param);
    EXPECT_EQ(m_skin->m_OnlineSubState, ONLINE_SUB_FAILED);
    EXPECT_EQ(m_skin->m_pLobby->GetLobbyStatus(), ZentraMPLobby::kNothingAwaited);
}

TEST_F(CLobbySkinTest, FriendRoomSearchSendsTheSkinsOwnCopyOfTheFriendList)
{
    {
        _FRIEND_LIST friends;
        friends.Reset(4);
        friends.AddName("Al");
        friends.AddName("Bo");
        friends.Pack();
        // The list is packed before the skin copies it, because the friend search sends the packed
        // bytes: each name behind a two-byte length, as in 00 02 41 6C for "Al".
        MakeSkin(friends);
    }
    // The caller's list is gone; the copy holds the names and the packed form.
    ASSERT_EQ(m_skin->m_friendList.m_count, 2);
    EXPECT_STREQ(m_skin->m_friendList.m_names[1], "Bo");
    LogIn();
    m_skin->SetOnlineState(LOBBY_LIST_FRIEND_ROOMS, LOBBY_IDLE);
    m_skin->IsHandleEventFilterRoom_Friend(1);
    // 132: selector 7, 2 names, 0, flag 1, 2 names, the packed names, no filter block, option 0.
    EXPECT_EQ(ToHex(NextRequest()),
              "01 02 00 00 00 84 00 00 00 07 02 00 00 00 00 01 02 00 02 41 6C 00 02 42 6F 00 00");
    Deliver(133, Concat(Int32(0), Concat(Int32(1), Room(5, "Al", 2))));
    EXPECT_EQ(m_skin->GetOnlineState(), LOBBY_ROOM_LIST_READY);
    EXPECT_EQ(m_skin->m_roomCount, 1);
}

TEST_F(CLobbySkinTest, RoomSearchByNameUsesVersionOne)
{
    LogIn();
    m_skin->SetOnlineState(LOBBY_FIND_ROOM_BY_NAME, LOBBY_IDLE);
    char name[] = "Bo";
    m_skin->IsHandleEventFilterRoom_Name(name);
    // 97: 0, 0, 0 and the name as a blob.
    EXPECT_EQ(ToHex(NextRequest()), "01 02 00 00 00 61 00 00 00 00 00 00 00 00 00 00 02 42 6F");
    Deliver(98, Concat(Int32(0), Concat(Int32(1), Room(5, "Bo", 1))));
    ASSERT_EQ(m_skin->m_roomCount, 1);
    EXPECT_STREQ(m_skin->m_rooms[0]->gameParam, "7|0|7|0|1|12|0|0");
}

TEST_F(CLobbySkinTest, LeavingWithoutAConnectionFailsAsNotLoggedIn)
{
    // No LogIn here, so there is no session to leave: the step fails inside the handler with error
    // 50, and the state stays where it was set.
    MakeSkin();
    m_skin->SetOnlineState(LOBBY_LEAVE_ROOM, LOBBY_IDLE);
    m_skin->IsHandleEventLeaveRoom();
    EXPECT_EQ(m_skin->m_OnlineSubState, ONLINE_SUB_FAILED);
    EXPECT_EQ(m_skin->m_errorID, 50);
    EXPECT_EQ(m_skin->GetOnlineState(), LOBBY_LEAVE_ROOM);
}

TEST_F(CLobbySkinTest, LeavingARoomClearsItAndEndsDone)
{
    LogIn();
    CreateRoom(9);
    m_skin->SetOnlineState(LOBBY_LEAVE_ROOM, LOBBY_IDLE);
    m_skin->IsHandleEventLeaveRoom();
    // The room, the players and the local player go as soon as the handler runs, before the lobby
    // answers; the role is checked after answer 20. Pointers to them must not be kept across this
    // call.
    EXPECT_EQ(m_skin->m_currentRoom, nullptr);
    EXPECT_EQ(m_skin->m_playerCount, 0);
    EXPECT_EQ(m_skin->m_localPlayer, nullptr);
    EXPECT_EQ(ToHex(NextRequest()), "01 02 00 00 00 13");
    Deliver(20, Int32(0));
    EXPECT_EQ(m_skin->m_OnlineSubState, ONLINE_SUB_DONE);
    EXPECT_EQ(m_skin->m_role, 0);
}

TEST_F(CLobbySkinTest, DisconnectAnswerClosesAndDeletesTheConnection)
{
    LogIn();
    m_skin->SetOnlineState(LOBBY_DISCONNECTING, LOBBY_OFFLINE);
    m_skin->IsHandleDisconnect();
    Bytes finish = NextRequest();
    ASSERT_EQ(finish.size(), 10u);
    EXPECT_EQ(ToHex(Bytes(finish.begin(), finish.begin() + 6)), "01 02 00 00 00 03");
    // The answer arrives inside the connection's own update, which deletes the connection from
    // its callback.
    Deliver(4);
    EXPECT_EQ(m_skin->GetOnlineState(), LOBBY_OFFLINE);
    EXPECT_EQ(m_skin->m_OnlineSubState, ONLINE_SUB_IDLE);
    EXPECT_EQ(m_skin->m_pLobby, nullptr);
    m_skin->Update();
}

TEST_F(CLobbySkinTest, RankedGameRequestCarriesTheModeOfItsSize)
{
    LogIn();
    char first[] = "a";
    char second[] = "bc";
    m_skin->IsHandleEventJoinRankedGame(first, second, RANKED_GAME_TWO_PLAYERS);
    EXPECT_EQ(m_skin->m_OnlineSubState, ONLINE_SUB_PENDING);
    // 105: the two texts as blobs, the mode as a short.
    EXPECT_EQ(ToHex(NextRequest()), "01 02 00 00 00 69 00 01 61 00 02 62 63 00 01");
    // Sent while the first request is still unanswered, and with the same texts, so the closing
    // short alone differs: 1 for two players, 2 for four.
    m_skin->IsHandleEventJoinRankedGame(first, second, RANKED_GAME_FOUR_PLAYERS);
    EXPECT_EQ(ToHex(NextRequest()), "01 02 00 00 00 69 00 01 61 00 02 62 63 00 02");
}

} // namespace
} // namespace lobbytest

/*
 * Walks a player from an online room to a loading level as a state machine that Update advances by
 * one step a frame, as long as UpdateLobbyConnectionStatus returns 0. The steps up to the start of
 * the match read the state and error of the shared CLobbySkin; from the connect on, messages come
 * through Comms, and two received flags decide when the level may load. A creator passes through
 * the launch step, while a joiner goes from ready straight to waiting for the start. A launch that
 * does not succeed leads back to an earlier step, and Fail ends the walk with a confirmation
 * dialog.
 */
#include "game/mp/screens/OnlineConnectToServer.h"

#include "engine/os/Printer.h"
#include "extern/Zentra/src/Online/Multiplayer/Lobby/CLobbyParameterAndQuery.h"
#include "game/level/LevelInfo.h"
#include "game/mp/CLobbySkin.h"
#include "game/mp/Comms.h"
#include "game/mp/MpManager.h"
#include "game/mp/screens/JoinGameMessages.h"
#include "game/mp/screens/OnlineGameMenu.h"
#include "game/objects/GameRandom.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/mainmenu/MainMenuConfirm.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashButton.h"

#include <string>

namespace Menus
{

namespace
{

constexpr int kConnectingWidget = 23;
constexpr int kEventBack = 227;
constexpr int kEventDeviceBack = 442;

constexpr int kErrorRoomFull = 16398;
constexpr int kErrorRoomGone = 16399;
constexpr int kErrorNotAllReady = 16416;

constexpr int kConfirmHostQuit = 21;
constexpr int kConfirmServerFull = 22;
constexpr int kConfirmConnectFailed = 20;

constexpr int kRoleCreator = 1;
constexpr int kRoleJoiner = 2;
constexpr int kPlayerInRoom = 2;
constexpr int kPlayerReady = 3;
constexpr int kMapCount = 4;

const char* const kLogPrefix = "JoinGameMenu::HandleincomingMessage()";

// May be null, so callers test the result before they use it.
MpManager* match()
{
    return MpManager::Singleton;
}

// The lobby state is set before the request is issued, the same order as for the ready, launch and
// parameter requests below. Without a lobby it does nothing, so Fail and the back button can call
// it at any step.
void LeaveRoom()
{
    if (CLobbySkin* lobby = CurrentLobby())
    {
        lobby->SetOnlineState(LOBBY_LEAVE_ROOM, LOBBY_IDLE);
        lobby->IsHandleEventLeaveRoom();
    }
}

// One player that is missing or not ready is enough for false: statuses 3, 3, 2 fail at the third.
// The count is also held to kMaxPlayers, so the index stays in range whatever the lobby reports.
bool AllPlayersReady(const CLobbySkin& lobby)
{
    for (int i = 0; i < lobby.m_playerCount && i < CLobbySkin::kMaxPlayers; ++i)
    {
        const _PLAYER_INFO* player = lobby.m_players[i];
        if (player == nullptr || player->status != kPlayerReady)
            return false;
    }
    return true;
}

} // namespace

OnlineConnectToServer::OnlineConnectToServer() : MenuState("OnlineConnectToServer")
{
    m_widgetIds.push_back(kConnectingWidget);
    m_widgets.push_back(new FlashButton("btn_back", kEventBack, "txt_back", 86, false, false));
}

// Starts the walk afresh on each focus. Received flags left over from an earlier match would let
// WaitDetails go straight on to the load, before this server had sent anything.
void OnlineConnectToServer::GotFocus()
{
    MenuState::GotFocus();
    FlashManager* manager = FlashManager::GetInstance();
    // Stays hidden until MarkReady knows the role and can choose the text.
    manager->SetVisible("txt_ConnectingToServer", false, false);
    manager->GetEvManager()->SetHandler(this);
    m_step = STEP_WAIT_ROOM;
    m_gameDetailsReceived = false;
    m_playersReceived = false;
    m_serverDevice = -1;
    if (CLobbySkin* lobby = CurrentLobby())
    {
        lobby->m_playerListChanged = 0;
        // A dropped connection that an earlier screen already reported must not end this match.
        lobby->m_bConnectionDropped = false;
    }
}

void OnlineConnectToServer::LostFocus()
{
    MenuState::LostFocus();
    FlashEventManager* events = FlashManager::GetInstance()->GetEvManager();
    events->RemoveAllObjects();
    events->SetHandler(nullptr);
}

void OnlineConnectToServer::HandleEvent(const SEventInfo& event)
{
    if (event.m_phase != 2)
        return;
    if (event.m_eventId != kEventBack && event.m_eventId != kEventDeviceBack)
        return;
    PlayMenuSound("sfx_menu_back");
    LeaveRoom();
    if (MpManager* mp = match())
    {
        mp->m_stillInRoom = false;
        mp->MP_EndCommunication();
    }
    // Idle has no case in UpdateInternalState, so an Update that still comes after this does no
    // more lobby or network work.
    m_step = STEP_IDLE;
    FlashManager::GetInstance()->PopMenu(false);
}

void OnlineConnectToServer::Update()
{
    MenuState::Update();
    if (UpdateLobbyConnectionStatus() != 0)
        return;
    UpdateInternalState();
}

// Each case returns after one handler, so a step set inside a handler first runs on the next call.
// MarkReady may choose STEP_LAUNCH in one frame, for example, and Launch then runs in the
// following one.
void OnlineConnectToServer::UpdateInternalState()
{
    switch (m_step)
    {
    case STEP_WAIT_ROOM:
        WaitRoom();
        return;
    case STEP_READY:
        MarkReady();
        return;
    case STEP_LAUNCH:
        Launch();
        return;
    case STEP_WAIT_START:
        WaitStart();
        return;
    case STEP_CONNECT:
        Connect();
        return;
    case STEP_WAIT_DETAILS:
        WaitDetails();
        return;
    case STEP_LOAD:
        Load();
        return;
    case STEP_FAILED:
        Fail(kConfirmConnectFailed);
        return;
    default:
        return;
    }
}

void OnlineConnectToServer::WaitRoom()
{
    CLobbySkin* lobby = CurrentLobby();
    if (lobby == nullptr)
        return;
    if (lobby->m_errorID == kErrorRoomFull)
    {
        lobby->IsHandleEventBack(false);
        MainMenuConfirm::Open(kConfirmServerFull);
    }
    else if (lobby->m_errorID == kErrorRoomGone)
    {
        lobby->IsHandleEventBack(false);
        MainMenuConfirm::Open(kConfirmHostQuit);
    }
    // A first visit leaves through LOBBY_IN_ROOM. After RelaunchOnAnotherMap the state is already
    // LOBBY_SET_GAME_PARAM when the request goes out, so the sub state must also be
    // ONLINE_SUB_DONE before the walk goes on.
    const LobbyState state = lobby->GetOnlineState();
    if (state == LOBBY_IN_ROOM ||
        (state == LOBBY_SET_GAME_PARAM && lobby->m_OnlineSubState == ONLINE_SUB_DONE))
        m_step = STEP_READY;
}

void OnlineConnectToServer::MarkReady()
{
    CLobbySkin* lobby = CurrentLobby();
    if (lobby == nullptr)
        return;
    // The request goes out only while this player's status is 2; one who is already ready is not
    // marked a second time.
    if (lobby->m_localPlayer != nullptr && lobby->m_localPlayer->status == kPlayerInRoom)
    {
        lobby->SetOnlineState(LOBBY_SET_READY, LOBBY_IN_ROOM);
        lobby->IsHandleEventSetReady();
    }
    // Stays -1 while the role is neither creator nor joiner. The label and the step are then left
    // alone, and the method runs again in the next frame.
    int text = -1;
    if (lobby->m_role == kRoleCreator)
    {
        m_step = STEP_LAUNCH;
        text = 1261;
    }
    else if (lobby->m_role == kRoleJoiner)
    {
        m_step = STEP_WAIT_START;
        text = 159;
    }
    if (text >= 0)
    {
        SetMenuText("txt_ConnectingToServer", text, false);
        FlashManager::GetInstance()->SetVisible("txt_ConnectingToServer", true, false);
    }
}

// Polls: while somebody is not ready the step does not change, and the test is repeated in the
// next frame.
void OnlineConnectToServer::Launch()
{
    CLobbySkin* lobby = CurrentLobby();
    if (lobby == nullptr || !AllPlayersReady(*lobby))
        return;
    // WaitStart takes any state other than LOBBY_LAUNCHING, apart from the server being ready, as
    // the end of a creator's launch, so this has to be set before that step runs.
    lobby->SetOnlineState(LOBBY_LAUNCHING, LOBBY_IN_ROOM);
    lobby->IshandleEventLaunch();
    m_step = STEP_WAIT_START;
}

// The order of the tests matters. LOBBY_GAME_SERVER_READY is also a state other than
// LOBBY_LAUNCHING, so the relaunch test has to come last, or a creator would change the map just
// as the match starts.
void OnlineConnectToServer::WaitStart()
{
    CLobbySkin* lobby = CurrentLobby();
    if (lobby == nullptr)
        return;
    if (lobby->m_errorID == kErrorNotAllReady)
    {
        // The lobby refused the launch: wait again until every player is ready.
        m_step = STEP_LAUNCH;
        // Left in place, the same error would send the next visit to this step back to STEP_LAUNCH
        // again.
        lobby->m_errorID = 0;
        return;
    }
    if (lobby->GetOnlineState() == LOBBY_GAME_SERVER_READY)
    {
        MpManager* mp = match();
        m_step = STEP_CONNECT;
        if (mp != nullptr)
        {
            mp->m_stillInRoom = false;
            mp->MP_ResetGameDetails();
            if (!mp->MP_StartClient(false))
            {
                // No socket to reach the game server with: the connection failed dialog.
                vitrel::os::Printer::log("OnlineConnectToServer: the connection to the game server could "
                                         "not start: the network socket could not be opened",
                                         vitrel::ELL_ERROR);
                m_step = STEP_FAILED;
                return;
            }
        }
        lobby->m_playerListChanged = 0;
        lobby->m_bConnectionDropped = false;
        return;
    }
    // A joiner never relaunches; it stays in this step until the server is ready or the creator's
    // launch changes something in the lobby.
    if (lobby->m_role == kRoleCreator && lobby->GetOnlineState() != LOBBY_LAUNCHING)
    {
        RelaunchOnAnotherMap();
        m_step = STEP_WAIT_ROOM;
    }
}

// Reads the room's own text into the match manager first, so that the settings sent back differ
// from the room's only in the map.
void OnlineConnectToServer::RelaunchOnAnotherMap()
{
    CLobbySkin* lobby = CurrentLobby();
    MpManager* mp = match();
    if (lobby == nullptr || mp == nullptr)
        return;
    // A room text that does not read keeps the game details the creator holds.
    ApplyCurrentRoomGameText(lobby, *mp, "OnlineConnectToServer");
    const int previous = mp->m_map;
    // Draws until the map changes: with map 2 before, another 2 is thrown away and 0, 1 or 3 ends
    // the loop.
    do
        mp->m_map = random(kMapCount);
    while (mp->m_map == previous);

    CLobbyParameterAndQuery* parameters = new CLobbyParameterAndQuery();
    // The position in this array is the lobby parameter's index, from 0 for the game type to 5 for
    // the player limit. CreateQuickRoom uses the same order, and the quick match query filters on
    // index 0, so the two lists must stay alike.
    const int values[6] = {mp->m_gameType,   mp->m_map,       mp->m_timeLimit,
                           mp->m_scoreLimit, mp->m_aimAssist, mp->m_maxPlayers};
    for (int i = 0; i < 6; ++i)
    {
        std::string value = std::to_string(values[i]);
        parameters->SetParameterValue(i, &value[0]);
    }
    char gameText[kRoomGameTextSize];
    BuildRoomGameText(gameText);
    if (lobby->m_currentRoom != nullptr)
    {
        lobby->m_currentRoom->option1 = 1;
        lobby->m_currentRoom->playerLimit = static_cast<unsigned char>(mp->m_maxPlayers);
    }
    lobby->SetOnlineState(LOBBY_SET_GAME_PARAM, LOBBY_IDLE);
    lobby->IsHandleEventSetGameParam(gameText, parameters);
    // The parameters still belong to this function after the call and are freed here.
    delete parameters;
}

// With no device listed yet the step is kept and tried again in the next frame. A negative index
// or a refused connect fails at once.
void OnlineConnectToServer::Connect()
{
    MpManager* mp = match();
    Comms* comms = mp ? mp->GetComms() : nullptr;
    if (comms == nullptr || comms->GetDevicesNo() < 1)
        return;
    const int device = comms->GetDeviceIdxFromMenu(0);
    if (device < 0 || !comms->ConnectToServer_LocalWiFi(device))
    {
        m_step = STEP_FAILED;
        return;
    }
    // The connect keeps only the server in the transport's list.
    m_serverDevice = comms->GetDeviceIdxFromMenu(0);
    m_step = STEP_WAIT_DETAILS;
}

// The flags are tested before the connection, so a drop after both details have arrived does not
// fail the step. If both arrive in frame n, frame n+1 selects STEP_LOAD and Load runs in frame
// n+2.
void OnlineConnectToServer::WaitDetails()
{
    if (m_gameDetailsReceived && m_playersReceived)
    {
        m_step = STEP_LOAD;
        return;
    }
    MpManager* mp = match();
    Comms* comms = mp ? mp->GetComms() : nullptr;
    if (comms != nullptr && comms->GetState() != COMMS_STATE_IDLE && comms->IsConnected())
        HandleIncomingMessages();
    else
        m_step = STEP_FAILED;
}

// Empties the queue in one call, until RecvData returns null or a message ends the walk. Game and
// player details may come in either order, since each sets only its own flag.
void OnlineConnectToServer::HandleIncomingMessages()
{
    MpManager* mp = match();
    Comms* comms = mp ? mp->GetComms() : nullptr;
    if (comms == nullptr)
        return;
    int length = 0;
    int sender = -1;
    while (unsigned char* data = comms->RecvData(length, sender))
    {
        // Only the game server speaks for the match; anything else is dropped.
        if (sender != m_serverDevice)
        {
            comms->CommsLog(1, "%s message from device %d ignored\n", kLogPrefix, sender);
            continue;
        }
        switch (ApplyJoinMessage(*mp, data, length, sender, kLogPrefix))
        {
        case JOIN_MESSAGE_SERVER_FULL:
            Fail(kConfirmServerFull);
            return;
        case JOIN_MESSAGE_QUIT:
            Fail(kConfirmHostQuit);
            return;
        case JOIN_MESSAGE_GAME_INFO:
            m_gameDetailsReceived = true;
            break;
        case JOIN_MESSAGE_PLAYER_INFO:
            m_playersReceived = true;
            break;
        // Unlike the two cases that call Fail directly, this one shows its dialog a frame later,
        // through STEP_FAILED.
        case JOIN_MESSAGE_BAD_INFO:
            m_step = STEP_FAILED;
            return;
        default:
            break;
        }
    }
}

void OnlineConnectToServer::Load()
{
    MpManager* mp = match();
    const SLevelInfo* row = mp ? GetLevelInfoMP(mp->m_map) : nullptr;
    if (row == nullptr)
    {
        // The game details' map is checked when it is read; without a match nothing can load.
        m_step = STEP_FAILED;
        return;
    }
    if (Comms* comms = mp->GetComms())
        comms->SetState(COMMS_STATE_INGAME);
    // Set before the level starts, so a further Update cannot request the load twice.
    m_step = STEP_IDLE;
    UI_StartLevel(row->fileName);
}

void OnlineConnectToServer::Fail(int kind)
{
    if (MpManager* mp = match())
        mp->m_stillInRoom = false;
    LeaveRoom();
    // STEP_FAILED calls this method on each update, so going idle is what keeps it to one dialog.
    m_step = STEP_IDLE;
    MainMenuConfirm::Open(kind);
}

} // namespace Menus

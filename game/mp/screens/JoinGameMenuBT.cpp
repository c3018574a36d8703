/*
 * Joins a Bluetooth match as a step machine run from Update. Gaining focus sets the start step;
 * from there the screen starts discovery, waits for the link, sends its device details, collects
 * the host's answers and loads the map. ReadJoinAnswer raises the two received flags, and both
 * must be true before loading, in whichever order the messages come. A lost link, a full server or
 * a host that quits leads back to the start step.
 */
#include "game/mp/screens/JoinGameMenuBT.h"

#include "game/level/LevelInfo.h"
#include "game/mp/Comms.h"
#include "game/mp/MpManager.h"
#include "game/mp/screens/JoinGameMessages.h"
#include "game/objects/IShopServices.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/mainmenu/MainMenuConfirm.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"

namespace
{

constexpr int kJoinBTWidget = 28;
constexpr int kReturnTargetJoinBT = 6;

const char* const kLogPrefix = "JoinGameMenuBT::HandleincomingMessage()";

} // namespace

namespace Menus
{

JoinGameMenuBT::JoinGameMenuBT() : MenuState("JoinGameMenuBT")
{
    m_widgetIds.push_back(kJoinBTWidget);
}

void JoinGameMenuBT::GotFocus()
{
    MenuState::GotFocus();
    FlashManager* manager = FlashManager::GetInstance();
    SetMenuText("txt_loggingin", 1043, false);
    manager->SetVisible("txt_loggingin", true, false);
    manager->GetEvManager()->SetHandler(this);
    m_joinStep = STEP_START;
    IShopServices& saved = SavedState();
    saved.SetMenuReturnTarget(kReturnTargetJoinBT);
    saved.SetMainMenuClipVisible(false);
}

void JoinGameMenuBT::LostFocus()
{
    MenuState::LostFocus();
    FlashEventManager* events = FlashManager::GetInstance()->GetEvManager();
    events->RemoveAllObjects();
    events->SetHandler(nullptr);
    // With the step idle, an Update that still comes after the focus is lost does nothing in the
    // step machine.
    m_joinStep = STEP_IDLE;
}

void JoinGameMenuBT::Update()
{
    MenuState::Update();
    UpdateInternalState();
}

void JoinGameMenuBT::UpdateInternalState()
{
    MpManager* mp = MpManager::Singleton;
    if (mp == nullptr)
        return;
    switch (m_joinStep)
    {
    case STEP_START:
        // A retry comes through here too, so answers from the previous attempt must not count for
        // the new one.
        m_gameInfoReceived = false;
        m_playerInfoReceived = false;
        mp->MP_BeginCommunication();
        mp->GetComms()->StartDiscoveryBT(false);
        m_joinStep = STEP_WAIT_LINK;
        return;
    case STEP_WAIT_LINK:
    {
        Comms* comms = mp->GetComms();
        // A canceled discovery or a mismatched device gives the join up: communication ends and
        // the screen leaves the menu stack.
        if (comms != nullptr && (comms->IsDiscoveryCanceled() || comms->IsBTDeviceMismatch()))
        {
            comms->CleanBT();
            mp->MP_EndCommunication();
            FlashManager::GetInstance()->PopMenu(false);
            return;
        }
        comms = mp->GetComms();
        if (comms != nullptr && comms->IsBTDeviceConnected() && !comms->IsBTDeviceMismatch())
        {
            // The match details are reset before the client starts, so that the reset cannot wipe
            // what the host sends afterwards.
            mp->MP_ResetGameDetails();
            mp->MP_StartClientBT();
            if (Comms* client = mp->GetComms())
                client->SendDeviceDetails(0);
            m_joinStep = STEP_WAIT_INFO;
        }
        return;
    }
    case STEP_WAIT_INFO:
    {
        Comms* comms = mp->GetComms();
        // The link is checked first, so a disconnect restarts the join even when both messages
        // have arrived. The flags are tested before reading, so the load step is chosen one update
        // after the second message is read.
        if (comms == nullptr || comms->IsBluetoothDisconnected())
            m_joinStep = STEP_START;
        else if (m_gameInfoReceived && m_playerInfoReceived)
            m_joinStep = STEP_LOAD;
        else
            HandleIncomingMessage();
        return;
    }
    case STEP_LOAD:
    {
        const SLevelInfo* row = GetLevelInfoMP(mp->m_map);
        if (row == nullptr)
        {
            MainMenuConfirm::Open(MainMenuConfirm::KIND_NO_CONNECTION);
            return;
        }
        if (Comms* comms = mp->GetComms())
            comms->SetState(COMMS_STATE_INGAME);
        // The step is cleared before the level starts, so a further Update does not start it
        // again.
        m_joinStep = STEP_IDLE;
        UI_StartLevel(row->fileName);
        return;
    }
    default:
        return;
    }
}

void JoinGameMenuBT::HandleIncomingMessage()
{
    MpManager* mp = MpManager::Singleton;
    Comms* comms = mp ? mp->GetComms() : nullptr;
    if (comms == nullptr)
        return;
    int length = 0;
    int sender = -1;
    // Reads until RecvData returns null, so both information messages can be taken in one update.
    // A full server, a quit or bad information ends the loop early and leaves later messages
    // unread in this call.
    while (unsigned char* data = comms->RecvData(length, sender))
    {
        switch (
            ReadJoinAnswer(*mp, data, length, sender, kLogPrefix, m_gameInfoReceived, m_playerInfoReceived))
        {
        case JOIN_MESSAGE_SERVER_FULL:
        case JOIN_MESSAGE_QUIT:
            m_joinStep = STEP_START;
            return;
        case JOIN_MESSAGE_BAD_INFO:
            MainMenuConfirm::Open(MainMenuConfirm::KIND_NO_CONNECTION);
            return;
        default:
            break;
        }
    }
}

} // namespace Menus

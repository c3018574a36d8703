// Receiving side of the datagram transport: header, duplicates, acknowledgements, framing, and the
// transport's own messages.
#include "game/mp/Comms.h"

#include "game/mp/CommsInternal.h"
#include "game/mp/GamePacket.h"
#include "game/mp/ICommsOwner.h"
#include "game/mp/MpMessageTypes.h"
#include "game/mp/MpShellServices.h"

#include <netinet/in.h>

#include <algorithm>
#include <cstring>

using CommsInternal::ReadLE32;

namespace
{

// The messages of a datagram that may go to the incoming queue: all but the transport's own
// (a quit is counted, although one from a device not yet connected is consumed). The count
// stops at the first malformed message, which ends the datagram anyway.
int CountQueueableMessages(const unsigned char* data, int length, int offset)
{
    int count = 0;
    while (offset < length)
    {
        const int type = data[offset];
        if (type == 0 || type >= MP_MESSAGE_COUNT)
            break;
        const int messageLength = MP_MESSAGES_LENGTHS[type];
        // A zero length would leave offset where it is and loop without end.
        if (messageLength == 0 || messageLength > length - offset)
            break;
        if (type != MP_MESSAGE_DEVICE_DETAILS && type != MP_MESSAGE_ACK && type != MP_MESSAGE_PING)
            ++count;
        offset += messageLength;
    }
    return count;
}

} // namespace

// Inserts the sequence into the sorted received list and returns false if it is already there.
// WriteHeader walks the same list to build the acknowledgement bits, so the ascending order has to
// hold.
bool Comms::RecordReliable(int device, uint32_t sequence)
{
    SDevice& slot = m_devices[device];
    if (sequence > slot.highestReceived)
        slot.highestReceived = sequence;
    // lower_bound gives the first entry not below sequence: either the duplicate itself or the
    // place where insertion keeps the order. With 4, 6 and 9 stored, 7 goes in before 9, and 6 is
    // reported as a duplicate.
    auto position =
        std::lower_bound(slot.received.begin(), slot.received.end(), sequence,
                         [](const PacketInfo& info, uint32_t value) { return info.sequence < value; });
    if (position != slot.received.end() && position->sequence == sequence)
        return false;
    slot.received.insert(position, PacketInfo{sequence, device});
    if (slot.received.size() > static_cast<size_t>(RECEIVED_LIST_SIZE))
        slot.received.erase(slot.received.begin());
    return true;
}

// Removes from pending what the peer has confirmed, so that UpdateReliableManagement stops
// resending it. Bit n of bits stands for sequence ack - n, and ack alone confirms nothing: with
// ack 10 and bits 5 (binary 101), 10 and 8 are erased while 9 stays.
void Comms::ApplyAcknowledgements(int device, uint32_t ack, uint32_t bits)
{
    if (bits == 0)
        return;
    std::list<PacketData>& pending = m_devices[device].pending;
    for (auto it = pending.begin(); it != pending.end();)
    {
        // The subtraction is unsigned, so a sequence above ack wraps to a huge distance and is
        // kept: ack 10 and sequence 12 give 4294967294. The test against 32 also keeps the shift
        // within the width of the word.
        uint32_t distance = ack - it->sequence;
        if (distance < 32 && (bits & (1u << distance)))
            it = pending.erase(it);
        else
            ++it;
    }
}

// Deals with the header first, then walks the messages by their table lengths. Messages already
// handled keep their effect when a later one turns out malformed.
int Comms::OnDataRecv(unsigned char* data, int length, int device, const sockaddr_in* address)
{
    if (length < HEADER_SIZE)
    {
        // Neither a whole header nor a message: dropped whole.
        CommsLog(1, "Comms: OnDataRecv datagram of %d bytes dropped\n", length);
        return RECV_DROPPED;
    }
    if (device >= 0 && !address)
    {
        CommsLog(2, "Comms: OnDataRecv from new client, null adress\n");
        SetErrCode(20);
        return RECV_DROPPED;
    }
    if (IsDeviceIndex(device) && m_devices[device].state != COMMS_DEVICE_FREE)
    {
        const bool reliable = data[0] != 0;
        if (reliable)
        {
            // A reliable datagram is acknowledged only once all of its messages can be queued;
            // otherwise it is refused whole, unacknowledged, and its sender resends it.
            const int free = (m_queueRead - m_queueWrite - 1 + QUEUE_SLOTS) % QUEUE_SLOTS;
            // One slot of the ring stays empty, so equal read and write indexes give QUEUE_SLOTS -
            // 1 free. The count comes before RecordReliable because a recorded sequence is
            // acknowledged by later headers.
            if (CountQueueableMessages(data, length, HEADER_SIZE) > free)
            {
                CommsLog(2, "Comms: OnDataRecv game queue full!\n");
                return RECV_DROPPED;
            }
            // The messages of a duplicate must not be handled twice. Its sequence is already in
            // the received list, from which WriteHeader rebuilds the bits, so a peer that missed
            // the first acknowledgement can get it again.
            if (!RecordReliable(device, ReadLE32(data + 1)))
                return RECV_DUPLICATE;
        }
        ApplyAcknowledgements(device, ReadLE32(data + 5), ReadLE32(data + 9));
        m_devices[device].lastReceiveTime = MP_GetTime();
    }
    else
    {
        device = -1;
    }

    const unsigned generation = device >= 0 ? m_devices[device].generation : 0;
    int offset = HEADER_SIZE;
    while (offset < length)
    {
        const int type = data[offset];
        const int left = length - offset;
        if (type == 0 || type >= MP_MESSAGE_COUNT)
        {
            CommsLog(2, "Comms: OnDataRecv invalid message type %d\n", type);
            SetErrCode(17);
            return RECV_DROPPED;
        }
        const int messageLength = MP_MESSAGES_LENGTHS[type];
        if (messageLength > left)
        {
            CommsLog(2, "Comms: OnDataRecv incomplete message, type: %d, size %d, size left %d\n", type,
                     messageLength, left);
            SetErrCode(18);
            return RECV_DROPPED;
        }
        // A zero length would pass the test above and then never advance offset.
        if (messageLength == 0)
        {
            CommsLog(2, "Comms: OnDataRecv null message\n");
            SetErrCode(19);
            return RECV_DROPPED;
        }
        int handled = device < 0 ? OnDataFromUnknown(data + offset, messageLength, address)
                                 : HandleLowLevelMsg(data + offset, messageLength, device);
        if (m_socket < 0 && m_connectionType != COMMS_CONNECTION_BLUETOOTH)
            return RECV_SOCKET_FAILED;
        if (handled < 0)
            return handled;
        // A message that removed its sender ends the datagram: the slot may now hold another device.
        if (device >= 0 && m_devices[device].generation != generation)
            return RECV_OK;
        offset += messageLength;
    }
    return RECV_OK;
}

// Reads in the order SendDeviceDetails writes: type byte, game identifier, server info, then 20
// name bytes. A false result covers both a short message and another game's identifier, and out
// may be partly filled by then.
bool Comms::ReadDeviceDetails(unsigned char* message, int length, DeviceDetails& out)
{
    GamePacket packet(message, length);
    packet.getByte();
    int identifier = packet.getInt();
    packet.getBytes(out.serverInfo, sizeof out.serverInfo);
    unsigned char name[20];
    packet.getBytes(name, sizeof name);
    // Read errors stick in the packet, so one test covers all the reads. It has to come before
    // name is used, which a failed getBytes leaves unset.
    if (packet.isPacketError())
        return false;
    std::memcpy(out.name, name, sizeof name);
    out.name[20] = '\0';
    if (identifier != m_gameIdentifier)
    {
        CommsLog(1, "Comms: device details of another game (%d) ignored\n", identifier);
        return false;
    }
    return true;
}

int Comms::OnDataFromUnknown(const unsigned char* message, int length, const sockaddr_in* address)
{
    const int type = message[0];
    if (type != MP_MESSAGE_DEVICE_DETAILS)
    {
        CommsLog(1, "Comms: message type %d from unknown device ignored\n", type);
        return RECV_OK;
    }
    if (m_isServer)
    {
        CommsLog(1, "Comms: received device details from unknown device -> ignored\n");
        return RECV_OK;
    }
    // OnDataRecv tests the address only for a device of 0 or more, so it can still be null here.
    if (!address)
    {
        CommsLog(2, "Comms: OnDataRecv from new client, null adress\n");
        SetErrCode(20);
        return RECV_DROPPED;
    }
    if (m_state != COMMS_STATE_DISCOVERING)
        return RECV_OK;
    DeviceDetails found;
    if (!ReadDeviceDetails(const_cast<unsigned char*>(message), length, found))
        return RECV_OK;
    DeviceDetails* details = new DeviceDetails(found);
    details->address = new sockaddr_in(*address);
    // The new device keeps both allocations unless AddDevice returns a negative value. Then they
    // are freed here, the address first because its pointer lives in details.
    if (AddDevice(details) < 0)
    {
        delete details->address;
        delete details;
        CommsLog(2, "Comms: OnNewConnection: no free device slot\n");
        return RECV_DROPPED;
    }
    CommsLog(1, "Comms: Discovered Server\n");
    return RECV_OK;
}

int Comms::HandleLowLevelMsg(unsigned char* message, int length, int device)
{
    switch (message[0])
    {
    case MP_MESSAGE_DEVICE_DETAILS:
        return HandleDeviceDetails(message, length, device);
    // The acknowledgements are in the header, which OnDataRecv has already applied.
    case MP_MESSAGE_ACK:
        return RECV_OK;
    case MP_MESSAGE_PING:
        return HandlePing(message, length, device);
    case MP_MESSAGE_QUIT:
        if (!IsDeviceConnected(device))
        {
            RemoveDevice(device);
            if (!m_isServer && GetDevicesNo() == 0)
                ResetDiscover();
            return RECV_OK;
        }
        break;
    default:
        break;
    }
    // A reliable datagram had its room checked in OnDataRecv. An unreliable one had not, so it can
    // fail here after its earlier messages were queued.
    if (!QueuePut(message, length, device))
    {
        CommsLog(2, "Comms: OnDataRecv game queue full!\n");
        return RECV_DROPPED;
    }
    return RECV_OK;
}

int Comms::HandleDeviceDetails(unsigned char* message, int length, int device)
{
    DeviceDetails received;
    if (!ReadDeviceDetails(message, length, received))
        return RECV_OK;
    DeviceDetails* details = m_devices[device].details;
    if (m_isServer)
    {
        // A connected device may repeat its details on a full server, so the limit applies to
        // newcomers only.
        if (!IsDeviceConnected(device) && GetConnectedDevicesNo() >= m_maxClients)
        {
            CommsLog(2, "Comms: OnNewConnection: Server full for client %d\n", device);
            SendServerFull(device);
            return RECV_DROPPED;
        }
        std::memcpy(details->name, received.name, sizeof details->name);
        std::memcpy(details->serverInfo, received.serverInfo, sizeof details->serverInfo);
        Connected(device);
        m_devices[device].lastReceiveTime = MP_GetTime();
        UpdateDiscoverPacket();
        // Taken before SendDeviceDetails, because a failed send can remove the device. The
        // callbacks can do the same, so the number is compared again before each further one.
        const unsigned generation = m_devices[device].generation;
        SendDeviceDetails(device);
        if (m_owner && m_devices[device].generation == generation && m_socket >= 0 &&
            !m_owner->MP_DeviceHasPlayer(device))
        {
            // The name is copied: the callbacks may remove the device and free its details.
            char name[21];
            std::memcpy(name, details->name, sizeof name);
            m_owner->MP_ModifyPlayerDetailsWithDevice(name, device);
            if (m_devices[device].generation == generation)
                m_owner->MP_ServerSendGameInfo(device);
            if (m_devices[device].generation == generation)
                m_owner->MP_ServerSendPlayerInfo(device, false);
        }
        return RECV_OK;
    }
    std::memcpy(details->name, received.name, sizeof details->name);
    std::memcpy(details->serverInfo, received.serverInfo, sizeof details->serverInfo);
    if (m_state == COMMS_STATE_CONNECTING || m_state == COMMS_STATE_INGAME)
        Connected(device);
    return RECV_OK;
}

// The client echoes the id at once and the server times the echo. The sample the server sends is
// its last measurement, so the client learns the round trip without timing anything itself.
int Comms::HandlePing(unsigned char* message, int length, int device)
{
    GamePacket packet(message, length);
    packet.getByte();
    int id = packet.getInt();
    int sample = packet.getInt();
    if (packet.isPacketError())
        return RECV_DROPPED;
    SDevice& slot = m_devices[device];
    if (m_isServer)
    {
        // UpdatePing raises m_pingId after each round, so once id 7 is sent it is 8 and only 7 is
        // accepted. A late echo of 6 would be timed against the newer pingSendTime and come out
        // too short.
        if (id != m_pingId - 1)
        {
            CommsLog(1, "Comms: incorrect ping ID from client %d recvId: %d, wantedId: %d\n", device, id,
                     m_pingId - 1);
            return RECV_OK;
        }
        slot.lastPingSample = CommsInternal::Elapsed(MP_GetTime(), slot.pingSendTime);
        UpdateRtt(device, slot.lastPingSample);
        return RECV_OK;
    }
    slot.lastPingSample = sample;
    UpdateRtt(device, sample);
    SendPing(device, id, 0);
    return RECV_OK;
}

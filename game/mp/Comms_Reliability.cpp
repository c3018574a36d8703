// Sending side of the datagram transport: headers, reliable datagrams with their window and
// resending, lone acknowledgements, pings and the removal of idle devices.
#include "game/mp/Comms.h"

#include "game/mp/CommsInternal.h"
#include "game/mp/ICommsOwner.h"
#include "game/mp/MpMessageTypes.h"
#include "game/mp/MpShellServices.h"
#include "game/mp/UDPPacket.h"

#include <cstring>

using CommsInternal::Elapsed;

// Fills the header in front of the message: the reliable flag at byte 0, then in little-endian
// order the sequence at 1, ack at 5 and bits at 9. Bit n reports sequence ack - n: with 5, 7 and 8
// received, ack is 8 and bits are 1 + 2 + 8 = 11.
void Comms::WriteHeader(unsigned char* data, bool reliable, uint32_t sequence, int device) const
{
    const SDevice& slot = m_devices[device];
    uint32_t ack = slot.highestReceived;
    uint32_t bits = 0;
    for (auto it = slot.received.rbegin(); it != slot.received.rend(); ++it)
    {
        uint32_t distance = ack - it->sequence;
        // The list is ascending and is walked from the back, so the entries still to come are
        // older yet.
        if (distance >= 32)
            break;
        bits |= 1u << distance;
    }
    data[0] = reliable ? 1 : 0;
    CommsInternal::WriteLE32(data + 1, sequence);
    CommsInternal::WriteLE32(data + 5, ack);
    CommsInternal::WriteLE32(data + 9, bits);
}

int Comms::PutMessageInQueue(unsigned char* data, int length, int device, bool reliable, bool broadcast,
                             bool copy)
{
    // The length counts the HEADER_SIZE bytes that the caller leaves free at the front;
    // WriteHeader fills them later and would overrun a shorter buffer.
    if (!data || length < HEADER_SIZE || length > MAX_DATAGRAM)
    {
        CommsLog(2, "Comms: PutMessageInQueue bad datagram length %d\n", length);
        return -1;
    }
    if (copy)
    {
        std::memcpy(m_sendBuffer, data, length);
        data = m_sendBuffer;
    }
    if (device == ALL_DEVICES)
    {
        int result = 1;
        for (int i = 0; i < MAX_DEVICES; ++i)
        {
            if (!CanSendTo(i, broadcast))
                continue;
            int sent = PutMessageToDevice(data, length, i, reliable);
            // A result of -2 ends the round at once, while another failure is remembered and the
            // remaining devices are still served.
            if (sent == -2)
                return -2;
            if (sent < 0)
                result = sent;
        }
        return result;
    }
    if (m_connectionType == COMMS_CONNECTION_BLUETOOTH)
        return 1;
    if (!CanSendTo(device, broadcast))
        return -1;
    return PutMessageToDevice(data, length, device, reliable);
}

// Unreliable datagrams carry outSequence without using it up and are not kept. Reliable ones are
// copied into pending, where they wait for ApplyAcknowledgements to remove them, unless their
// first send fails.
int Comms::PutMessageToDevice(unsigned char* data, int length, int device, bool reliable)
{
    SDevice& slot = m_devices[device];
    if (!reliable)
    {
        WriteHeader(data, false, slot.outSequence, device);
        int sent = SendData(data, length, device, true);
        if (sent == 1)
            slot.lastSendTime = MP_GetTime();
        return sent;
    }
    const int now = MP_GetTime();
    slot.pending.emplace_back();
    PacketData& packet = slot.pending.back();
    packet.sequence = slot.outSequence++;
    packet.timeSent = static_cast<uint32_t>(now);
    packet.length = static_cast<uint32_t>(length);
    packet.deviceIndex = static_cast<uint8_t>(device);
    packet.sent = 0;
    std::memcpy(packet.data, data, length);
    WriteHeader(packet.data, true, packet.sequence, device);
    // Too far from the oldest unacknowledged datagram, the packet waits in pending with sent at 0,
    // and 1 is returned because it has been taken. UpdateReliableManagement sends it once earlier
    // ones are acknowledged. With the oldest at 10, sequences up to 10 + RELIABLE_WINDOW go out at
    // once.
    if (packet.sequence - slot.pending.front().sequence > static_cast<uint32_t>(RELIABLE_WINDOW))
    {
        CommsLog(1, "Comms: PutMessageInQueue send failed because we have too may messages not acked\n");
        return 1;
    }
    // A failed SendData may remove the device. A changed generation then means that the slot no
    // longer holds this packet, and the undo below must be skipped.
    const unsigned generation = slot.generation;
    int sent = SendData(packet.data, length, device, true);
    if (sent == 1)
    {
        packet.sent = 1;
        slot.lastSendTime = now;
    }
    else if (slot.generation == generation)
    {
        // A failed send leaves the pending list as it was.
        slot.pending.pop_back();
        // The next reliable datagram reuses the number, so the failure leaves no hole in the
        // sequence.
        --slot.outSequence;
    }
    return sent;
}

// For each connected device, resends what is overdue, releases what the window held back, then
// sends a lone acknowledgement if the line has been quiet. The first failed send returns false,
// and the devices after it are left for a later call.
bool Comms::UpdateReliableManagement()
{
    const int now = MP_GetTime();
    for (int i = 0; i < MAX_DEVICES; ++i)
    {
        SDevice& slot = m_devices[i];
        if (slot.state != COMMS_DEVICE_CONNECTED)
            continue;
        for (PacketData& packet : slot.pending)
        {
            const uint32_t oldest = slot.pending.front().sequence;
            // timeSent is set again on each resend, so the wait starts over. With an rtt of 80, a
            // datagram is resent after more than 80 + RESEND_MARGIN_MS.
            const bool resend = packet.sent && Elapsed(now, static_cast<int>(packet.timeSent)) >
                                                   static_cast<int64_t>(slot.rtt) + RESEND_MARGIN_MS;
            const bool release =
                !packet.sent && packet.sequence - oldest <= static_cast<uint32_t>(RELIABLE_WINDOW);
            if (!resend && !release)
                continue;
            // The header carries the acknowledgements as they stand now.
            WriteHeader(packet.data, true, packet.sequence, i);
            // On failure the device (and this list) may be gone: touch nothing more this frame.
            if (SendData(packet.data, static_cast<int>(packet.length), i, true) != 1)
            {
                CommsLog(2, "Comms: SendData from queue failed for %d\n", i);
                return false;
            }
            if (release)
                CommsLog(1, "Comms: send queued message to %d\n", i);
            packet.sent = 1;
            packet.timeSent = static_cast<uint32_t>(now);
            slot.lastSendTime = now;
        }
        const int delay = m_state == COMMS_STATE_INGAME ? ACK_DELAY_INGAME_MS : ACK_DELAY_OTHER_MS;
        // Every datagram carries the acknowledgements, so a lone one is due only after a silence.
        // The received list is not emptied here, so it is repeated after each further silence,
        // which also renews lastReceiveTime at the peer and keeps this side from looking idle
        // there.
        if (!slot.received.empty() && Elapsed(now, slot.lastSendTime) > delay)
        {
            unsigned char ack[HEADER_SIZE + 1];
            ack[HEADER_SIZE] = MP_MESSAGE_ACK;
            WriteHeader(ack, false, slot.outSequence, i);
            if (SendData(ack, sizeof ack, i, true) != 1)
                return false;
            slot.lastSendTime = now;
        }
    }
    return true;
}

void Comms::UpdatePing()
{
    if (!m_isServer)
        return;
    const int now = MP_GetTime();
    if (Elapsed(now, m_lastPingRound) < PING_INTERVAL_MS)
        return;
    m_lastPingRound = now;
    const int kind = MP_GetCurrentGameStateKind();
    // In these kinds no transport ping is sent, though the owner's pings go on and the id still
    // rises.
    const bool loading = kind == 7 || kind == 8 || kind == 9;
    for (int i = 0; i < MAX_DEVICES; ++i)
    {
        if (!IsDeviceConnected(i))
            continue;
        if (!loading)
        {
            m_devices[i].pingSendTime = now;
            SendPing(i, m_pingId, m_devices[i].lastPingSample);
            if (m_socket < 0)
                return;
        }
        // Asked again because a failed SendPing can have removed the device.
        if (m_owner && IsDeviceConnected(i))
            m_owner->MP_ServerSendPings(i);
    }
    // Raised after the round, which is why HandlePing compares an echo with m_pingId - 1.
    ++m_pingId;
}

void Comms::UpdateIdleDevices()
{
    const int now = MP_GetTime();
    for (int i = 0; i < MAX_DEVICES; ++i)
    {
        const SDevice& slot = m_devices[i];
        // Only connected devices go idle: one that has only discovered the server keeps its slot,
        // so that its join is still taken however long its player looked at the list.
        if (slot.state != COMMS_DEVICE_CONNECTED || (m_isServer && i == 0))
            continue;
        if (Elapsed(now, slot.lastReceiveTime) <= IDLE_TIMEOUT_MS)
            continue;
        CommsLog(1, "Removed idle deviceId %d\n", i);
        // The player goes first, while the index still names this device.
        RemovePlayerOfDevice(i);
        RemoveDevice(i);
    }
}

void Comms::RemovePlayerOfDevice(int device)
{
    if (m_owner)
        m_owner->MP_RemovePlayer(device);
}

// The field order is the one ReadDeviceDetails expects. 20 bytes are read from the local name
// whatever its length, so GetLocalDeviceName has to point to at least that many.
int Comms::SendDeviceDetails(int device)
{
    UDPPacket packet(HEADER_SIZE + MP_MESSAGES_LENGTHS[MP_MESSAGE_DEVICE_DETAILS]);
    packet.addByte(MP_MESSAGE_DEVICE_DETAILS);
    packet.addInt(m_gameIdentifier);
    packet.addBytes(m_serverInfo, sizeof m_serverInfo);
    packet.addBytes(reinterpret_cast<const unsigned char*>(GetLocalDeviceName()), 20);
    packet.packMessage();
    if (packet.isPacketError())
        CommsLog(2, "Comms: SendDeviceDetails memory overflow\n");
    int result =
        PutMessageInQueue(packet.getMessageBody(), packet.getMessageLen(), device, false, true, false);
    if (result < 0)
    {
        CommsLog(2, "Comms: SendDeviceDetails error: %d\n", result);
        SetErrCode(12);
    }
    return result;
}

int Comms::SendServerFull(int device)
{
    UDPPacket packet(HEADER_SIZE + MP_MESSAGES_LENGTHS[MP_MESSAGE_SERVER_FULL]);
    packet.addByte(MP_MESSAGE_SERVER_FULL);
    packet.packMessage();
    if (packet.isPacketError())
        CommsLog(2, "Comms: SendServerFull memory overflow\n");
    return PutMessageInQueue(packet.getMessageBody(), packet.getMessageLen(), device, false, true, false);
}

// Sent unreliably, because an old ping is of no use: the server accepts only the id of the latest
// round.
int Comms::SendPing(int device, int id, int sample)
{
    UDPPacket packet(HEADER_SIZE + MP_MESSAGES_LENGTHS[MP_MESSAGE_PING]);
    packet.addByte(MP_MESSAGE_PING);
    packet.addInt(id);
    packet.addInt(sample);
    packet.packMessage();
    if (packet.isPacketError())
        CommsLog(2, "Comms: SendPing memory overflow\n");
    return PutMessageInQueue(packet.getMessageBody(), packet.getMessageLen(), device, false, false, false);
}

// Sent reliably, so pending keeps its own copy and the local packet may go out of scope although
// copy is false.
int Comms::SendTimeSynctoClient(int device, int offset)
{
    UDPPacket packet(HEADER_SIZE + MP_MESSAGES_LENGTHS[MP_MESSAGE_TIMESYNC]);
    packet.addByte(MP_MESSAGE_TIMESYNC);
    packet.addInt(GetDeviceRtt(device));
    packet.addInt(offset);
    packet.packMessage();
    if (packet.isPacketError())
        CommsLog(2, "Comms: SendTimeSynctoClient memory overflow\n");
    return PutMessageInQueue(packet.getMessageBody(), packet.getMessageLen(), device, true, false, false);
}

#pragma once

#include "game/mp/GenericDataPacket.h"

/// Reader of one received message, type byte first, without the datagram header. In error from
/// the start when the size exceeds 2035 bytes (a datagram less its header).
class GamePacket : public GenericDataPacket
{
public:
    static constexpr int MAX_MESSAGE_SIZE = 2035;

    /// Reads a borrowed buffer of size bytes.
    GamePacket(unsigned char* buffer, int size);
    /// A zero-filled buffer of its own, filled with setMessageBody.
    explicit GamePacket(int size);
};

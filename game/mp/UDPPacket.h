#pragma once

#include "game/mp/GenericDataPacket.h"

/// Writer of one outgoing datagram: writing starts after the 13 bytes that the transport fills
/// with the datagram header. In error from the start when the size exceeds 2048 bytes.
class UDPPacket : public GenericDataPacket
{
public:
    static constexpr int HEADER_SIZE = 13;

    /// Writes into a borrowed buffer of size bytes.
    UDPPacket(unsigned char* buffer, int size);
    /// Writes into a zero-filled buffer of its own.
    explicit UDPPacket(int size);
};

/*
 * Passes the reserved header length and the datagram limit to the base packet.
 */
#include "game/mp/UDPPacket.h"

UDPPacket::UDPPacket(unsigned char* buffer, int size)
    : GenericDataPacket(buffer, size, false, HEADER_SIZE, MAX_DATAGRAM_SIZE)
{
}

UDPPacket::UDPPacket(int size) : GenericDataPacket(size, HEADER_SIZE, MAX_DATAGRAM_SIZE) {}

/*
 * Binds the generic packet to message-sized buffers read from byte 0.
 */
#include "game/mp/GamePacket.h"

GamePacket::GamePacket(unsigned char* buffer, int size)
    : GenericDataPacket(buffer, size, false, 0, MAX_MESSAGE_SIZE)
{
}

GamePacket::GamePacket(int size) : GenericDataPacket(size, 0, MAX_MESSAGE_SIZE) {}

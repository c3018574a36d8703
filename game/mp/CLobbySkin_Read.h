#pragma once

// Readers of the lobby answers' fields, shared by the lobby client's answer handlers. Each returns a
// new heap text owned by the caller (delete[]), or null when the field is not there.

#include "extern/Zentra/src/Online/Multiplayer/Common/DataPacket.h"

#include <cstring>

namespace LobbyRead
{

/// A short-length string.
inline char* String(DataPacket* packet)
{
    char* text = nullptr;
    short length = 0;
    if (!packet->getShortLenString(text, length))
    {
        delete[] text;
        return nullptr;
    }
    return text;
}

/// A blob, terminated; an empty blob gives the empty text.
inline char* Blob(DataPacket* packet)
{
    char* data = nullptr;
    short length = 0;
    if (!packet->getBlob(data, length))
    {
        delete[] data;
        return nullptr;
    }
    return data;
}

/// A byte, an int or a short into `field`; a field the answer lacks keeps its value.
inline void Field(DataPacket* packet, unsigned char& field)
{
    unsigned char value = 0;
    if (packet->getByte(value))
        field = value;
}

inline void Field(DataPacket* packet, int& field)
{
    int value = 0;
    if (packet->getInt(value))
        field = value;
}

inline void Field(DataPacket* packet, unsigned short& field)
{
    short value = 0;
    if (packet->getShort(value))
        field = static_cast<unsigned short>(value);
}

/// Both texts present and equal.
inline bool Same(const char* a, const char* b)
{
    return a && b && std::strcmp(a, b) == 0;
}

} // namespace LobbyRead

/*
 * Reads one sound label; an empty one still occupies 2 bytes in the stream.
 */
#include "game/objects/CContainerDestroySound.h"

#include "game/objects/CRecordReader.h"

bool CContainerDestroySound::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerDestroySound");
    reader.Read(m_sound);
    return reader.Ok();
}

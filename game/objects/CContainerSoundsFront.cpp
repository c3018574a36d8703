/*
 * Reads two strings, music before state, at least 2+2 = 4 bytes when both are empty.
 */
#include "game/objects/CContainerSoundsFront.h"

#include "game/objects/CRecordReader.h"

bool CContainerSoundsFront::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerSoundsFront");
    reader.Read(m_music);
    reader.Read(m_state);
    return reader.Ok();
}

/*
 * Reads the music and then its state; both are strings, so their order alone tells them apart.
 */
#include "game/objects/CContainerSoundsBack.h"

#include "game/objects/CRecordReader.h"

bool CContainerSoundsBack::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerSoundsBack");
    reader.Read(m_music);
    reader.Read(m_state);
    return reader.Ok();
}

/*
 * Reads a sound entry whose only field is the name string.
 */
#include "game/objects/CContainerSounds.h"

#include "game/objects/CRecordReader.h"

bool CContainerSounds::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerSounds");
    reader.Read(m_name);
    return reader.Ok();
}

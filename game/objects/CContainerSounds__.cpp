/*
 * Reads a level sound entry, a single name string and nothing more.
 */
#include "game/objects/CContainerSounds__.h"

#include "game/objects/CRecordReader.h"

bool CContainerSounds__::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerSounds__");
    reader.Read(m_name);
    return reader.Ok();
}

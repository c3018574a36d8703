/*
 * Reads one fire sound as two strings, the outdoor name before the indoor one.
 */
#include "game/objects/CContainerSounds_.h"

#include "game/objects/CRecordReader.h"

bool CContainerSounds_::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerSounds_");
    reader.Read(m_outdoor);
    reader.Read(m_indoor);
    return reader.Ok();
}

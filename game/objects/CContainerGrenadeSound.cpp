/*
 * Reads one grenade sound entry, a lone string with no number beside it.
 */
#include "game/objects/CContainerGrenadeSound.h"

#include "game/objects/CRecordReader.h"

bool CContainerGrenadeSound::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerGrenadeSound");
    reader.Read(m_name);
    return reader.Ok();
}

/*
 * Loads an actor's jumps, a record holding one list.
 */
#include "game/objects/CComponentJump.h"

#include "game/objects/CRecordReader.h"

bool CComponentJump::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentJump");
    reader.ReadList(m_jumps);
    return reader.Ok();
}

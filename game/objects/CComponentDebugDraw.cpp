/*
 * Loads the debug drawing record, which consists of one integer.
 */
#include "game/objects/CComponentDebugDraw.h"

#include "game/objects/CRecordReader.h"

bool CComponentDebugDraw::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentDebugDraw");
    reader.Read(m_value);
    return reader.Ok();
}

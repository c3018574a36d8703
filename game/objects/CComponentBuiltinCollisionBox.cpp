/*
 * Reads three floats and then seven ints, each array with a single Read call.
 */
#include "game/objects/CComponentBuiltinCollisionBox.h"

#include "game/objects/CRecordReader.h"

bool CComponentBuiltinCollisionBox::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentBuiltinCollisionBox");
    reader.Read(m_floats);
    reader.Read(m_values);
    return reader.Ok();
}

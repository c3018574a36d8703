/*
 * Reads a pair of floats and then a pair of ints through one reader.
 */
#include "game/objects/CComponentBuiltinCollisionPlane.h"

#include "game/objects/CRecordReader.h"

bool CComponentBuiltinCollisionPlane::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentBuiltinCollisionPlane");
    reader.Read(m_floats);
    reader.Read(m_values);
    return reader.Ok();
}

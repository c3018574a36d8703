/*
 * Reads four ints, a float and a string, so the record's size varies with the string.
 */
#include "game/objects/CComponentBuiltinTerrain.h"

#include "game/objects/CRecordReader.h"

bool CComponentBuiltinTerrain::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentBuiltinTerrain");
    reader.Read(m_values);
    reader.Read(m_float);
    reader.Read(m_name);
    return reader.Ok();
}

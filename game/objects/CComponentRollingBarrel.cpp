/*
 * Loads three names, then four floats, reading each array with a single call.
 */
#include "game/objects/CComponentRollingBarrel.h"

#include "game/objects/CRecordReader.h"

bool CComponentRollingBarrel::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentRollingBarrel");
    reader.Read(m_names);
    reader.Read(m_values);
    return reader.Ok();
}

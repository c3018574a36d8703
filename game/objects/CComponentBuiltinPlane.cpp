/*
 * Reads two sizes, an int and a colour; the int must be consumed to reach the colour.
 */
#include "game/objects/CComponentBuiltinPlane.h"

#include "game/objects/CRecordReader.h"

bool CComponentBuiltinPlane::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentBuiltinPlane");
    reader.Read(m_width);
    reader.Read(m_height);
    reader.Read(m_value);
    reader.Read(m_color);
    return reader.Ok();
}

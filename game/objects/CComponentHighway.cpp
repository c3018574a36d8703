/*
 * Loads a highway's settings, with the segment list ahead of the name, start value and offset.
 */
#include "game/objects/CComponentHighway.h"

#include "game/objects/CRecordReader.h"

bool CComponentHighway::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentHighway");
    reader.ReadList(m_segments);
    reader.Read(m_name);
    reader.Read(m_startValue);
    reader.Read(m_offset);
    return reader.Ok();
}

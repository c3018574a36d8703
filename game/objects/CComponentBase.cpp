/*
 * Reads the placement record as one fixed sequence; the order of the reads is the data format.
 */
#include "game/objects/CComponentBase.h"

#include "game/objects/CRecordReader.h"

bool CComponentBase::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentBase");
    reader.Read(m_id);
    reader.Read(m_position);
    reader.Read(m_rotation);
    reader.Read(m_scale);
    reader.Read(m_visible);
    return reader.Ok();
}

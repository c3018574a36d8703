/*
 * Loads one cover point; the three flags take one byte each, so the record is 12+4+8+3+4 = 31
 * bytes.
 */
#include "game/objects/CContainerCoverPoint.h"

#include "game/objects/CRecordReader.h"

bool CContainerCoverPoint::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerCoverPoint");
    reader.Read(m_position);
    reader.Read(m_facing);
    reader.Read(m_spare1);
    reader.Read(m_spare2);
    reader.Read(m_flag1);
    reader.Read(m_flag2);
    reader.Read(m_flag3);
    reader.Read(m_angle);
    return reader.Ok();
}

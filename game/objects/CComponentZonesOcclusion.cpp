/*
 * Fills an occlusion pair from the stream, first zone number before the second.
 */
#include "game/objects/CComponentZonesOcclusion.h"

#include "game/objects/CRecordReader.h"

bool CComponentZonesOcclusion::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentZonesOcclusion");
    reader.Read(m_zone1);
    reader.Read(m_zone2);
    return reader.Ok();
}

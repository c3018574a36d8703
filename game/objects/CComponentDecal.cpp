/*
 * Loads a decal's growth settings, where each minimum precedes its maximum, so swapping two reads
 * would exchange the bounds.
 */
#include "game/objects/CComponentDecal.h"

#include "game/objects/CRecordReader.h"

bool CComponentDecal::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentDecal");
    reader.Read(m_startScale);
    reader.Read(m_targetScaleMin);
    reader.Read(m_targetScaleMax);
    reader.Read(m_growTimeMin);
    reader.Read(m_growTimeMax);
    return reader.Ok();
}

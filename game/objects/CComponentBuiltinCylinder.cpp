/*
 * Reads the dimensions, then the caps, then the sides. The cap fields are read whether or not
 * m_closed is set, so the record has one layout for both cases.
 */
#include "game/objects/CComponentBuiltinCylinder.h"

#include "game/objects/CRecordReader.h"

bool CComponentBuiltinCylinder::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentBuiltinCylinder");
    reader.Read(m_radius);
    reader.Read(m_height);
    reader.Read(m_closed);
    reader.Read(m_topFaceType);
    reader.Read(m_topColor);
    reader.Read(m_bottomFaceType);
    reader.Read(m_bottomColor);
    reader.Read(m_sectors);
    reader.Read(m_sectorsEnabled);
    reader.Read(m_sectorFaceType);
    reader.Read(m_evenFacesColor);
    reader.Read(m_oddFacesColor);
    return reader.Ok();
}

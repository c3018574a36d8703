/*
 * Loads a lens flare, four floats that are told apart by their order alone, followed by the
 * billboard list.
 */
#include "game/objects/CComponentLensFlare.h"

#include "game/objects/CRecordReader.h"

bool CComponentLensFlare::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentLensFlare");
    reader.Read(m_azimuth);
    reader.Read(m_elevation);
    reader.Read(m_distance);
    reader.Read(m_scale);
    reader.ReadList(m_flares);
    return reader.Ok();
}

/*
 * Fills a portal's link from the stream: two zone numbers, then a flag, then an integer.
 */
#include "game/objects/CComponentZonesLink.h"

#include "game/objects/CRecordReader.h"

bool CComponentZonesLink::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentZonesLink");
    reader.Read(m_zone1);
    reader.Read(m_zone2);
    reader.Read(m_option);
    reader.Read(m_value);
    return reader.Ok();
}

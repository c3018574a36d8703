/*
 * Loads one link of a path: the waypoint's own id, its state and position, then the id of the next
 * waypoint, which is not resolved here.
 */
#include "game/objects/CComponentWaypoint.h"

#include "game/objects/CRecordReader.h"

bool CComponentWaypoint::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentWaypoint");
    reader.Read(m_id);
    reader.Read(m_enabled);
    reader.Read(m_position);
    reader.Read(m_next);
    reader.Read(m_options);
    reader.Read(m_value);
    reader.Read(m_option);
    return reader.Ok();
}

/*
 * Loads a path follower's settings, the speed first and then the starting waypoint's id.
 */
#include "game/objects/CComponentFollowWaypoint.h"

#include "game/objects/CRecordReader.h"

bool CComponentFollowWaypoint::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentFollowWaypoint");
    reader.Read(m_speed);
    reader.Read(m_startWaypoint);
    return reader.Ok();
}

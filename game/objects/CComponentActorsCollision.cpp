/*
 * Reads the capsule's radius, standing height and crouch height, in the order the stream holds
 * them.
 */
#include "game/objects/CComponentActorsCollision.h"

#include "game/objects/CRecordReader.h"

bool CComponentActorsCollision::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentActorsCollision");
    reader.Read(m_radius);
    reader.Read(m_height);
    reader.Read(m_crouchHeight);
    return reader.Ok();
}

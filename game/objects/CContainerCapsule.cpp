#include "game/objects/CContainerCapsule.h"

#include "game/objects/CRecordReader.h"

bool CContainerCapsule::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerCapsule");
    reader.Read(m_length);
    reader.Read(m_radius);
    reader.Read(m_position);
    reader.Read(m_rotation);
    reader.Read(m_bodyValues);
    reader.Read(m_node);
    reader.Read(m_set);
    return reader.Ok();
}

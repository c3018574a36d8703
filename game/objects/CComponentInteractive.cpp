/*
 * Loads an interaction's settings; the script text sits between the distance and angle limits and
 * the type that selects the interaction.
 */
#include "game/objects/CComponentInteractive.h"

#include "game/objects/CRecordReader.h"

bool CComponentInteractive::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentInteractive");
    reader.Read(m_active);
    reader.Read(m_values);
    reader.Read(m_distance);
    reader.Read(m_angle);
    reader.Read(m_script);
    reader.Read(m_interactionType);
    reader.Read(m_mesh);
    return reader.Ok();
}

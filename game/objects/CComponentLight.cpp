/*
 * Loads a point light's settings, with the colour ahead of the near and far distances.
 */
#include "game/objects/CComponentLight.h"

#include "game/objects/CRecordReader.h"

bool CComponentLight::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentLight");
    reader.Read(m_value);
    reader.Read(m_color);
    reader.Read(m_switch);
    reader.Read(m_near);
    reader.Read(m_far);
    return reader.Ok();
}

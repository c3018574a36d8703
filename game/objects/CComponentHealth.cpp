/*
 * Loads health settings: the starting values, three animation lists with different element types,
 * then two material sets, each as Collada file before material name.
 */
#include "game/objects/CComponentHealth.h"

#include "game/objects/CRecordReader.h"

bool CComponentHealth::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentHealth");
    reader.Read(m_health);
    reader.Read(m_immortal);
    reader.Read(m_value);
    reader.ReadList(m_animations1);
    reader.ReadList(m_animations2);
    reader.ReadList(m_animations3);
    reader.Read(m_hurtCollada);
    reader.Read(m_hurtMaterial);
    reader.Read(m_secondCollada);
    reader.Read(m_secondMaterial);
    return reader.Ok();
}

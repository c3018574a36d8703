#include "game/objects/CComponentProjectile.h"

#include "game/objects/CRecordReader.h"

bool CComponentProjectile::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentProjectile");
    reader.Read(m_noFlight);
    reader.Read(m_hitValue);
    reader.Read(m_speed);
    reader.Read(m_value1);
    reader.Read(m_hitValue2);
    reader.Read(m_growth);
    reader.Read(m_animation1);
    reader.Read(m_animation2);
    reader.Read(m_launchValue);
    reader.Read(m_steering);
    reader.Read(m_effect);
    reader.ReadList(m_sounds);
    reader.Read(m_trail);
    reader.Read(m_name);
    reader.Read(m_trailNode);
    reader.Read(m_value2);
    return reader.Ok();
}

/*
 * Loads a projectile's flight, damage, effect and sound settings, keeping the numbers in the
 * stream's own units.
 */
#include "game/objects/CComponentProjectile.h"

#include "game/objects/CRecordReader.h"

bool CComponentProjectile::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentProjectile");
    reader.Read(m_stationary);
    reader.Read(m_damage);
    reader.Read(m_speed);
    reader.Read(m_launchOffset);
    reader.Read(m_radius);
    reader.Read(m_growthRate);
    reader.Read(m_launchClip);
    reader.Read(m_flightClip);
    reader.Read(m_gravity);
    reader.Read(m_homingRate);
    reader.Read(m_deathEffect);
    // The sounds are container entries, so they go through ReadList instead of Read.
    reader.ReadList(m_deathSounds);
    reader.Read(m_hasTrail);
    // Nothing uses this name, but the read must stay: it moves the stream on to m_trailNode.
    reader.Read(m_name);
    reader.Read(m_trailNode);
    reader.Read(m_value2);
    return reader.Ok();
}

/*
 * Reads a bullet's settings in one sequence, including two values that are kept only to stay in
 * step.
 */
#include "game/objects/CComponentBullet.h"

#include "game/objects/CRecordReader.h"

bool CComponentBullet::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentBullet");
    reader.Read(m_textureName);
    reader.Read(m_speed);
    reader.Read(m_bulletTimeSpeed);
    reader.Read(m_tracerWidth);
    reader.Read(m_tracerLength);
    reader.Read(m_maxSurfaces);
    // A list of varying length, so the position of each later field depends on its count.
    reader.Read(m_passableTypes);
    reader.Read(m_unused1);
    reader.Read(m_explosionObject);
    reader.Read(m_splashRadius);
    reader.Read(m_splashEdgeDamage);
    reader.Read(m_splashCenterDamage);
    reader.Read(m_unused2);
    return reader.Ok();
}

/*
 * Loads a destructible prop's settings, from hit points through effects and sounds to the blast,
 * in the one order the stream has them.
 */
#include "game/objects/CComponentDestroyable.h"

#include "game/objects/CRecordReader.h"

bool CComponentDestroyable::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentDestroyable");
    reader.Read(m_hitPoints);
    reader.Read(m_children);
    reader.Read(m_hitStages);
    reader.Read(m_text);
    reader.Read(m_destroyAnimation);
    reader.ReadList(m_hitProperties);
    reader.Read(m_hitEffect);
    reader.Read(m_hitEffectNode);
    reader.Read(m_dieEffect);
    reader.Read(m_dieEffectNode);
    reader.ReadList(m_destroySounds);
    reader.Read(m_script);
    reader.Read(m_decalObject);
    reader.Read(m_blastRadius);
    // The edge value precedes the centre value; both are floats, so a swap would still load but
    // invert the blast's falloff.
    reader.Read(m_blastEdgeDamage);
    reader.Read(m_blastCentreDamage);
    reader.Read(m_blastHitsPlayer);
    reader.Read(m_blastFlag);
    reader.Read(m_disableCollision);
    reader.Read(m_hideWhenUnseen);
    return reader.Ok();
}

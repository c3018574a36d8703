/*
 * Serialises the records of destroyable, affectable and rolling-barrel props into bare body bytes.
 * Each function walks its input in one fixed order, and variable lists are preceded by their
 * length. The result carries no type or size, so it can go into an object's instance bytes or a
 * library record.
 */
#include "tools/lvc/PropRecords.h"

namespace lvc
{

GolBytes DestroyableBytes(const Destroyable& record)
{
    GolBytes bytes;
    bytes.Int(record.hitPoints);
    bytes.Int(static_cast<std::int32_t>(record.children.size()));
    for (std::int32_t child : record.children)
        bytes.Int(child);
    bytes.Flag(record.hitStages).Str(record.text).Str(record.destroyAnimation);
    // Each entry holds two strings and so varies in length; a reader has to walk them one by one,
    // and an empty list is just a zero.
    bytes.Int(static_cast<std::int32_t>(record.hitProperties.size()));
    for (const HitProperty& property : record.hitProperties)
        bytes.Int(property.threshold).Str(property.animation).Str(property.sound);
    bytes.Int(record.hitEffect).Str(record.hitEffectNode).Int(record.dieEffect).Str(record.dieEffectNode);
    bytes.Int(static_cast<std::int32_t>(record.destroySounds.size()));
    for (const std::string& sound : record.destroySounds)
        bytes.Str(sound);
    bytes.Str(record.script).Int(record.decalObject).Int(record.blastRadius);
    // Edge damage goes before centre damage. Both are floats, so swapping them would leave the
    // size unchanged and go unnoticed there.
    bytes.Float(record.blastEdgeDamage).Float(record.blastCentreDamage);
    bytes.Flag(record.blastHitsPlayer)
        .Flag(record.blastFlag)
        .Flag(record.disableCollision)
        .Flag(record.hideWhenUnseen);
    return bytes;
}

GolBytes AffectableBytes(float radius)
{
    GolBytes bytes;
    bytes.Float(radius);
    return bytes;
}

GolBytes RollingBarrelBytes(const RollingBarrel& record)
{
    GolBytes bytes;
    bytes.Str(record.node).Str(record.rollClip).Str(record.effect);
    bytes.Float(record.minDistance).Float(record.maxDistance).Float(record.damageRadius).Float(record.damage);
    return bytes;
}

} // namespace lvc

#pragma once

// Records of the level's props: the destroyable (component 47), the affectable (53) and the rolling
// barrel (61), as per-instance bytes of an object's level record or as library records.

#include "tools/lvc/LvcWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lvc
{

struct HitProperty
{
    std::int32_t threshold = 0;
    std::string animation;
    std::string sound;
};

struct Destroyable
{
    std::int32_t hitPoints = 100;
    std::vector<std::int32_t> children;
    bool hitStages = true;
    std::string text;
    std::string destroyAnimation;
    std::vector<HitProperty> hitProperties;
    std::int32_t hitEffect = 0;
    std::string hitEffectNode;
    std::int32_t dieEffect = 0;
    std::string dieEffectNode;
    std::vector<std::string> destroySounds;
    std::string script;
    std::int32_t decalObject = 0;
    std::int32_t blastRadius = 0;
    float blastEdgeDamage = 0.0f;
    float blastCentreDamage = 0.0f;
    bool blastHitsPlayer = false;
    bool blastFlag = true;
    bool disableCollision = false;
    bool hideWhenUnseen = false;
};

struct RollingBarrel
{
    std::string node = "barrel";
    std::string rollClip = "roll";
    std::string effect;
    float minDistance = 300.0f;
    float maxDistance = 600.0f;
    float damageRadius = 200.0f;
    float damage = 50.0f;
};

GolBytes DestroyableBytes(const Destroyable& record);
/// One float: the alert radius.
GolBytes AffectableBytes(float radius);
GolBytes RollingBarrelBytes(const RollingBarrel& record);

} // namespace lvc

// Another player's shot replayed on this device from the match's launch-bullet message.
#include "game/combat/CWeaponComponent.h"

#include "game/combat/CBulletComponent.h"
#include "game/combat/CBulletsManager.h"
#include "game/level/CLevel.h"
#include "game/objects/CComponentWeapon.h"
#include "game/objects/CGameObject.h"
#include "game/objects/GameRandom.h"
#include "engine/core/vitrelMath.h"
#include <cmath>

namespace
{

/// The weapon whose replayed shots carry the rocket damage type.
constexpr int kRocketDamageWeaponId = 9121;

} // namespace

// Damage is drawn once before any launch, so all pellets of one shot carry the same value and
// differ only in where they end. With no settings or no level the result is 0 and nothing is
// launched.
int CWeaponComponent::LaunchReplayedShot(const vitrel::core::vector3df& start,
                                         const vitrel::core::vector3df& end, bool explosive,
                                         int collisionType, int shotTime)
{
    const CComponentWeapon* weapon = GetWeaponTemplate();
    CLevel* level = CLevel::GetLevel();
    if (!weapon || !level)
        return 0;

    float damage = GetWeaponDamage();
    int damageType = GetWeaponID() == kRocketDamageWeaponId ? kDamageRocket : kDamageBullet;
    // This test comes after the weapon id's, so an explosive shot of weapon 9121 carries the
    // explosion type instead of the rocket one.
    if (explosive)
    {
        damage *= CBulletsManager::GetExplosiveDamageMultiplier(weapon->m_upgradeItem);
        damageType = kDamageExplosion;
    }

    auto launch = [&](const vitrel::core::vector3df& to, ECollisionTypes type, bool firstPellet)
    {
        // The bullet object is looked up anew for each launch, so a failed lookup costs that one
        // pellet and the loop goes on with the next.
        CGameObject* object = level->GetElementById(weapon->m_bulletObject, true, true);
        auto* bullet =
            object ? dynamic_cast<CBulletComponent*>(object->GetComponent(CBulletComponent::kType)) : nullptr;
        if (!bullet)
            return 0;
        bullet->SetSurfaceType(type);
        bullet->Launch(start, to, false, damageType, wielder, vitrel::core::vector3df(0.0f, 0.0f, 0.0f),
                       shotTime, damage, true, GetWeaponID(), firstPellet);
        return 1;
    };

    if (weapon->m_pellets < 2)
        return launch(end, static_cast<ECollisionTypes>(collisionType), true);

    // The shooter sent only its aim line: every pellet is spread and cast here again.
    const int distance = static_cast<int>((end - start).getLength());
    int launched = 0;
    for (int i = 0; i < weapon->m_pellets; ++i)
    {
        vitrel::core::vector3df pelletEnd = end;
        // With an accuracy of 70, draws of 0 to 69 keep the pellet on the aim line and 70 to 99
        // deviate it.
        if (random(0, 100) >= weapon->m_accuracy)
        {
            const float angle = getRand(-weapon->m_spread, weapon->m_spread);
            // Offset at the far end of the line: a distance of 1000 at 30 degrees gives 500. A
            // negative angle only reverses the random direction.
            const float reach = static_cast<float>(distance) * std::sin(angle * vitrel::core::DEGTORAD);
            vitrel::core::vector3df unit(getRand(-1.0f, 1.0f), getRand(-1.0f, 1.0f), getRand(-1.0f, 1.0f));
            const float length = unit.getLength();
            // A draw of zero length has no direction and dividing by it would give NaN; such a
            // pellet stays on the aim line.
            if (length > 0.0f)
                unit /= length;
            pelletEnd += unit * reach;
        }
        vitrel::core::vector3df hitPoint = pelletEnd;
        vitrel::core::triangle3df hitTriangle;
        ECollisionTypes type = ECT_NotSet;
        if (!level->RayCollision(start, pelletEnd, hitPoint, hitTriangle, type, false, true))
        {
            hitPoint = pelletEnd;
            type = ECT_NotSet;
        }
        launched += launch(hitPoint, type, i == 0);
    }
    return launched;
}

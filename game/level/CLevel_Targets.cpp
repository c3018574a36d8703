/*
 * Finds what a ray strikes among the objects of the level's active zones. Each object is filtered
 * first and tested against the ray last, and its hit competes by squared distance for one of two
 * records. In a team match, participants of the given team compete only for the teammate record.
 */
#include "game/level/CLevel.h"

#include "game/objects/TTarget.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/level/Capsule.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IComponent.h"
#include "game/objects/ITargetable.h"

namespace
{
/// Destroyable objects (crates, barrels) are shot through unless they fight as non-human enemies.
constexpr int kDestroyableComponent = 47;

// Null when the object has no targetable component or that component does not implement
// ITargetable, so callers must check.
const ITargetable* targetableOf(CGameObject* object)
{
    return dynamic_cast<const ITargetable*>(object->m_targetableComponent);
}
} // namespace

bool CLevel::GetTargetHitByRay(TTarget& target, TTarget& teammate, const Capsule& ray, CGameObject* shooter,
                               bool /*playerShot*/, int team)
{
    // Both records are cleared before any early return, so hits from an earlier ray cannot compete
    // with this one's.
    target = TTarget();
    teammate = TTarget();
    if (!m_zonesManager)
        return false;
    const MpManager* match = MpManager::Singleton;
    const bool teamMatch = match && match->IsMultiplayerGame() && match->IsTeamGame();
    for (CZone* zone : m_zonesManager->GetZones())
    {
        if (!zone || zone->GetActiveCount() <= 0)
            continue;
        for (CGameObject* object : zone->GetObjects())
        {
            if (!object || object == shooter)
                continue;
            const ITargetable* targetable = targetableOf(object);
            if (object->GetComponent(kDestroyableComponent) && !(targetable && targetable->IsNonHumanEnemy()))
                continue;
            TTarget hit;
            if (teamMatch)
            {
                const MpPlayer* participant = match->GetMpPlayer(object);
                if (participant && participant->m_team == team)
                {
                    if (object->CheckCollisionWithRay(ray, hit, false) &&
                        hit.distanceSq < teammate.distanceSq)
                        teammate = hit;
                    // A teammate never becomes the target, even when the ray misses, and skips the
                    // visibility and death tests below.
                    continue;
                }
            }
            if (!targetable || !object->IsTargetable() || !object->IsTargetVisible() ||
                !object->IsVisible() || object->IsDead())
                continue;
            // Each object fills a fresh record; the nearest hit along the ray wins.
            if (object->CheckCollisionWithRay(ray, hit, false) && hit.distanceSq < target.distanceSq)
                target = hit;
        }
    }
    // A teammate hit alone returns false. With a teammate at distanceSq 4 and an enemy at 9, both
    // records are filled and the result is true.
    return target.object != nullptr;
}

/*
 * Chooses, claims and releases the soldier's cover point and holds the tests that judge one.
 * ChooseCover walks the zone's points from nearest to farthest and claims the first that is free,
 * within the radius, safe and not behind the soldier. A claim lives in two places, the soldier's
 * cover and the point's reservedBy, so ReserveCover and LeaveCurrentCover change both together.
 * The safety test depends on the threats list being filled beforehand.
 */
#include "game/combat/CSoldierAIComponent.h"

#include "game/actors/CMotionComponent.h"
#include "game/level/CLevel.h"
#include "game/level/CZone.h"
#include "game/objects/CCoverPoint.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IAwareness.h"
#include "game/objects/CComponentSoldierAI.h"

#include <algorithm>
#include <cmath>

namespace
{

using vector3df = vitrel::core::vector3d<float>;

} // namespace

// The soldier's present cover is a candidate too, so true does not mean that the cover changed.
// Choosing it again still goes through ReserveCover, which restarts timeInCover and clears
// inCover.
bool CSoldierAIComponent::ChooseCover()
{
    auto* zone = static_cast<CZone*>(m_owner->GetZone());
    if (zone == nullptr || settings == nullptr)
        return false;
    // The zone's cover list is sorted in place by squared distance, nearest first; equal
    // distances keep the order the list already had, which is the one the last choice left.
    struct Candidate
    {
        float distanceSq;
        CCoverPoint* point;
    };
    std::vector<CCoverPoint*>& list = zone->GetCoverPointsToSort();
    std::vector<Candidate> candidates;
    candidates.reserve(list.size());
    const vector3df& own = m_owner->GetPosition();
    for (CCoverPoint* point : list)
        candidates.push_back(Candidate{own.getDistanceFromSQ(point->position), point});
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.distanceSq < b.distanceSq; });
    // Both lists have the same length here, since one candidate was made for each point.
    for (std::size_t i = 0; i < candidates.size(); ++i)
        list[i] = candidates[i].point;
    const float limitSq = settings->m_coverRadius * settings->m_coverRadius;
    for (const Candidate& candidate : candidates)
    {
        CCoverPoint* point = candidate.point;
        CGameObject* carrier = point->object;
        // A point without a carrier object counts as usable.
        if (carrier != nullptr && !carrier->IsEnabled())
            continue;
        if (point->reservedBy != nullptr && point->reservedBy != m_owner)
            continue;
        // The candidates are sorted, so the rest are at least as far away and the search can end.
        // A radius of 500 gives a limit of 250000, and a point exactly on it still passes.
        if (candidate.distanceSq > limitSq)
            break;
        if (CheckCoverIsSafe(point) && !CheckCoverIsBehind(point))
        {
            ReserveCover(point);
            return true;
        }
    }
    return false;
}

void CSoldierAIComponent::ReserveCover(CCoverPoint* point)
{
    // Leaving must come first: if the point is already the current cover, leaving afterwards would
    // wipe the new claim.
    LeaveCurrentCover();
    cover = point;
    point->reservedBy = m_owner;
}

void CSoldierAIComponent::LeaveCurrentCover()
{
    if (cover != nullptr)
    {
        cover->reservedBy = nullptr;
        cover = nullptr;
    }
    timeInCover = 0;
    // Reads inCover before it is cleared below; a soldier still on its way to the cover is not
    // stopped here.
    if (inCover)
        if (auto* motion = static_cast<CMotionComponent*>(m_owner->GetComponent(CMotionComponent::kType)))
            motion->StopMotion(false);
    inCover = false;
}

// Safe means that, seen from each threat, the flat direction to the point lies close enough to the
// point's own direction. With direction (1, 0) and cosAngle 0.5, a threat at 100 units on the
// negative X side gives 1 and passes, while one straight to the side gives 0 and fails. With no
// threats the point is safe.
bool CSoldierAIComponent::CheckCoverIsSafe(CCoverPoint* point)
{
    CLevel* level = CLevel::GetLevel();
    IAwareness* awareness = Awareness();
    CGameObject* target = awareness != nullptr ? awareness->GetCurrentTarget() : nullptr;
    // For a team 0 soldier whose target is the player, the threats are not looked at and every
    // point passes.
    if (settings != nullptr && settings->m_team == 0 && target != nullptr && level != nullptr &&
        target == level->GetPlayer())
        return true;
    const vector3df& direction = point->direction;
    for (CGameObject* threat : threats)
    {
        if (threat == nullptr)
            continue;
        vector3df u = point->position - threat->GetPosition();
        u.Z = 0.0f;
        // A threat standing on the point leaves a zero vector, whose product is 0, instead of
        // dividing by zero.
        if (u.getLength() != 0.0f)
            u.normalize();
        if (!(point->cosAngle < u.X * direction.X + u.Y * direction.Y))
            return false;
    }
    return true;
}

bool CSoldierAIComponent::CheckCoverIsBehind(CCoverPoint* point)
{
    vector3df u = point->position - m_owner->GetPosition();
    if (u.getLength() != 0.0f)
        u.normalize();
    const vector3df& facing = m_owner->GetFront();
    const double dot = static_cast<double>(u.X) * facing.X + static_cast<double>(u.Y) * facing.Y +
                       static_cast<double>(u.Z) * facing.Z;
    // With a unit facing, -0.7 is about 134 degrees off the front, so only a cone of some 46
    // degrees around the back is refused. A point at the soldier's own position gives 0 and is not
    // behind.
    return dot < -0.7;
}

bool CSoldierAIComponent::IsNearCover(CCoverPoint* point)
{
    auto* motion = static_cast<CMotionComponent*>(m_owner->GetComponent(CMotionComponent::kType));
    // Without a motion the length is 0, and the strict comparison below then fails for every
    // distance.
    const float length = motion != nullptr ? motion->GetForwardJumpLen() : 0.0f;
    return m_owner->GetPosition().getDistanceFrom(point->position) < length;
}

bool CSoldierAIComponent::CheckCanJumpToCover(CCoverPoint* point)
{
    auto* motion = static_cast<CMotionComponent*>(m_owner->GetComponent(CMotionComponent::kType));
    CLevel* level = CLevel::GetLevel();
    if (motion == nullptr || level == nullptr)
        return false;
    const float distance = m_owner->GetPosition().getDistanceFrom(point->position);
    // Refuses points too near as well as too far: a jump length of 200 accepts distances from 170
    // to 230.
    if (std::fabs(distance - motion->GetForwardJumpLen()) > 30.0f)
        return false;
    const vector3df raise(0.0f, 0.0f, 10.0f);
    IZone* pointZone = point->object != nullptr ? point->object->GetZone() : nullptr;
    return level->VisibilityCheck(m_owner->GetPosition() + raise, m_owner->GetZone(), point->position + raise,
                                  pointZone, true, true);
}

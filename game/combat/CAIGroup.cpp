/*
 * Keeps the members of one enemy group with their flag bits, and at most one kill-target
 * objective. Activate and Deactivate maintain the active bits and the cached group state. Once
 * SetObjective_KillTarget has set a target, members claim it through RequestTarget until the quota
 * is full, and an assigned member that is deactivated has the target offered to another. Objects
 * are not owned, so ForgetObject has to run before one is deleted.
 */
#include "game/combat/CAIGroup.h"

#include "game/objects/CGameObject.h"

#include <algorithm>

CAIGroup::TGroupMember* CAIGroup::FindMember(CGameObject* object)
{
    // The result points into the vector, so it must not be kept across an addition or removal of
    // members.
    for (TGroupMember& member : members)
        if (member.object == object)
            return &member;
    return nullptr;
}

void CAIGroup::AddMember(CGameObject* object)
{
    members.push_back(TGroupMember{object, 0});
}

void CAIGroup::RemoveMember(CGameObject* object)
{
    auto found = std::find_if(members.begin(), members.end(),
                              [object](const TGroupMember& member) { return member.object == object; });
    if (found != members.end())
        members.erase(found);
}

void CAIGroup::ForgetObject(CGameObject* object)
{
    // remove_if only moves the kept entries forward; the erase then cuts off the leftover tail.
    members.erase(std::remove_if(members.begin(), members.end(),
                                 [object](const TGroupMember& member) { return member.object == object; }),
                  members.end());
    if (objectiveTarget == object)
    {
        objectiveTarget = nullptr;
        objective = OBJECTIVE_NONE;
    }
    // Recomputed from the remaining entries, because the erased one may have been the last active
    // member.
    isActive = std::any_of(members.begin(), members.end(),
                           [](const TGroupMember& member) { return (member.flags & MEMBER_ACTIVE) != 0; })
                   ? 1
                   : 0;
}

void CAIGroup::Activate(CGameObject* object)
{
    if (TGroupMember* member = FindMember(object))
        member->flags |= MEMBER_ACTIVE;
    isActive = 1;
}

void CAIGroup::Deactivate(CGameObject* object)
{
    // Cleared first and rebuilt in the loop. The leaving object's bit is dropped before the test
    // at the loop's end, so it cannot keep the group active itself.
    isActive = 0;
    bool released = false;
    for (TGroupMember& member : members)
    {
        if (member.object == object)
        {
            member.flags &= ~MEMBER_ACTIVE;
            // Only an entry that held the assignment releases it; an unassigned member leaves
            // without a hand-over.
            if (member.flags & MEMBER_ASSIGNED)
            {
                member.flags &= ~(MEMBER_ACTIVE | MEMBER_ASSIGNED);
                released = true;
            }
        }
        if (member.flags & MEMBER_ACTIVE)
            isActive = 1;
    }
    if (objective != OBJECTIVE_KILL_TARGET || !released || objectiveTarget == nullptr)
        return;
    // The released assignment goes to the nearest free active member; the first of equals wins.
    TGroupMember* nearest = nullptr;
    float nearestSq = 0.0f;
    const vitrel::core::vector3d<float>& target = objectiveTarget->GetPosition();
    for (TGroupMember& member : members)
    {
        // Masking both bits and comparing with the active one accepts 0x1 and rejects 0x3 (already
        // assigned) and 0x0 (inactive), which also excludes the leaving object.
        if ((member.flags & (MEMBER_ACTIVE | MEMBER_ASSIGNED)) != MEMBER_ACTIVE || member.object == nullptr)
            continue;
        const float distanceSq = member.object->GetPosition().getDistanceFromSQ(target);
        if (nearest == nullptr || distanceSq < nearestSq)
        {
            nearest = &member;
            nearestSq = distanceSq;
        }
    }
    if (nearest != nullptr)
    {
        // The event carries the address of this local copy, so the receiver must read it during
        // the call. The assigned bit is not set here; only RequestTarget sets it.
        CGameObject* handed = objectiveTarget;
        nearest->object->OnEvent(kTargetHandOverEvent, &handed);
    }
}

void CAIGroup::Update(int /*elapsedMs*/)
{
    if (isActive && objective == OBJECTIVE_KILL_TARGET && objectiveTarget != nullptr &&
        objectiveTarget->IsDead())
    {
        objectiveTarget = nullptr;
        objective = OBJECTIVE_NONE;
    }
}

void CAIGroup::SetObjective_KillTarget(CGameObject* target, int quotaPercent)
{
    objective = target != nullptr ? OBJECTIVE_KILL_TARGET : OBJECTIVE_NONE;
    objectiveTarget = target;
    objectiveQuota = quotaPercent;
    // Old assignments must go, or their holders would receive the new target without passing the
    // quota check.
    for (TGroupMember& member : members)
        member.flags &= ~MEMBER_ASSIGNED;
}

CGameObject* CAIGroup::RequestTarget(CGameObject* requester)
{
    if (objective != OBJECTIVE_KILL_TARGET || objectiveTarget == nullptr)
        return nullptr;
    TGroupMember* self = FindMember(requester);
    if (self == nullptr)
        return nullptr;
    // Answered before the quota test; otherwise an assigned member asking again would be refused
    // once the quota is full.
    if (self->flags & MEMBER_ASSIGNED)
        return objectiveTarget;
    int assigned = 0;
    for (const TGroupMember& member : members)
        if (member.flags & MEMBER_ASSIGNED)
            ++assigned;
    // The quota is a percentage of the members; at least one member may take the objective.
    const int quota = std::max(1, static_cast<int>(members.size()) * objectiveQuota / 100);
    // Integer division rounds down: 5 members at 50 percent give 2, so a third requester gets
    // null; 3 members at 20 percent give 0, raised to 1.
    if (assigned >= quota)
        return nullptr;
    self->flags |= MEMBER_ASSIGNED;
    return objectiveTarget;
}

CGameObject* CAIGroup::RequestTargetOnObjective(CGameObject* requester)
{
    if (objective != OBJECTIVE_KILL_TARGET)
        return nullptr;
    TGroupMember* self = FindMember(requester);
    return self != nullptr && (self->flags & MEMBER_ASSIGNED) ? objectiveTarget : nullptr;
}

bool CAIGroup::CanChooseOtherTargenOnObjective(CGameObject* member) const
{
    // The first matching entry decides; an object that is not a member is free to choose.
    for (const TGroupMember& entry : members)
        if (entry.object == member)
            return (entry.flags & MEMBER_ASSIGNED) == 0;
    return true;
}

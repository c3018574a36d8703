#pragma once

#include <vector>

class CGameObject;

/// An enemy group of the AI controller: its members with their active and objective flags, and a
/// kill-target objective that may be handed from a leaving member to the nearest free one. Owned
/// by the controller. Main thread only.
class CAIGroup
{
public:
    /// Member flag bits.
    enum
    {
        MEMBER_ACTIVE = 0x1,  ///< registered as an enemy now
        MEMBER_ASSIGNED = 0x2 ///< assigned to the group objective
    };
    /// Objectives.
    enum
    {
        OBJECTIVE_NONE = 0,
        OBJECTIVE_KILL_TARGET = 1
    };
    /// The object event that hands the objective's target to a member (data: `CGameObject**`).
    static constexpr int kTargetHandOverEvent = 19;

    struct TGroupMember
    {
        CGameObject* object = nullptr;
        int flags = 0;
    };

    explicit CAIGroup(int id) : id(id) {}

    int GetId() const { return id; }
    bool IsActive() const { return isActive != 0; }
    const std::vector<TGroupMember>& GetMembers() const { return members; }

    /// Appends an entry with flags 0 (duplicates allowed).
    void AddMember(CGameObject* object);
    /// Erases the first entry of `object`, keeping the others' order.
    void RemoveMember(CGameObject* object);
    /// Erases every entry of `object` and forgets it as the objective's target (an object deleted
    /// by a zone unload); the group stays active while another entry is active.
    void ForgetObject(CGameObject* object);
    /// Marks the first entry of `object` active and the group active.
    void Activate(CGameObject* object);
    /// Clears the active bit of every entry of `object` (and its assignment); hands a released
    /// kill-target objective to the nearest active unassigned member through object event 19.
    void Deactivate(CGameObject* object);
    /// Drops a kill-target objective whose target died.
    void Update(int elapsedMs);

    // The kill-target objective (nothing in the game sets one).
    void SetObjective_KillTarget(CGameObject* target, int quotaPercent);
    /// Assigns `requester` to the objective when fewer than the quota of members are assigned;
    /// the objective's target when assigned, else null.
    CGameObject* RequestTarget(CGameObject* requester);
    /// The objective's target for a member already assigned to it, else null.
    CGameObject* RequestTargetOnObjective(CGameObject* requester);
    /// Whether `member` may leave the objective's target for another one (it is not assigned).
    bool CanChooseOtherTargenOnObjective(CGameObject* member) const;
    bool HasObjective() const { return objective != OBJECTIVE_NONE; }
    CGameObject* GetObjectiveTarget() const { return objectiveTarget; }
    int GetObjective() const { return objective; }

private:
    TGroupMember* FindMember(CGameObject* object);

    int id;
    unsigned char isActive = 0;
    std::vector<TGroupMember> members;
    CGameObject* objectiveTarget = nullptr;
    int objectiveQuota = 0;
    int objective = OBJECTIVE_NONE;
};

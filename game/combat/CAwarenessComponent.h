#pragma once

#include "engine/core/vector3d.h"
#include "game/objects/IAwareness.h"
#include "game/objects/IComponent.h"
#include "game/objects/IEventRecv.h"

#include <vector>

class CComponentAwareness;
class CGameObject;
class IZone;

/// One candidate of a detection pass.
struct CTarget
{
    /// Grading bits.
    enum
    {
        CANDIDATE = 0x1,
        VISIBLE = 0x2, ///< the line of sight is free
        IN_VIEW = 0x4, ///< inside the view distance and the view cone
        SENSED = 0x8,  ///< inside the sense distance
        IN_MELEE = 0x10,
        SEEN = 0x20, ///< seen this pass
        NEW = 0x40,  ///< newly noticed
        IN_ATTACK = 0x80,
        IN_CLOSE = 0x100 ///< within 0.8 of the attack range
    };

    CGameObject* object = nullptr;
    int flags = CANDIDATE;
    float score = 0.0f;
    /// Squared 3D distance from the owner.
    float distanceSq = 0.0f;
    /// Zero and null unless the candidate was in view.
    vitrel::core::vector3d<float> lastSeenPosition{0.0f, 0.0f, 0.0f};
    IZone* lastSeenZone = nullptr;

    /// The detection order: visible before hidden, then nearer (3D) first.
    bool operator<(const CTarget& other) const;
};

/// The perception of a non-player character (component id 21). Every 5 × (candidates + 1) frames
/// it grades the candidate targets around its owner by distance, view cone and line of sight,
/// orders them and publishes the best as the current target with its perception flags. It holds
/// the alert state, which sets the view cone and distance, and reports the target's last known
/// position to the AI controller. Follows global event 36 so that no target outlives its object.
/// Main thread only.
class CAwarenessComponent : public IComponent, public IAwareness, public IEventRecv
{
public:
    static constexpr int kType = 21;
    /// The player component's id, whose object is told when enemies take or drop it as target.
    static constexpr int kPlayerComponentType = 33;

    explicit CAwarenessComponent(CGameObject* owner);
    ~CAwarenessComponent() override;

    int GetType() const override { return kType; }
    /// Every component event is ignored.
    void OnEvent(int eventId, const void* data) override {}
    /// With a stream: reads an own record (nine floats); without: the shared template record.
    void Load(CMemoryStream* stream) override;
    /// Calls `ReInit`.
    void Init() override;
    /// Makes the component calm.
    void ReInit() override;
    /// Clears the shoot target and the current target; calm view cosine 0, countdown 1, calm.
    void ResetComponent() override;
    /// The countdown step; a detection pass when it is due.
    void Update(int elapsedMs) override;

    // IAwareness
    void Alert(bool alerted, bool propagate) override;
    bool IsAlerted() const override { return isAlerted != 0; }
    CGameObject* GetCurrentTarget() const override { return currentTarget; }
    void SetCurrentTarget(CGameObject* target) override;
    CGameObject* GetShootTarget() const override { return shootTarget; }
    void SetShootTarget(CGameObject* target) override { shootTarget = target; }
    bool IsFacingTarget(CGameObject* object) const override;
    float GetMeleeRange() const override;
    bool IsTargetVisible() const override { return targetVisible != 0; }
    bool IsTargetInView() const override { return targetInView != 0; }
    bool IsTargetSensed() const override { return targetSensed != 0; }
    bool IsTargetInAttackRange() const override { return targetInAttackRange != 0; }
    bool IsTargetInCloseRange() const override { return targetInCloseRange != 0; }
    bool IsTargetInMeleeRange() const override { return targetInMeleeRange != 0; }
    float GetTargetDistanceSq() const override { return targetDistanceSq; }
    const vitrel::core::vector3d<float>& GetLastKnownPosition() const override { return lastKnownPosition; }
    IZone* GetLastKnownZone() const override { return lastKnownZone; }

    /// The detection pass: candidates, grading, ordering, the best one published.
    void DetectTarget();
    /// Grades one candidate (the bits of `CTarget`).
    void DetectTarget(CTarget& target);

    const CComponentAwareness* GetSettings() const { return settings; }
    int GetDetectCountdown() const { return detectCountdown; }
    float GetCosHalfFieldOfView() const { return cosHalfFieldOfView; }
    float GetViewDistance() const { return viewDistance; }

    /// Global event 36: an unloaded object stops being the current or shoot target; when the
    /// owner itself goes, it drops its target (so the player forgets it).
    void onEvent(const IEvent* event, const EventManager* manager) override;

private:
    /// Clears the six perception bytes.
    void ClearPerception();
    /// Whether the owner's zone tests collisions (a zone that does not sees nothing).
    bool OwnerZoneCollides() const;
    /// The owner's position raised by its eye height.
    vitrel::core::vector3d<float> EyePoint() const;
    /// The candidates of a pass, in grading order.
    void GatherCandidates(std::vector<CTarget>& out) const;
    /// Orders the candidates by `CTarget::operator<`, keeping the gathering order among equals.
    static void SortCandidates(std::vector<CTarget>& targets);

    const CComponentAwareness* settings = nullptr;
    /// Set when `settings` was read from a stream (then it is deleted with the component).
    bool ownsSettings = false;
    int detectCountdown = 0;
    unsigned char isAlerted = 0;
    unsigned char targetVisible = 0;
    unsigned char targetInView = 0;
    unsigned char targetSensed = 0;
    unsigned char targetInAttackRange = 0;
    unsigned char targetInCloseRange = 0;
    unsigned char targetInMeleeRange = 0;
    float cosHalfFieldOfView = 0.0f;
    float viewDistance = 0.0f;
    float targetDistanceSq = 0.0f;
    vitrel::core::vector3d<float> lastKnownPosition{0.0f, 0.0f, 0.0f};
    IZone* lastKnownZone = nullptr;
    CGameObject* currentTarget = nullptr;
    CGameObject* shootTarget = nullptr;
    /// During a pass, whether the owner's zone tests collisions (1 or 0); −1 outside a pass.
    int zoneCollidesInPass = -1;
    /// During a pass (while `zoneCollidesInPass` is set), the owner's eye point: nothing in a pass
    /// moves the owner.
    vitrel::core::vector3d<float> eyeInPass{0.0f, 0.0f, 0.0f};
    /// The pass's candidate list, kept to reuse its storage.
    std::vector<CTarget> candidates;
};

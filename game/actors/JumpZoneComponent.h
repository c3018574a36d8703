#pragma once

#include "engine/core/vector3d.h"
#include "game/objects/IComponent.h"

class CComponentJumpZone;
class CTriggerShapeBox;
struct Capsule;

/// Component 60: marks a place (a fence, a railing) where a mover may vault over an obstacle. The
/// player asks each jump zone of its zone whether its body, heading and speed qualify and gets the
/// direction of the jump back; the first few jumps through a zone may be shown with the dramatic
/// camera. The zone's volume is the owner's built-in box (component 64). Game thread only.
class CJumpZoneComponent : public IComponent
{
public:
    static constexpr int kType = 60;
    /// A mover qualifies when its forward axis and the jump direction are at least this close.
    static constexpr float kMinFacing = 0.8f;
    /// A mover qualifies when its speed across the zone exceeds this, in units per second.
    static constexpr float kMinSpeed = 50.0f;

    explicit CJumpZoneComponent(CGameObject* owner);
    ~CJumpZoneComponent() override;
    CJumpZoneComponent(const CJumpZoneComponent&) = delete;
    CJumpZoneComponent& operator=(const CJumpZoneComponent&) = delete;

    int GetType() const override { return kType; }
    /// With a stream reads a private record (a byte, then the count of cinematic jumps) and owns it;
    /// without, uses the template's. Either way the cinematic jumps left start at the record's count.
    /// A cut record keeps the record held before (logged).
    void Load(CMemoryStream* stream) override;
    /// Makes the trigger volume from the owner's built-in box once; without one the zone accepts
    /// nobody (logged).
    void Init() override;
    void Update(int) override {}
    /// The cinematic jumps left, one big-endian int.
    void SaveSave(CMemoryStream* stream) override;
    /// Reads it back; a cut block changes nothing.
    void SaveLoad(CMemoryStream* stream) override;

    /// Whether the capsule meets the zone's volume (false without one).
    bool CheckIntersection(const Capsule& capsule) const;
    /// Whether `mover`, moving at `velocity` (units per second), vaults over the zone: the zone is
    /// enabled and has its volume, the mover faces across it, moves across it fast enough and its
    /// body (a capsule of its radius from its feet up to its height) meets the volume. Then
    /// `outDirection` is the zone's forward axis pointing away from the mover's side; otherwise it
    /// is left alone. `sprint` is not used.
    bool CheckTarget(CGameObject* mover, vitrel::core::vector3d<float> velocity,
                     vitrel::core::vector3d<float>& outDirection, bool& sprint);
    /// True, and one cinematic jump fewer, while cinematic jumps are left.
    bool CheckCinematicCamera();

    int GetCinematicJumpsLeft() const { return cinematicJumpsLeft; }

private:
    CComponentJumpZone* zoneTemplate = nullptr;
    bool ownsTemplate = false;
    CTriggerShapeBox* triggerShape = nullptr;
    int cinematicJumpsLeft = 0;
};

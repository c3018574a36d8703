#pragma once

#include "engine/core/vector3d.h"
#include "game/objects/IComponent.h"

class CComponentSoundPortal;

/// An invisible rectangle in a level, usually in a doorway (component 49): when the player walks
/// through it, it sets the interactive-music states of the record's front list (crossed from the
/// front) or back list (crossed from the back). The plane passes through the owner with the normal
/// of its scene node's local z axis, fixed by `Init`; the rectangle is centred on the owner's
/// current position with half-extents 50 × its x and y scale. Game thread only.
class CSoundPortalComponent : public IComponent
{
public:
    static constexpr int kType = 49;

    /// `PlayerHasPassedThrough` results.
    enum EPassage
    {
        kFromFront = 0,
        kFromBack = 1,
        kNotCrossed = 2
    };

    explicit CSoundPortalComponent(CGameObject* owner) : IComponent(owner) {}
    ~CSoundPortalComponent() override;
    CSoundPortalComponent(const CSoundPortalComponent&) = delete;
    CSoundPortalComponent& operator=(const CSoundPortalComponent&) = delete;

    int GetType() const override { return kType; }
    /// With a stream reads an own record (owned): the front pairs (label, state), then the back
    /// pairs. Without one uses the template record.
    void Load(CMemoryStream* stream) override;
    /// Fixes the plane from the owner's scene node rotation (the identity without a node) and its
    /// position.
    void Init() override;
    void ReInit() override {}
    void ResetComponent() override {}
    /// Sets the states of the side the player came from, when it crossed during its last step.
    void Update(int elapsedMs) override;

    /// How the player crossed during its last step, from its previous to its current position:
    /// `kFromFront`, `kFromBack`, or `kNotCrossed` (also without a level or a player).
    int PlayerHasPassedThrough() const;

    const vitrel::core::vector3d<float>& GetPlaneNormal() const { return planeNormal; }
    float GetPlaneDistance() const { return planeDistance; }

private:
    vitrel::core::vector3d<float> planeNormal{0.0f, 1.0f, 0.0f};
    float planeDistance = -0.0f;
    CComponentSoundPortal* record = nullptr;
    bool ownsRecord = false;
};

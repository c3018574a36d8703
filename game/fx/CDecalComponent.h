#pragma once

#include "game/objects/IComponent.h"

class CComponentDecal;

/// A decal object (component 31): hidden until gameplay activates it, then grows its owner's
/// uniform scale from the record's start scale towards a randomly chosen target. Game thread only.
class CDecalComponent : public IComponent
{
public:
    static constexpr int Id = 31;

    explicit CDecalComponent(CGameObject* owner);
    ~CDecalComponent() override;

    int GetType() const override { return Id; }
    /// Reads an own record from `stream`, or uses the template record without one (a damaged or
    /// missing record is logged and leaves the decal without growth); then draws the target
    /// scale and the grow time and derives the grow speed.
    void Load(CMemoryStream* stream) override;
    /// These three disable and hide the owner.
    void Init() override;
    void ReInit() override;
    void ResetComponent() override;
    /// Grows the owner's scale by `elapsedMs` × speed while it is below the target; the last step
    /// may pass it. With a grow time of 0 or less the target is reached at once.
    void Update(int elapsedMs) override;
    void Enable(bool on) override { m_enabled = on; }

    /// Enables the owner at the start scale and plays its current animation once from the start.
    void Activate();
    /// A new target: a random target scale × `factor`; the grow speed stays.
    void SetScaleTarget(float factor);

    float GetTargetScale() const { return m_targetScale; }
    /// Scale units per second.
    float GetGrowSpeed() const { return m_growSpeed; }

private:
    void Hide();

    CComponentDecal* m_record = nullptr;
    bool m_ownsRecord = false;
    float m_targetScale = 0.0f;
    float m_growSpeed = 0.0f;
    /// The grow time drawn was 0 or less: the next update reaches the target.
    bool m_growAtOnce = false;
};

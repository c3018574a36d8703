#pragma once

#include "game/objects/CComponentDebugDraw.h"
#include "game/objects/IComponent.h"

/// The debug-drawing component (id 36). It keeps its record and the circles other components give
/// it; the game object calls `Draw` from its own `Draw`. Debug shapes are a development aid: in
/// play nothing is drawn.
class CDebugDrawComponent : public IComponent
{
public:
    static constexpr int kType = 36;

    explicit CDebugDrawComponent(CGameObject* owner) : IComponent(owner) {}

    int GetType() const override { return kType; }
    /// With a stream, reads a private record from it (one int), so that per-instance data is read
    /// past; without one the template record is used.
    void Load(CMemoryStream* stream) override;
    void Update(int elapsedMs) override {}
    /// Draws the component's debug shapes; nothing in play.
    virtual void Draw() {}

    /// The awareness component's sight circle: distance and opening angle in degrees.
    void SetVisiblityCircle(float distance, float angleDegrees);
    /// The melee reach circle: distance and opening angle in degrees.
    void SetMeleeCircle(float distance, float angleDegrees);

    float m_visibilityDistance = 0.0f;
    float m_visibilityAngle = 0.0f;
    float m_meleeDistance = 0.0f;
    float m_meleeAngle = 0.0f;

private:
    CComponentDebugDraw m_ownRecord;
};

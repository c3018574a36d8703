#pragma once

#include "engine/core/vector3d.h"
#include "game/objects/IComponent.h"

class CComponentRollingBarrel;

namespace vitrel
{
namespace scene
{
class ISceneNode;
} // namespace scene
} // namespace vitrel

/// An explosive barrel a level script sets rolling towards the player (component id 61). While it
/// rolls its roll clip plays and a looping sound follows it; it explodes when the player comes
/// nearer than a distance drawn at the start, when it is destroyed or when its roll clip ends: a
/// sound, damage to the player within a radius and a pooled effect. Main thread only.
class CRollingBarrelComponent : public IComponent
{
public:
    static constexpr int Id = 61;

    enum E_STATE
    {
        ES_WAITING = 0,
        ES_ROLLING = 1,
        ES_EXPLODED = 2,
        ES_STOPPED = 3
    };

    static constexpr const char* kRollSound = "sfx_metallic_barrel_roll_start_loop";
    static constexpr const char* kExplosionEvent = "env_grenade_explosion";

    explicit CRollingBarrelComponent(CGameObject* owner) : IComponent(owner) {}
    ~CRollingBarrelComponent() override;
    CRollingBarrelComponent(const CRollingBarrelComponent&) = delete;
    CRollingBarrelComponent& operator=(const CRollingBarrelComponent&) = delete;

    int GetType() const override { return Id; }
    /// With a stream, reads an owned record (a damaged one keeps none, logged); without, uses the
    /// template record.
    void Load(CMemoryStream* stream) override;
    /// Finds the barrel node and the explosion effect's pool, then waits (state 0).
    void Init() override;
    /// While rolling: explodes when destroyed, when the player is nearer than the explosion
    /// distance or when the roll clip has ended; then the time in state grows.
    void Update(int elapsedMs) override;
    /// The state as one big-endian int32.
    void SaveSave(CMemoryStream* stream) override;
    /// Reads the state and enters it again with its entry actions: a barrel saved exploded
    /// explodes again (sound, the player's damage within the radius, effect).
    void SaveLoad(CMemoryStream* stream) override;

    /// Draws the explosion distance, rolls and starts the rolling sound.
    void StartRolling();
    /// Stores the state, resets the time in it and runs its entry actions.
    void SetState(int state);

    int GetState() const { return m_state; }
    int GetTimeInState() const { return m_timeInState; }
    int GetExplosionDistance() const { return m_explosionDistance; }
    long long GetRollingSound() const { return m_rollingSound; }
    int GetEffectPoolIndex() const { return m_effectPoolIndex; }
    vitrel::scene::ISceneNode* GetBarrelNode() const { return m_barrelNode; }
    const CComponentRollingBarrel* GetRecord() const;

private:
    void Roll(float speed);
    void Explode();
    void StopRollingSound();
    void ShowNode(bool visible);
    /// The barrel node's absolute position; the object's position without a barrel node.
    vitrel::core::vector3d<float> BarrelPosition() const;
    bool HasAnimation();
    bool IsCurrentAnimationFinished();

    CComponentRollingBarrel* m_ownRecord = nullptr;
    int m_state = ES_WAITING;
    int m_timeInState = 0;
    int m_explosionDistance = 0;
    vitrel::scene::ISceneNode* m_barrelNode = nullptr;
    int m_effectPoolIndex = -1;
    long long m_rollingSound = -1;
    bool m_loggedNoAnimation = false;
};

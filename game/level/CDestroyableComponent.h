#pragma once

#include "engine/core/vector3d.h"
#include "game/objects/IComponent.h"
#include "game/objects/IDamageReceiver.h"

#include <cstddef>
#include <vector>

class CComponentDestroyable;
class CDamage;

namespace vitrel
{
namespace scene
{
class ISceneNode;
} // namespace scene
} // namespace vitrel

/// A destructible prop (component id 47): it loses hit points to each hit, plays a hit stage (clip,
/// sound, pooled effect) each time the damage taken passes the next threshold, and when its hit
/// points run out dies: destroy clip, a destroy sound, an effect, its loot, its level-script
/// handler, optionally its collision, blast damage around it and its linked child props; once out
/// of the player's view it may hide. The current hit points are the component's own, so props
/// sharing a library record do not share them. Main thread only.
class CDestroyableComponent : public IComponent, public IDamageReceiver
{
public:
    static constexpr int Id = 47;
    /// Milliseconds after a death before the prop may hide.
    static constexpr int kHideDelay = 2000;

    explicit CDestroyableComponent(CGameObject* owner);
    ~CDestroyableComponent() override;
    CDestroyableComponent(const CDestroyableComponent&) = delete;
    CDestroyableComponent& operator=(const CDestroyableComponent&) = delete;

    int GetType() const override { return Id; }
    /// With a stream, reads an owned record (a damaged one keeps none, logged); without, uses the
    /// template record. The initial hit points are the record's.
    void Load(CMemoryStream* stream) override;
    /// Resolves clips, sounds, attach nodes and the level-script handlers, and makes the prop intact
    /// with full hit points.
    void Init() override;
    void ReInit() override { Init(); }
    void ResetComponent() override { Init(); }
    /// The hide countdown and hiding behind the player.
    void Update(int elapsedMs) override;

    /// Takes a hit: ignored once destroyed or without a record.
    void ReceiveDamage(CDamage& damage) override;
    bool IsDead() const override { return IsDestroyed(); }
    /// True when the hit points are 0 or less (never without a record).
    bool IsDestroyed() const;
    /// The death: clip, sound, effect, loot, handler, collision, blast, children, hide countdown.
    void Die();

    const CComponentDestroyable* GetRecord() const;
    int GetHitPoints() const { return m_hitPoints; }
    void SetHitPoints(int hitPoints) { m_hitPoints = hitPoints; }
    int GetInitialHitPoints() const { return m_initialHitPoints; }
    int GetHideCountdown() const { return m_hideCountdown; }
    int GetOnHitHandler() const { return m_onHitHandler; }
    int GetOnDieHandler() const { return m_onDieHandler; }
    /// The stage thresholds (record order, then the hit points as `Init` found them) and the
    /// position of the next stage.
    const std::vector<int>& GetStageThresholds() const { return m_stageThresholds; }
    std::size_t GetStageCursor() const { return m_stageCursor; }

    /// The damage a blast gives at `distance`: a line from the centre damage at 0 to the edge damage
    /// at the radius; the mean of the two with radius 0.
    static float BlastAmount(float distance, float radius, float centre, float edge);

private:
    void InitAnimations();
    void InitSounds();
    void PlayHitAnimation();
    void PlayDestroyAnimation();
    void PlayClip(int id);
    void PlayHitSound();
    void PlayDestroySound();
    void PlayHitEffect();
    void PlayDieEffect();
    void PlayEffect(int templateId, vitrel::scene::ISceneNode* node);
    void DropDecal();
    void DropAnyItems();
    void ExecuteOnHitScript();
    void ExecuteOnDieScript();
    void DisableCollision();
    void DamageAllObjects();
    void DamageSingleObject(CGameObject* target);
    void DestroyChildren();
    /// Whether the owner has an animation component; logs once when it has none.
    bool HasAnimation();
    vitrel::core::vector3d<float> SoundPosition() const;

    CComponentDestroyable* m_ownRecord = nullptr;
    std::vector<int> m_stageThresholds;
    std::size_t m_stageCursor = 0;
    int m_destroyClip = -1;
    std::vector<int> m_hitClips;
    std::size_t m_hitClipCursor = 0;
    std::vector<const char*> m_hitSounds;
    std::size_t m_hitSoundCursor = 0;
    std::vector<const char*> m_destroySounds;
    int m_onHitHandler = -1;
    int m_onDieHandler = -1;
    vitrel::scene::ISceneNode* m_hitEffectNode = nullptr;
    vitrel::scene::ISceneNode* m_dieEffectNode = nullptr;
    int m_initialHitPoints = 0;
    int m_hitPoints = 0;
    int m_hideCountdown = 0;
    /// Set by `Die`, cleared by `Init`: only a countdown started by a death hides the object.
    bool m_diedSinceInit = false;
    bool m_loggedNoAnimation = false;
};

#pragma once

#include "game/objects/CComponentListenerArray.h"
#include "game/objects/IComponent.h"
#include "game/objects/IDamageReceiver.h"
#include "game/objects/IHealthListeners.h"

#include <vector>

class CComponentHealth;
class CDamage;
class CAnimationComponent;

enum EHealthState
{
    HEALTH_STATE_NORMAL = 0,
    HEALTH_STATE_HURT = 1,
    HEALTH_STATE_DYING = 2,
    HEALTH_STATE_DEAD = 3,
};

/// Hit points of an actor: damage rules (difficulty, friendly fire, god mode, armour,
/// immortality), the normal/hurt/dying/dead states, hurt and death listeners, the hurt flash,
/// the death-camera roll and kill rewards. Game thread only.
class CHealthComponent : public IComponent, public IDamageReceiver, public IHealthListeners
{
public:
    static constexpr int kType = 17;
    /// Component events sent to the listeners.
    static constexpr int kEventHurt = 7;
    static constexpr int kEventHurtEnded = 8;
    static constexpr int kEventDeath = 10;
    static constexpr int kEventDyingEnded = 11;
    /// Length of the hurt flash.
    static constexpr int kHurtFlashMs = 250;

    explicit CHealthComponent(CGameObject* owner);
    ~CHealthComponent() override;

    void OnEvent(int eventId, const void* data) override;
    int GetType() const override { return kType; }
    void Load(CMemoryStream* stream) override;
    void Init() override;
    void ReInit() override;
    void ResetComponent() override {}
    void Update(int elapsedMs) override;
    bool CanBeParalyzed() override { return false; }
    void SaveSave(CMemoryStream* stream) override;
    void SaveLoad(CMemoryStream* stream) override;

    void ReceiveDamage(CDamage& damage) override;
    bool IsDead() const override { return health <= 0.0f; }

    CComponentListenerArray& GetDeathListeners() override { return deathListeners; }
    CComponentListenerArray& GetHurtListeners() override { return hurtListeners; }
    float GetHealth() const override { return health; }
    void SetHealth(float value) override { health = value; }
    float GetMaxHealth() const override;

    /// The difficulty factor of the maximum health.
    float GetHealthModifier() const;
    void SetImmortal(bool on) { immortal = on; }
    bool IsImmortal() const { return immortal; }
    int GetState() const { return state; }
    float GetTotalDamage() const { return totalDamage; }
    int GetHurtFlashTimer() const { return hurtFlashTimer; }
    const std::vector<int>& GetHurtAnimIds() const { return hurtAnimIds; }
    const std::vector<int>& GetDeathAnimIds() const { return deathAnimIds; }
    /// The record in use (the library's or this instance's own); null before `Load`.
    const CComponentHealth* GetHealthTemplate() const { return healthTemplate; }
    /// Wait condition for scripts: true when `component` (a health component) is null or dead.
    static bool IsObjectDead(void* component);

    void GoToHurtState(const CDamage& damage);
    void GoToDeathState(const CDamage& damage);
    void OnAnimationFinished();

private:
    CAnimationComponent* Animation() const;
    bool IsSoldier() const;
    /// Match armour: while the owner's participant wears armour the hit goes to it (true, the hurt
    /// state already entered); otherwise the participant's last-damage time is stamped (false).
    bool AbsorbMatchHit(CDamage& damage);
    /// Server, after the killing hit: kills, deaths, streak and revenge flags, the kill camera and
    /// voice lines, then the dead message to the clients.
    void CountMatchKill(const CDamage& damage);

    bool immortal = false;
    CComponentHealth* healthTemplate = nullptr;
    bool ownsTemplate = false;
    float health = 0.0f;
    int state = HEALTH_STATE_NORMAL;
    std::vector<int> hurtAnimIds;
    std::vector<int> deathAnimIds;
    CComponentListenerArray hurtListeners;
    CComponentListenerArray deathListeners;
    float totalDamage = 0.0f;
    int hurtMaterialSet = -1;
    int hurtFlashTimer = -1;
    int deathMaterialSet = -1;
};

#pragma once

#include "game/objects/IComponent.h"
#include "game/objects/IDamageReceiver.h"

class CComponentAffectable;

/// Alerts the soldiers near an object when the object is hit (component id 53): every soldier AI of
/// the owner's zone within the alert radius gets its affected flag, whether or not it saw the shot.
/// Main thread only.
class CAffectableComponent : public IComponent, public IDamageReceiver
{
public:
    static constexpr int Id = 53;

    explicit CAffectableComponent(CGameObject* owner) : IComponent(owner) {}
    ~CAffectableComponent() override;
    CAffectableComponent(const CAffectableComponent&) = delete;
    CAffectableComponent& operator=(const CAffectableComponent&) = delete;

    int GetType() const override { return Id; }
    /// With a stream, reads an owned record (one float, the alert radius; a damaged one keeps none,
    /// logged); without, uses the template record.
    void Load(CMemoryStream* stream) override;
    void Update(int) override {}

    /// The owner was hit: the alert.
    void ReceiveDamage(CDamage&) override { GetHit(); }
    /// A hit only alarms the soldiers nearby: the affectable part never dies.
    bool IsDead() const override { return false; }
    /// Sets the affected flag of every soldier AI of the owner's zone within the alert radius.
    void GetHit();

    const CComponentAffectable* GetRecord() const;

private:
    CComponentAffectable* m_ownRecord = nullptr;
};

#pragma once

#include "game/objects/IActorsCollision.h"
#include "game/objects/IComponent.h"
#include "game/objects/IEventRecv.h"

class CComponentActorsCollision;

/// An actor's collision size (component id 16): the radius of its collision shape and its height
/// standing and crouching. It collides with nothing itself: the object answers `GetRadius` and
/// `GetHeight` from it, the player's movement sizes its ellipsoid by them and triggers, aiming and
/// the AI use them as the actor's extent. Game thread only.
class CActorsCollisionComponent : public IComponent, public IActorsCollision, public IEventRecv
{
public:
    static constexpr int Id = 16;
    /// Played at the owner's position by `SetCrouching`.
    static constexpr const char* kCrouchDownSound = "sfx_mc_crouch_down";
    static constexpr const char* kCrouchUpSound = "sfx_mc_crouch_up";

    explicit CActorsCollisionComponent(CGameObject* owner);
    ~CActorsCollisionComponent() override;
    CActorsCollisionComponent(const CActorsCollisionComponent&) = delete;
    CActorsCollisionComponent& operator=(const CActorsCollisionComponent&) = delete;

    int GetType() const override { return Id; }
    /// With a stream reads the component's own record (radius, height, crouch height) and keeps it;
    /// without, the template record stays in force.
    void Load(CMemoryStream* stream) override;
    /// Joins the owner's health component's death listeners (their events are ignored).
    void Init() override;
    void Update(int) override {}
    void onEvent(const IEvent*, const EventManager*) override {}

    /// The record's radius; 0 without a record.
    float GetRadius() const override;
    /// The crouch height while crouching, else the standing height; 0 without a record.
    float GetHeight() const override;
    /// Stores the state and plays the crouch-down (true) or crouch-up (false) sound at the owner's
    /// position, also when the state does not change.
    void SetCrouching(bool crouching);
    bool IsCrouching() const { return m_crouching; }

    /// The record in force: the component's own once `Load` read one, else the template's; may be
    /// null.
    const CComponentActorsCollision* GetRecord() const;

private:
    /// The record read by `Load`; owned.
    CComponentActorsCollision* m_ownRecord = nullptr;
    bool m_crouching = false;
};

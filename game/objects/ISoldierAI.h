#pragma once

class CCoverPoint;
class CGameObject;
class CWayPointObject;

namespace vitrel::scene
{
class ISceneNode;
}

/// What the object model and the level's props ask of an object's soldier AI component (id 45):
/// its team, its keep-updating value and its affected flag. The soldier AI component implements it beside
/// `IComponent`; the object reaches it through its soldier AI slot.
class ISoldierAI
{
public:
    virtual ~ISoldierAI() = default;

    /// The soldier's own team (a value of the script enumeration "Team").
    virtual int GetTeam() const = 0;
    /// Set by one of the soldier's automaton instructions; above 0 the object is updated even
    /// while its zone is inactive.
    virtual int GetKeepUpdating() const = 0;
    /// The flag the soldier's state automaton tests and clears: something near the soldier was hit.
    virtual void SetAffected(bool affected) = 0;
    virtual bool IsAffected() const = 0;

    // Hits (defaults: a soldier that keeps no hit bookkeeping and counts every team as an enemy).

    /// Whether a hit on the dead soldier by `bullet` still matters to its bookkeeping.
    virtual bool ShouldCheckHitFrom(CGameObject* /*bullet*/) { return false; }
    /// Records a hit taken from `bullet`.
    virtual void PushHitTaken(CGameObject* /*bullet*/) {}
    /// The last hit came from explosive ammunition.
    virtual void SetHitByExplosive(bool /*explosive*/) {}
    /// Whether the soldier counts `team` as an enemy team.
    virtual bool IsEnemy(int /*team*/) const { return true; }
    /// The soldier's current weapon type ("WeaponType", 5 the sniper rifle); −1 without a weapon.
    virtual int GetCurrentWeaponType() const { return -1; }
    /// The pick-up object ids of the weapon in hand and of its ammunition (its template's); false,
    /// and both left alone, without a weapon.
    virtual bool GetWeaponPickupIds(int& /*weapon*/, int& /*ammunition*/) const { return false; }
    /// The soldier's mood, a value of the script enumeration "AIMoodType" (3 sprinter and 5 cop
    /// never count as fighting the player; 4 "AgileMiniboss", 9 "ElDiablo" take fixed splash
    /// damage); 0 by default.
    virtual int GetMood() const { return 0; }
    /// The node the player's aim turns to (the soldier's aim node); null without one.
    virtual vitrel::scene::ISceneNode* GetAimNode() const { return nullptr; }
    /// The soldier's idle type, a value of the script enumeration "IdleType" (14 "Family" is never
    /// a melee target); 0 by default.
    virtual int GetIdleType() const { return 0; }
    /// Set before a killing head-butt: the soldier's death then shows no blood. Nothing by default.
    virtual void SetNoBleeding(bool /*noBleeding*/) {}

    // What the NPC's motion, turning, deaths and melee fights ask (defaults: a soldier that never
    // sprints or falls, holds no cover point, waypoint or weapon, and ignores the calls).

    /// The soldier may fall from ledges when it dies.
    virtual bool CanFall() const { return false; }
    /// The weapon in hand lets the soldier sprint after a far target.
    virtual bool CanSprint() const { return false; }
    /// The cover point the soldier holds now, or null.
    virtual CCoverPoint* GetCover() const { return nullptr; }
    /// The waypoint the soldier is sent to, or null.
    virtual CWayPointObject* GetWaypoint() const { return nullptr; }
    /// The range of the weapon in hand in world units (its template's integer range); 0 without one.
    virtual int GetWeaponRange() const { return 0; }
    /// The hurt-clip kind of the weapon in hand (its template's animation group); 0 without one.
    virtual int GetWeaponHurtKind() const { return 0; }
    /// The last damage came from an explosive (set through `SetHitByExplosive`): a dead body keeps
    /// turning and its death motions use the thrown variants.
    virtual bool IsHitByExplosive() const { return false; }
    /// Shows or hides both weapon objects.
    virtual void SetWeaponVisisble(bool /*visible*/) {}
    /// Tells every other soldier of the active zones that a melee fight runs (or ended).
    virtual void NotifyAllForMeleeFight(bool /*running*/) {}
};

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

    // Hits.

    /// Whether a hit on the dead soldier by `bullet` still matters to its bookkeeping.
    virtual bool ShouldCheckHitFrom(CGameObject* /*bullet*/) = 0;
    /// Records a hit taken from `bullet`.
    virtual void PushHitTaken(CGameObject* /*bullet*/) = 0;
    /// The last hit came from explosive ammunition.
    virtual void SetHitByExplosive(bool /*explosive*/) = 0;
    /// Whether the soldier counts `team` as an enemy team.
    virtual bool IsEnemy(int /*team*/) const = 0;
    /// The soldier's current weapon type ("WeaponType", 5 the sniper rifle); −1 without a weapon.
    virtual int GetCurrentWeaponType() const = 0;
    /// The pick-up object ids of the weapon in hand and of its ammunition (its template's); false,
    /// and both left alone, without a weapon.
    virtual bool GetWeaponPickupIds(int& /*weapon*/, int& /*ammunition*/) const = 0;
    /// The soldier's mood, a value of the script enumeration "AIMoodType" (3 sprinter and 5 cop
    /// never count as fighting the player; 4 "AgileMiniboss", 9 "ElDiablo" take fixed splash
    /// damage).
    virtual int GetMood() const = 0;
    /// The node the player's aim turns to (the soldier's aim node); null without one.
    virtual vitrel::scene::ISceneNode* GetAimNode() const = 0;
    /// The soldier's idle type, a value of the script enumeration "IdleType" (14 "Family" is never
    /// a melee target).
    virtual int GetIdleType() const = 0;
    /// Set before a killing head-butt: the soldier's death then shows no blood.
    virtual void SetNoBleeding(bool /*noBleeding*/) = 0;

    // What the NPC's motion, turning, deaths and melee fights ask.

    /// The soldier may fall from ledges when it dies.
    virtual bool CanFall() const = 0;
    /// The weapon in hand lets the soldier sprint after a far target.
    virtual bool CanSprint() const = 0;
    /// The cover point the soldier holds now, or null.
    virtual CCoverPoint* GetCover() const = 0;
    /// The waypoint the soldier is sent to, or null.
    virtual CWayPointObject* GetWaypoint() const = 0;
    /// The range of the weapon in hand in world units (its template's integer range); 0 without one.
    virtual int GetWeaponRange() const = 0;
    /// The hurt-clip kind of the weapon in hand (its template's animation group); 0 without one.
    virtual int GetWeaponHurtKind() const = 0;
    /// The last damage came from an explosive (set through `SetHitByExplosive`): a dead body keeps
    /// turning and its death motions use the thrown variants.
    virtual bool IsHitByExplosive() const = 0;
    /// Shows or hides both weapon objects.
    virtual void SetWeaponVisisble(bool /*visible*/) = 0;
    /// Tells every other soldier of the active zones that a melee fight runs (or ended).
    virtual void NotifyAllForMeleeFight(bool /*running*/) = 0;

    // Spawning.

    /// Sets the marker value the soldier's automaton tests (1: run to the waypoint it was sent to).
    virtual void SetScriptMarker(int /*value*/) = 0;
    /// Sends the soldier running to the waypoint `id` (≤ 0: the player's follow waypoint).
    virtual void StarRunningToWaypoint(int /*id*/) = 0;
    /// Whether the soldier takes cover where its waypoint run ends; written into its record.
    virtual void SetForceCover(bool /*force*/) = 0;
};

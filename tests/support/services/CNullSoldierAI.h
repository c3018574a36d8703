#pragma once

#include "game/objects/ISoldierAI.h"

/// A soldier of team 0 that keeps no hit bookkeeping, counts every team as an enemy, holds no
/// weapon, cover point or waypoint, never sprints or falls and ignores the requests.
/// Test doubles derive from it and override what their test looks at.
class CNullSoldierAI : public ISoldierAI
{
public:
    int GetTeam() const override { return 0; }
    int GetKeepUpdating() const override { return 0; }
    void SetAffected(bool /*affected*/) override {}
    bool IsAffected() const override { return false; }
    bool ShouldCheckHitFrom(CGameObject* /*bullet*/) override { return false; }
    void PushHitTaken(CGameObject* /*bullet*/) override {}
    void SetHitByExplosive(bool /*explosive*/) override {}
    bool IsEnemy(int /*team*/) const override { return true; }
    int GetCurrentWeaponType() const override { return -1; }
    bool GetWeaponPickupIds(int& /*weapon*/, int& /*ammunition*/) const override { return false; }
    int GetMood() const override { return 0; }
    vitrel::scene::ISceneNode* GetAimNode() const override { return nullptr; }
    int GetIdleType() const override { return 0; }
    void SetNoBleeding(bool /*noBleeding*/) override {}
    bool CanFall() const override { return false; }
    bool CanSprint() const override { return false; }
    CCoverPoint* GetCover() const override { return nullptr; }
    CWayPointObject* GetWaypoint() const override { return nullptr; }
    int GetWeaponRange() const override { return 0; }
    int GetWeaponHurtKind() const override { return 0; }
    bool IsHitByExplosive() const override { return false; }
    void SetWeaponVisisble(bool /*visible*/) override {}
    void NotifyAllForMeleeFight(bool /*running*/) override {}
    void SetScriptMarker(int /*value*/) override {}
    void StarRunningToWaypoint(int /*id*/) override {}
    void SetForceCover(bool /*force*/) override {}
};

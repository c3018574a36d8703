// Level script functions on objects, doors, the world, zones and the level.

#include "game/script/functions/ScriptArgs.h"
#include "game/script/functions/ScriptFunctionLibrary.h"

#include "engine/scene/ICameraSceneNode.h"
#include "engine/scene/ISceneNode.h"
#include "engine/video/SColor.h"
#include "game/actors/CAnimationComponent.h"
#include "game/actors/CMotionComponent.h"
#include "game/actors/HealthComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/combat/CEnemySpawnPointComponent.h"
#include "game/combat/CSoldierAIComponent.h"
#include "game/fx/CGameCamera.h"
#include "game/fx/CVeshSceneManager.h"
#include "game/level/CDoorComponent.h"
#include "game/level/CHighwayComponent.h"
#include "game/level/CLevel.h"
#include "game/level/CRollingBarrelComponent.h"
#include "game/level/CSpawnPointObject.h"
#include "game/level/CWayPointObject.h"
#include "game/level/CZone.h"
#include "game/level/CZonePortal.h"
#include "game/objects/CGameObject.h"
#include "game/objects/RimLight.h"
#include "game/objects/ScriptEventData.h"

#include <lua.hpp>

#include "engine/os/Printer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace
{

using namespace ScriptArgs;

// ---- Helpers ----

template <class T>
T* ComponentOf(CGameObject* object, int id)
{
    // dynamic_cast turns a null component into null, so callers get one and the same null for a
    // missing object, a missing component and a component of another class, and a single test
    // covers all three.
    return object != nullptr ? dynamic_cast<T*>(object->GetComponent(id)) : nullptr;
}

CAnimationComponent* AnimationOf(CGameObject* object)
{
    return ComponentOf<CAnimationComponent>(object, CAnimationComponent::kType);
}

CMotionComponent* MotionOf(CGameObject* object)
{
    return ComponentOf<CMotionComponent>(object, CMotionComponent::kType);
}

/// The number at `pos` as a float; false, with a warning naming `function`, when it is NaN: an angle
/// or a turning speed that is not a number would leave the object's rotation NaN for good.
bool RotationArg(lua_State* L, int pos, const char* function, float& value)
{
    // The value is stored before the test, so on false the caller's variable holds NaN and must
    // not be used. Only NaN is turned away; an infinity passes.
    value = Float(L, pos);
    if (!std::isnan(value))
        return true;
    vitrel::os::Printer::logf(vitrel::ELL_WARNING, "%s: argument %d is not a number, ignored", function, pos);
    return false;
}

CHealthComponent* HealthOf(CGameObject* object)
{
    return ComponentOf<CHealthComponent>(object, CHealthComponent::kType);
}

CDoorComponent* DoorOf(lua_State* L)
{
    // The door is expected on the object named by argument 1. DoorOpen repeats this lookup itself
    // because it also needs the object for its animation.
    return ComponentOf<CDoorComponent>(Object(L, 1), CDoorComponent::Id);
}

/// Suspends the calling thread for `ms` milliseconds (yield kind 2). The yielded values must be
/// the only ones on the thread's stack.
int YieldWait(lua_State* L, int ms)
{
    // Clears the call's own arguments first, so that exactly two values are handed to whoever
    // resumes the thread: for a wait of 1500 ms these are 2 and 1500. Callers must return this
    // result at once, as code placed after lua_yield does not run when the thread goes on.
    lua_settop(L, 0);
    lua_pushinteger(L, 2);
    lua_pushinteger(L, ms);
    return lua_yield(L, 2);
}

/// The speed rule: a new speed of the other sign mirrors the play position, so reversing goes on
/// from the same pose. Only with an animation playing.
void SetSpeedByRule(CGameObject* object, float speed)
{
    // With no animation playing the speed is dropped, not kept for the next clip. A caller that
    // starts a clip therefore has to start it before it sets the speed.
    CAnimationComponent* animation = AnimationOf(object);
    if (animation != nullptr && animation->HasCurrentAnimation())
        animation->SetCurrentSpeed(speed);
}

int PushBoolean(lua_State* L, bool value)
{
    // The returned 1 is the number of Lua results, so host functions can return this call
    // directly. Those that answer 0 for a missing object give the script no value, which tests as
    // false.
    lua_pushboolean(L, value ? 1 : 0);
    return 1;
}

// ---- Objects ----

int Enable(lua_State* L)
{
    // Enable and Disable find their object with ObjectInRooms, while the other object functions
    // here use Object.
    if (CGameObject* object = ObjectInRooms(L, 1))
        object->Enable(true);
    return 0;
}

int Disable(lua_State* L)
{
    if (CGameObject* object = ObjectInRooms(L, 1))
        object->Enable(false);
    return 0;
}

int ShowObject(lua_State* L)
{
    // Showing is the same as enabling: the argument is still on the stack, so Enable reads it as
    // its own. The whole object is switched, not just the visibility of a scene node as in
    // ShowShadow.
    return Enable(L);
}

int HideObject(lua_State* L)
{
    return Disable(L);
}

int GiveUp(lua_State* L)
{
    if (CGameObject* object = Object(L, 1))
        object->GiveUp();
    return 0;
}

int AttachObject(lua_State* L)
{
    CGameObject* object = Object(L, 1);
    CGameObject* parent = Object(L, 2);
    // When either id names no object nothing changes, so an object that already hangs on another
    // parent stays there.
    if (object == nullptr || parent == nullptr)
        return 0;
    // Without a node name (or with one that is not a text) the object hangs on the parent's own
    // scene node.
    object->AttachToObject(parent, String(L, 3));
    return 0;
}

int DettachObject(lua_State* L)
{
    if (CGameObject* object = Object(L, 1))
        object->DetachFromObject();
    return 0;
}

int SnapToCollision(lua_State* L)
{
    if (CGameObject* object = Object(L, 1))
        object->SnapToCollision();
    return 0;
}

int TeleportObjectToWaypoint(lua_State* L)
{
    CGameObject* object = Object(L, 1);
    CWayPointObject* waypoint = WayPoint(L, 2);
    if (object == nullptr || waypoint == nullptr)
        return 0;
    // The order matters. The object gives up its zone before it moves and gets the waypoint's zone
    // once it stands at the new position, so it is not assigned to its old zone while standing
    // somewhere else.
    object->SetZone(nullptr);
    object->SetPosition(waypoint->m_position);
    object->ResetOldPosition();
    object->SetZone(waypoint->GetZone());
    return 0;
}

int ObjectRotateYaw(lua_State* L)
{
    // The turn goes to the object itself and takes no speed, unlike RotateObjectYawByAngle, which
    // needs a motion component. The object is looked up first, so a bad angle for a missing object
    // logs no warning.
    float degrees = 0.0f;
    if (CGameObject* object = Object(L, 1))
        if (RotationArg(L, 2, "ObjectRotateYaw", degrees))
            object->RotateYaw(degrees);
    return 0;
}

int ObjectRotatePitch(lua_State* L)
{
    float degrees = 0.0f;
    if (CGameObject* object = Object(L, 1))
        if (RotationArg(L, 2, "ObjectRotatePitch", degrees))
            object->RotatePitch(degrees);
    return 0;
}

int ObjectRotateRoll(lua_State* L)
{
    float degrees = 0.0f;
    if (CGameObject* object = Object(L, 1))
        if (RotationArg(L, 2, "ObjectRotateRoll", degrees))
            object->RotateRoll(degrees);
    return 0;
}

int RotateObjectYawByAngle(lua_State* L)
{
    // Both numbers must pass before the motion component is called, so a bad speed does not start
    // a turn with a good angle. The second test is not reached when the first fails, which limits
    // a call to one warning. The pitch and roll versions work the same way.
    float degrees = 0.0f, speed = 0.0f;
    if (CMotionComponent* motion = MotionOf(Object(L, 1)))
        if (RotationArg(L, 2, "RotateObjectYawByAngle", degrees) &&
            RotationArg(L, 3, "RotateObjectYawByAngle", speed))
            motion->RotateYawByAngle(degrees, speed);
    return 0;
}

int RotateObjectPitchByAngle(lua_State* L)
{
    float degrees = 0.0f, speed = 0.0f;
    if (CMotionComponent* motion = MotionOf(Object(L, 1)))
        if (RotationArg(L, 2, "RotateObjectPitchByAngle", degrees) &&
            RotationArg(L, 3, "RotateObjectPitchByAngle", speed))
            motion->RotatePitchByAngle(degrees, speed);
    return 0;
}

int RotateObjectRollByAngle(lua_State* L)
{
    float degrees = 0.0f, speed = 0.0f;
    if (CMotionComponent* motion = MotionOf(Object(L, 1)))
        if (RotationArg(L, 2, "RotateObjectRollByAngle", degrees) &&
            RotationArg(L, 3, "RotateObjectRollByAngle", speed))
            motion->RotateRollByAngle(degrees, speed);
    return 0;
}

int RotateYawObjectToObject(lua_State* L)
{
    // Only the turning object, argument 1, needs a motion component; the target can be an object
    // without one. The pitch and roll versions follow the same rule.
    CMotionComponent* motion = MotionOf(Object(L, 1));
    CGameObject* target = Object(L, 2);
    if (motion != nullptr && target != nullptr)
        motion->LookAtYaw(target, Float(L, 3));
    return 0;
}

int RotatePitchObjectToObject(lua_State* L)
{
    CMotionComponent* motion = MotionOf(Object(L, 1));
    CGameObject* target = Object(L, 2);
    if (motion != nullptr && target != nullptr)
        motion->LookAtPitch(target, Float(L, 3));
    return 0;
}

int RotateRollObjectToObject(lua_State* L)
{
    CMotionComponent* motion = MotionOf(Object(L, 1));
    CGameObject* target = Object(L, 2);
    if (motion != nullptr && target != nullptr)
        motion->LookAtRoll(target, Float(L, 3));
    return 0;
}

int PauseObjectMotion(lua_State* L)
{
    if (CMotionComponent* motion = MotionOf(Object(L, 1)))
        motion->PauseMotion();
    return 0;
}

int UnpauseObjectMotion(lua_State* L)
{
    if (CMotionComponent* motion = MotionOf(Object(L, 1)))
        motion->UnpauseMotion();
    return 0;
}

int PauseObjectRotation(lua_State* L)
{
    if (CMotionComponent* motion = MotionOf(Object(L, 1)))
        motion->PauseRotation();
    return 0;
}

int UnpauseObjectRotation(lua_State* L)
{
    if (CMotionComponent* motion = MotionOf(Object(L, 1)))
        motion->UnpauseRotation();
    return 0;
}

int PlayAnimation(lua_State* L)
{
    CGameObject* object = Object(L, 1);
    const char* name = String(L, 2);
    if (object == nullptr || name == nullptr)
        return 0;
    // Arguments 3 to 5 may be left out: the flag is then false, the number 0 and the speed 1.0.
    // The speed has to be set after the clip has started, or it would act on the clip that was
    // playing before.
    object->PlayAnimation(name, Bool(L, 3, false), false, Int(L, 4, 0));
    SetSpeedByRule(object, Float(L, 5, 1.0f));
    return 0;
}

int PlayAnimationWait(lua_State* L)
{
    // Takes no flag and no speed, so the number that PlayAnimation reads from argument 4 is
    // argument 3 here.
    CGameObject* object = Object(L, 1);
    const char* name = String(L, 2);
    if (object == nullptr || name == nullptr)
        return 0;
    // The clip starts even while a cinematic is skipped; only the wait is left out then.
    object->PlayAnimation(name, false, false, Int(L, 3, 0));
    if (SkipMode())
        return 0;
    // The length is asked for after the clip has been started, so it is that of the new clip. A
    // length of 2000 suspends the script for 2000 ms.
    return YieldWait(L, object->GetCurrentAnimationLength());
}

int SetAnimationSpeed(lua_State* L)
{
    // Acts on the clip playing now. A later PlayAnimation sets its own speed again, 1.0 when the
    // script gives none.
    if (CGameObject* object = Object(L, 1))
        SetSpeedByRule(object, Float(L, 2));
    return 0;
}

int RotateHeadTo(lua_State* L)
{
    // A target id that names no object stops the head turn.
    if (CAnimationComponent* animation = AnimationOf(Object(L, 1)))
        animation->RotateHeadTo(Object(L, 2));
    return 0;
}

int SetRimlightTexture(lua_State* L)
{
    CGameObject* object = Object(L, 1);
    const char* name = String(L, 2);
    // The leading :: picks the global function from RimLight.h. Without it the name would mean
    // this script function, which hides the global one inside the namespace. SetRimlightIntensity
    // needs it for the same reason.
    if (object != nullptr && name != nullptr && object->GetSceneNode() != nullptr)
        ::SetRimlightTexture(object->GetSceneNode(), name);
    return 0;
}

int SetRimlightIntensity(lua_State* L)
{
    CGameObject* object = Object(L, 1);
    if (object != nullptr && object->GetSceneNode() != nullptr)
        ::SetRimlightIntensity(object->GetSceneNode(), Float(L, 2));
    return 0;
}

int ShowShadow(lua_State* L)
{
    CGameObject* object = Object(L, 1);
    // Each link may be missing: the object, its scene node, or a node with the UID "shadow-node"
    // below it. In each case the call does nothing.
    vitrel::scene::ISceneNode* node = object != nullptr ? object->GetSceneNode() : nullptr;
    if (vitrel::scene::ISceneNode* shadow =
            node != nullptr ? node->getSceneNodeFromUID("shadow-node") : nullptr)
        shadow->setVisible(Bool(L, 2));
    return 0;
}

int IsDead(lua_State* L)
{
    // For a missing object the script gets no value rather than false. A plain condition on the
    // result then treats that object like a living one.
    CGameObject* object = Object(L, 1);
    return object != nullptr ? PushBoolean(L, object->IsDead()) : 0;
}

int GetHealth(lua_State* L)
{
    CHealthComponent* health = HealthOf(Object(L, 1));
    // The result is always a number; -1 means that there is no object or no health component,
    // which keeps that case apart from a health of 0.
    lua_pushnumber(L, health != nullptr ? health->GetHealth() : -1.0);
    return 1;
}

int GetHealth01(lua_State* L)
{
    // Gives health as a share of the maximum: 30 of 120 reads 0.25. Nothing is clamped here, so a
    // health above the maximum reads more than 1. As in GetHealth, -1 means that there is no
    // health component.
    CHealthComponent* health = HealthOf(Object(L, 1));
    if (health == nullptr)
    {
        lua_pushnumber(L, -1.0);
        return 1;
    }
    // A maximum of 0 would give the script an infinity or NaN; it reads 0 instead.
    const float maximum = health->GetMaxHealth();
    lua_pushnumber(L, maximum > 0.0f ? health->GetHealth() / maximum : 0.0);
    return 1;
}

int SetImmortal(lua_State* L)
{
    if (CHealthComponent* health = HealthOf(Object(L, 1)))
        health->SetImmortal(Bool(L, 2));
    return 0;
}

int EnableImmortability(lua_State* L)
{
    // Differs from SetImmortal in its explicit default: called with the object alone, it turns
    // immortality on.
    if (CHealthComponent* health = HealthOf(Object(L, 1)))
        health->SetImmortal(Bool(L, 2, true));
    return 0;
}

int GiveDamage(lua_State* L)
{
    // The amount is read as an integer, so fractions of a point do not reach ScriptedHit.
    ScriptedHit(Object(L, 1), Int(L, 2), Bool(L, 3, false));
    return 0;
}

int SendEvent(lua_State* L)
{
    CGameObject* object = Object(L, 1);
    const char* name = String(L, 2);
    if (object == nullptr || name == nullptr)
        return 0;
    // One cell per argument from the third on. Strings stay on this thread's stack for the whole
    // call, so their texts remain valid while the receivers run.
    const int count = std::max(Count(L) - 2, 0);
    // An example: SendEvent(id, "Open", 5, "red", true) has five arguments and gives three cells,
    // holding the number 5, the text "red" and the number 1.
    std::vector<SScriptEventData::SArgument> cells(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        // Positions 1 and 2 hold the object and the event name, so cell 0 belongs to position 3.
        const int pos = i + 3;
        SScriptEventData::SArgument& cell = cells[static_cast<std::size_t>(i)];
        // The switch goes by the actual Lua type. lua_isnumber would also accept a string such as
        // "12" and turn a text argument into a number.
        switch (lua_type(L, pos))
        {
        case LUA_TNUMBER:
            cell.number = Int(L, pos);
            break;
        case LUA_TSTRING:
            cell.isText = true;
            cell.text = lua_tostring(L, pos);
            break;
        case LUA_TBOOLEAN:
            cell.number = lua_toboolean(L, pos) != 0 ? 1 : 0;
            break;
        // The cell is kept even when it carries nothing, so a nil in the middle does not shift the
        // arguments after it.
        default:
            break; // any other type: 0
        }
    }
    // The event, its cells and the texts they point to last only for this call. A receiver that
    // needs them after OnEvent has returned must copy them. With no extra arguments the pointer is
    // null and the count is 0, so receivers have to go by the count.
    SScriptEventData event;
    event.name = name;
    event.argumentCount = count;
    event.arguments = cells.empty() ? nullptr : cells.data();
    object->OnEvent(SScriptEventData::Id, &event);
    return 0;
}

int StartRollingBarrel(lua_State* L)
{
    if (auto* barrel = ComponentOf<CRollingBarrelComponent>(Object(L, 1), CRollingBarrelComponent::Id))
        barrel->StartRolling();
    return 0;
}

int GetNextHighwaySign(lua_State* L)
{
    auto* highway = ComponentOf<CHighwayComponent>(Object(L, 1), CHighwayComponent::Id);
    if (highway == nullptr)
        return 0;
    lua_pushinteger(L, highway->GetNextSign());
    return 1;
}

// ---- Doors ----

int DoorIsOpened(lua_State* L)
{
    // The four door queries share one rule: without a door the script gets no value, which tests
    // like false but is nil when stored.
    CDoorComponent* door = DoorOf(L);
    return door != nullptr ? PushBoolean(L, door->IsOpened()) : 0;
}

int DoorIsLocked(lua_State* L)
{
    CDoorComponent* door = DoorOf(L);
    return door != nullptr ? PushBoolean(L, door->IsLocked()) : 0;
}

int DoorIsEnabled(lua_State* L)
{
    CDoorComponent* door = DoorOf(L);
    return door != nullptr ? PushBoolean(L, door->IsEnabled()) : 0;
}

int DoorIsAutoClosed(lua_State* L)
{
    CDoorComponent* door = DoorOf(L);
    return door != nullptr ? PushBoolean(L, door->IsAutoClosed()) : 0;
}

int DoorLock(lua_State* L)
{
    // The flag works both ways: DoorLock(id, false) unlocks. DoorEnable and DoorAutoClose follow
    // the same pattern, so there are no separate opposite functions.
    if (CDoorComponent* door = DoorOf(L))
        door->SetLocked(Bool(L, 2));
    return 0;
}

int DoorEnable(lua_State* L)
{
    if (CDoorComponent* door = DoorOf(L))
        door->SetEnabled(Bool(L, 2));
    return 0;
}

int DoorAutoClose(lua_State* L)
{
    if (CDoorComponent* door = DoorOf(L))
        door->SetAutoClosed(Bool(L, 2));
    return 0;
}

int DoorOpen(lua_State* L)
{
    CGameObject* object = Object(L, 1);
    CDoorComponent* door = ComponentOf<CDoorComponent>(object, CDoorComponent::Id);
    if (door == nullptr)
        return 0;
    // The door is moved before the animation is looked at, because the wait below takes its length
    // from whatever clip is current after this call.
    door->SetOpened(Bool(L, 2), Bool(L, 3, true), false, true);
    // Waiting has to be asked for with argument 4; by default the script runs on while the door
    // moves.
    if (!Bool(L, 4, false))
        return 0;
    CAnimationComponent* animation = AnimationOf(object);
    if (animation == nullptr)
        return 0;
    // When there is an animation component but no current clip, the thread still yields, with a
    // wait of 0. Without the component the function has already returned and does not yield at
    // all.
    return YieldWait(L, animation->HasCurrentAnimation() ? animation->GetCurrentAnimation().length : 0);
}

// ---- World, zones and level ----

int EnablePortal(lua_State* L)
{
    if (CZonePortal* portal = Portal(L, 1))
        portal->SetEnabled(true);
    return 0;
}

int DisablePortal(lua_State* L)
{
    if (CZonePortal* portal = Portal(L, 1))
        portal->SetEnabled(false);
    return 0;
}

int AddOcclusion(lua_State* L)
{
    CZonePortal* a = Portal(L, 1);
    CZonePortal* b = Portal(L, 2);
    if (a == nullptr || b == nullptr)
        return 0;
    // The relation is entered on both portals, so the order of the arguments does not matter.
    // RemoveOcclusion has to undo both sides as well, or one portal would keep a one-sided entry.
    a->AddOcclusion(b);
    b->AddOcclusion(a);
    return 0;
}

int RemoveOcclusion(lua_State* L)
{
    CZonePortal* a = Portal(L, 1);
    CZonePortal* b = Portal(L, 2);
    if (a == nullptr || b == nullptr)
        return 0;
    a->RemoveOcclusion(b);
    b->RemoveOcclusion(a);
    return 0;
}

// LoadZoneGroup passes this function on as a bare pointer, which loses its type. Its signature
// must therefore stay in step with the code that casts the pointer back and calls it. The argument
// is unused because ReloadDone is static.
bool ZoneReloadDone(void* /*level*/)
{
    return CLevel::ReloadDone();
}

int LoadZoneGroup(lua_State* L)
{
    CLevel* level = CLevel::GetLevel();
    // Group numbers are 1-based; the level ignores a group out of its range.
    const long long group = static_cast<long long>(Int(L, 1)) - 1;
    // Script group 1 becomes 0 here, and script group 0 becomes -1. The subtraction is done in
    // long long because INT_MIN - 1 would overflow an int; the clamp then brings that one case
    // back into range before the cast.
    level->SetZoneGroup(static_cast<int>(std::max<long long>(group, INT_MIN)), true, true);
    // Yield kind 3 waits on a condition instead of a time: it carries the level and the function
    // to ask, and again these must be the only values on the stack. The group is set before the
    // yield, since nothing after the yield would run.
    lua_settop(L, 0);
    lua_pushinteger(L, 3);
    lua_pushlightuserdata(L, level);
    lua_pushlightuserdata(L, reinterpret_cast<void*>(&ZoneReloadDone));
    return lua_yield(L, 3);
}

int EnableAltNavMesh(lua_State* L)
{
    if (CZone* zone = Zone(L, 1))
        zone->SetUseAltNavMesh(Bool(L, 2));
    return 0;
}

int CleanupEnemiesInZones(lua_State* L)
{
    // Takes any number of zones. A position that names no zone is skipped and the ones after it
    // are still handled.
    const int count = Count(L);
    for (int pos = 1; pos <= count; ++pos)
    {
        CZone* zone = Zone(L, pos);
        if (zone == nullptr)
            continue;
        // Despawning and disabling run handlers that may move objects between zones: the walk
        // goes over a copy, and an object that has left the zone meanwhile is passed over.
        const std::vector<CGameObject*> objects = zone->GetObjects();
        for (CGameObject* object : objects)
        {
            // The list is fetched anew on each turn, as the turn before may have changed it. Up to
            // this test the object is only compared by address, so a pointer that is no longer in
            // the zone is not followed.
            const std::vector<CGameObject*>& now = zone->GetObjects();
            if (std::find(now.begin(), now.end(), object) == now.end())
                continue;
            if (auto* spawner = dynamic_cast<CEnemySpawnPointComponent*>(
                    object->GetComponent(CEnemySpawnPointComponent::kType)))
            {
                spawner->DespawnEnemies();
                object->Enable(false);
            }
            // This is not an alternative to the spawner branch: an object with both components
            // gets both treatments. Soldiers whose alert level is already 0 are left alone, so
            // SetAlertLevel runs only for a real change.
            auto* soldier =
                dynamic_cast<CSoldierAIComponent*>(object->GetComponent(CSoldierAIComponent::kType));
            if (soldier != nullptr && soldier->GetAlertLevel() > 0)
                soldier->SetAlertLevel(0);
        }
    }
    return 0;
}

int EnableSkybox(lua_State* L)
{
    CLevel::GetLevel()->EnableSkybox(Int(L, 1), Bool(L, 2));
    return 0;
}

int SetFogColor(lua_State* L)
{
    // Keeps the low eight bits of each number and does not clamp: 300 becomes 44 and -1 becomes
    // 255. The cast to unsigned comes first so that the mask works on a well-defined value for
    // negative numbers. The fourth component is fixed at 255.
    const auto byte = [L](int pos) { return static_cast<std::uint32_t>(Int(L, pos)) & 0xFFu; };
    CLevel::GetLevel()->SetFogColor(vitrel::video::SColor(byte(1), byte(2), byte(3), 255));
    return 0;
}

int SetFogDistance(lua_State* L)
{
    CLevel::GetLevel()->SetFogDistance(static_cast<float>(Int(L, 1)), static_cast<float>(Int(L, 2)));
    return 0;
}

int ResetFog(lua_State* /*L*/)
{
    CLevel::GetLevel()->ResetFog();
    return 0;
}

int SetDrawDistance(lua_State* L)
{
    // A distance of 0 selects the default of 50000. ZFAR is static and is set even when there is
    // no player; it has to be set before the camera call below, which is given no distance of its
    // own.
    const int distance = Int(L, 1);
    CGameCamera::ZFAR = distance == 0 ? 50000.0f : static_cast<float>(distance);
    PlayerComponent* player = CLevel::GetLevel()->GetPlayerComponent();
    if (player != nullptr && player->camera != nullptr)
        player->camera->SetDrawDistance();
    return 0;
}

vitrel::scene::ICameraSceneNode* ActiveCamera()
{
    // Null without a scene manager. SetZNear and SetZFar then still change the static value and
    // just have no camera to update.
    return g_sceneManager != nullptr ? g_sceneManager->getActiveCamera() : nullptr;
}

int SetZNear(lua_State* L)
{
    CGameCamera::ZNEAR = Float(L, 1);
    if (vitrel::scene::ICameraSceneNode* camera = ActiveCamera())
        camera->setNearValue(CGameCamera::ZNEAR);
    return 0;
}

int SetZFar(lua_State* L)
{
    // Unlike SetDrawDistance, this takes 0 literally, keeps fractions and updates the active
    // camera instead of the player's.
    CGameCamera::ZFAR = Float(L, 1);
    if (vitrel::scene::ICameraSceneNode* camera = ActiveCamera())
        camera->setFarValue(CGameCamera::ZFAR);
    return 0;
}

// A negative id leaves the first waypoint as it is, so -1 does not clear it; a non-negative id
// without a waypoint does pass null.
int SetFirstWaypoint(lua_State* L)
{
    // A waypoint id that names no waypoint passes null.
    if (Int(L, 1) >= 0)
        CLevel::GetLevel()->SetFirstWaypoint(WayPoint(L, 1));
    return 0;
}

int Checkpoint(lua_State* L)
{
    CLevel* level = CLevel::GetLevel();
    CGameObject* player = level->GetPlayer();
    PlayerComponent* component = level->GetPlayerComponent();
    CSpawnPointObject* point = SpawnPoint(L, 1);
    // Saves only for a living player, so that a script still running after the player's death does
    // not record a checkpoint in that state. If a condition fails, the call passes without a
    // message.
    if (player != nullptr && component != nullptr && point != nullptr && !player->IsDead())
        component->SaveGame(point);
    return 0;
}

int EndLevel(lua_State* L)
{
    // The request has to come before the yield, which ends this call. The wait of ten seconds
    // holds back the script's next statements while the level ends; should the level still be
    // running after that, the script goes on.
    CLevel::GetLevel()->RequestEndLevel(Bool(L, 1, true));
    return YieldWait(L, 10000);
}

} // namespace

// Makes the functions above reachable: they are local to this file, so one that is not listed here
// cannot be called by name. The names are the texts registered for scripts, so changing a
// spelling, even that of DettachObject, breaks scripts that use it.
void AddWorldScriptFunctions(ScriptFunctionTable& table)
{
    // The array is gone when this function returns, but the names are string literals and stay
    // valid if the table keeps the pointers.
    const struct
    {
        const char* name;
        ScriptHostFunction fn;
    } functions[] = {
        {"Enable", &Enable},
        {"Disable", &Disable},
        {"ShowObject", &ShowObject},
        {"HideObject", &HideObject},
        {"GiveUp", &GiveUp},
        {"AttachObject", &AttachObject},
        {"DettachObject", &DettachObject},
        {"SnapToCollision", &SnapToCollision},
        {"TeleportObjectToWaypoint", &TeleportObjectToWaypoint},
        {"ObjectRotateYaw", &ObjectRotateYaw},
        {"ObjectRotatePitch", &ObjectRotatePitch},
        {"ObjectRotateRoll", &ObjectRotateRoll},
        {"RotateObjectYawByAngle", &RotateObjectYawByAngle},
        {"RotateObjectPitchByAngle", &RotateObjectPitchByAngle},
        {"RotateObjectRollByAngle", &RotateObjectRollByAngle},
        {"RotateYawObjectToObject", &RotateYawObjectToObject},
        {"RotatePitchObjectToObject", &RotatePitchObjectToObject},
        {"RotateRollObjectToObject", &RotateRollObjectToObject},
        {"PauseObjectMotion", &PauseObjectMotion},
        {"UnpauseObjectMotion", &UnpauseObjectMotion},
        {"PauseObjectRotation", &PauseObjectRotation},
        {"UnpauseObjectRotation", &UnpauseObjectRotation},
        {"PlayAnimation", &PlayAnimation},
        {"PlayAnimationWait", &PlayAnimationWait},
        {"SetAnimationSpeed", &SetAnimationSpeed},
        {"RotateHeadTo", &RotateHeadTo},
        {"SetRimlightTexture", &SetRimlightTexture},
        {"SetRimlightIntensity", &SetRimlightIntensity},
        {"ShowShadow", &ShowShadow},
        {"IsDead", &IsDead},
        {"GetHealth", &GetHealth},
        {"GetHealth01", &GetHealth01},
        {"SetImmortal", &SetImmortal},
        {"EnableImmortability", &EnableImmortability},
        {"GiveDamage", &GiveDamage},
        {"SendEvent", &SendEvent},
        {"StartRollingBarrel", &StartRollingBarrel},
        {"GetNextHighwaySign", &GetNextHighwaySign},
        {"DoorIsOpened", &DoorIsOpened},
        {"DoorIsLocked", &DoorIsLocked},
        {"DoorIsEnabled", &DoorIsEnabled},
        {"DoorIsAutoClosed", &DoorIsAutoClosed},
        {"DoorLock", &DoorLock},
        {"DoorEnable", &DoorEnable},
        {"DoorAutoClose", &DoorAutoClose},
        {"DoorOpen", &DoorOpen},
        {"EnablePortal", &EnablePortal},
        {"DisablePortal", &DisablePortal},
        {"AddOcclusion", &AddOcclusion},
        {"RemoveOcclusion", &RemoveOcclusion},
        {"LoadZoneGroup", &LoadZoneGroup},
        {"EnableAltNavMesh", &EnableAltNavMesh},
        {"CleanupEnemiesInZones", &CleanupEnemiesInZones},
        {"EnableSkybox", &EnableSkybox},
        {"SetFogColor", &SetFogColor},
        {"SetFogDistance", &SetFogDistance},
        {"ResetFog", &ResetFog},
        {"SetDrawDistance", &SetDrawDistance},
        {"SetZNear", &SetZNear},
        {"SetZFar", &SetZFar},
        {"SetFirstWaypoint", &SetFirstWaypoint},
        {"Checkpoint", &Checkpoint},
        {"EndLevel", &EndLevel},
    };
    for (const auto& function : functions)
        table.Add(function.name, function.fn);
}

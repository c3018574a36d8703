#pragma once

// Argument reading shared by every level script function. Arguments are read by position (1-based):
// numbers and numeric strings convert, anything else reads 0 (or false, or null for texts). An
// optional argument counts as present when the argument count reaches its position, so an explicit
// nil is present. Object ids resolve through the running level; a missing object reads null.

struct lua_State;
class CGameObject;
class CSpawnPointObject;
class CWayPointObject;
class CZone;
class CZonePortal;

namespace ScriptArgs
{

/// The number of arguments (`lua_gettop`).
int Count(lua_State* L);
/// Whether the argument at `pos` is present (the count reaches it).
bool Has(lua_State* L, int pos);

/// An integer truncated toward zero; NaN reads 0 and values beyond the int range are clamped.
int Int(lua_State* L, int pos);
int Int(lua_State* L, int pos, int def);
/// A number narrowed to a float (clamped to the float range; NaN stays NaN).
float Float(lua_State* L, int pos);
float Float(lua_State* L, int pos, float def);
/// A number at full precision; anything else reads 0.
double Number(lua_State* L, int pos);
/// Only nil, false and a missing argument are false.
bool Bool(lua_State* L, int pos);
bool Bool(lua_State* L, int pos, bool def);
/// A text (numbers become their text, in place on the stack); null for other types. The pointer is
/// valid while the value stays on the calling thread's stack.
const char* String(lua_State* L, int pos);
/// As `String`, with `def` when the argument is absent or not a text or number.
const char* String(lua_State* L, int pos, const char* def);

/// The level object whose id is the integer at `pos` (`CLevel::FindObject`: 0 is the player).
CGameObject* Object(lua_State* L, int pos);
/// The level object of that id in any zone (`CLevel::FindObjectInRooms`: no special id 0).
CGameObject* ObjectInRooms(lua_State* L, int pos);
/// The zones manager's waypoint, zone or portal of that id, or the level's spawn point.
CWayPointObject* WayPoint(lua_State* L, int pos);
CZone* Zone(lua_State* L, int pos);
CZonePortal* Portal(lua_State* L, int pos);
CSpawnPointObject* SpawnPoint(lua_State* L, int pos);

/// Gives `target` a scripted hit through its `ReceiveDamage`: `amount` points (with `perSecond`,
/// scaled to the frame: amount × the bullet-time frame step / 1000, truncated toward zero), damage
/// type 0, no weapon, hit part 0, from the origin, no attacker. Nothing for a null target.
void ScriptedHit(CGameObject* target, int amount, bool perSecond);

/// Whether the calling thread belongs to a cinematic being skipped (skippable functions return at
/// once while it does).
bool SkipMode();

} // namespace ScriptArgs

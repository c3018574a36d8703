/*
 * Turns the Lua stack of a script call into C++ values and game objects, and deals scripted
 * damage. Numeric reads check presence and type before converting, and the object lookups build on
 * them: they read an id with Int and ask the running level, or its zones manager, for the match.
 * No level or no manager gives null, so callers have to test the result. Nothing is kept between
 * calls, so each lookup sees the level that is current at that moment.
 */
#include "game/script/functions/ScriptArgs.h"

#include "game/level/CLevel.h"
#include "game/level/CZonesManager.h"
#include "game/objects/CDamage.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IBulletTimeServices.h"
#include "game/script/CLuaScriptManager.h"

#include <lua.hpp>

#include <cfloat>
#include <climits>
#include <cmath>

namespace ScriptArgs
{

int Count(lua_State* L)
{
    return lua_gettop(L);
}

bool Has(lua_State* L, int pos)
{
    return lua_gettop(L) >= pos;
}

int Int(lua_State* L, int pos)
{
    // The conversion is done here rather than by lua_tointeger so that NaN and huge numbers from a
    // script stay defined: the value is truncated toward zero and clamped to the int range.
    if (!Has(L, pos) || !lua_isnumber(L, pos))
        return 0;
    const double value = lua_tonumber(L, pos);
    if (std::isnan(value))
        return 0;
    // The limits are tested before the cast because converting an out-of-range double to int is
    // undefined in C++. A script's 3000000000 becomes INT_MAX here.
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    // Only values strictly between the limits get this far, so the cast is defined: 2.9 gives 2
    // and -2.9 gives -2.
    return static_cast<int>(value);
}

int Int(lua_State* L, int pos, int def)
{
    // The default stands in for absence only: with def 5, an explicit nil still reads 0.
    return Has(L, pos) ? Int(L, pos) : def;
}

double Number(lua_State* L, int pos)
{
    if (!Has(L, pos) || !lua_isnumber(L, pos))
        return 0.0;
    return lua_tonumber(L, pos);
}

float Float(lua_State* L, int pos)
{
    const double value = Number(L, pos);
    if (std::isnan(value))
        return static_cast<float>(value);
    // Infinity is caught here too and becomes FLT_MAX, so apart from NaN the result is finite.
    if (value > static_cast<double>(FLT_MAX))
        return FLT_MAX;
    if (value < -static_cast<double>(FLT_MAX))
        return -FLT_MAX;
    return static_cast<float>(value);
}

float Float(lua_State* L, int pos, float def)
{
    return Has(L, pos) ? Float(L, pos) : def;
}

bool Bool(lua_State* L, int pos)
{
    return Has(L, pos) && lua_toboolean(L, pos) != 0;
}

bool Bool(lua_State* L, int pos, bool def)
{
    return Has(L, pos) ? Bool(L, pos) : def;
}

const char* String(lua_State* L, int pos)
{
    if (!Has(L, pos) || !lua_isstring(L, pos))
        return nullptr;
    return lua_tolstring(L, pos, nullptr);
}

const char* String(lua_State* L, int pos, const char* def)
{
    const char* text = String(L, pos);
    return text != nullptr ? text : def;
}

CGameObject* Object(lua_State* L, int pos)
{
    // A missing or non-numeric argument reads as id 0, which FindObject resolves to the player.
    CLevel* level = CLevel::GetLevel();
    return level != nullptr ? level->FindObject(Int(L, pos)) : nullptr;
}

CGameObject* ObjectInRooms(lua_State* L, int pos)
{
    CLevel* level = CLevel::GetLevel();
    return level != nullptr ? level->FindObjectInRooms(Int(L, pos)) : nullptr;
}

namespace
{
CZonesManager* Zones()
{
    CLevel* level = CLevel::GetLevel();
    return level != nullptr ? level->GetZonesManager() : nullptr;
}
} // namespace

CWayPointObject* WayPoint(lua_State* L, int pos)
{
    CZonesManager* zones = Zones();
    return zones != nullptr ? zones->FindWayPoint(Int(L, pos)) : nullptr;
}

CZone* Zone(lua_State* L, int pos)
{
    CZonesManager* zones = Zones();
    return zones != nullptr ? zones->FindZone(Int(L, pos)) : nullptr;
}

CZonePortal* Portal(lua_State* L, int pos)
{
    CZonesManager* zones = Zones();
    return zones != nullptr ? zones->FindPortal(Int(L, pos)) : nullptr;
}

CSpawnPointObject* SpawnPoint(lua_State* L, int pos)
{
    CLevel* level = CLevel::GetLevel();
    return level != nullptr ? level->FindSpawnPointInRooms(Int(L, pos)) : nullptr;
}

void ScriptedHit(CGameObject* target, int amount, bool perSecond)
{
    if (target == nullptr)
        return;
    long long points = amount;
    if (perSecond)
    {
        // Without bullet time there is no frame step, and a per-second hit deals nothing. The
        // product is formed in 64 bits so that a huge amount cannot overflow.
        IBulletTimeServices* bulletTime = IBulletTimeServices::Get();
        // Multiplying before dividing keeps the precision: 100 points per second over a 33 ms step
        // make 3300 / 1000 = 3 points. Products below 1000 in size give 0, and the hit is still
        // delivered with that amount.
        points = bulletTime != nullptr ? points * bulletTime->GetTimeDelta() / 1000 : 0;
    }
    CDamage damage;
    damage.m_amount = static_cast<float>(points);
    damage.m_damageType = 0;
    damage.m_weaponId = -1;
    damage.m_hitPart = 0;
    damage.m_attacker = nullptr;
    target->ReceiveDamage(damage);
}

bool SkipMode()
{
    return CheckIfInCinematicSkipMode();
}

} // namespace ScriptArgs

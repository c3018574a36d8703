#pragma once

// A level for script tests: the global event manager, a level that finds its objects by id, and
// the Lua host with test host functions that wait the three ways, start nested threads and enter
// and leave cinematics.

#include "game/actors/CAnimationComponent.h"
#include "game/actors/CMotionComponent.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvGeneric.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/ILevelServices.h"
#include "game/script/CLuaScriptManager.h"
#include "game/script/LuaThread.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <map>
#include <memory>
#include <string>

namespace scripttest
{

/// Objects by level object id.
class TestLevel : public ILevelServices
{
public:
    TestLevel() { ILevelServices::Set(this); }
    ~TestLevel() override
    {
        ILevelServices::Set(nullptr);
        for (auto& entry : m_objects)
            delete entry.second;
    }

    IZone* FindZone(int id) override { return nullptr; }
    CGameObject* FindObject(int id) override
    {
        auto it = m_objects.find(id);
        return it != m_objects.end() ? it->second : nullptr;
    }
    bool CollisionCheck(const vitrel::core::vector3d<float>&, IZone*, const vitrel::core::vector3d<float>&,
                        vitrel::core::vector3d<float>&) override
    {
        return false;
    }
    void StartFlash(int duration) override {}
    int getLightsCount() override { return 0; }
    bool getLight(int, SLight&) override { return false; }
    vitrel::core::vector3d<float> GenDirectionToSun() override { return DefaultDirectionToSun(); }
    float GetFadeNear() override { return kDefaultFadeNear; }
    float GetFadeFar() override { return kDefaultFadeFar; }
    bool GetPostEffectsScreen(vitrel::video::ITexture*&, vitrel::core::vector2d<float>&) override
    {
        return false;
    }

    /// An object with a motion and an animation component.
    CGameObject* AddActor(int id)
    {
        auto* object = new CGameObject(1);
        object->AddComponent(new CMotionComponent(object));
        object->AddComponent(new CAnimationComponent(object));
        m_objects[id] = object;
        return object;
    }
    CMotionComponent* Motion(int id)
    {
        return static_cast<CMotionComponent*>(FindObject(id)->m_motionComponent);
    }
    CAnimationComponent* Animation(int id)
    {
        return static_cast<CAnimationComponent*>(FindObject(id)->m_animationComponent);
    }

    std::map<int, CGameObject*> m_objects;
};

/// Set by tests; the predicate of WaitFlag reads it.
inline bool g_flag = false;

inline bool FlagIsSet(void* argument)
{
    return *static_cast<bool*>(argument);
}

/// Wait(ms): yield kind 2.
inline int HostWait(lua_State* L)
{
    const lua_Integer ms = lua_tointeger(L, 1);
    lua_settop(L, 0);
    lua_pushinteger(L, 2);
    lua_pushinteger(L, ms);
    return lua_yield(L, 2);
}

/// WaitFlag(): yield kind 3 on `g_flag`.
inline int HostWaitFlag(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushinteger(L, 3);
    lua_pushlightuserdata(L, &g_flag);
    lua_pushlightuserdata(L, reinterpret_cast<void*>(&FlagIsSet));
    return lua_yield(L, 3);
}

/// WaitForEvent(name [, object id]): yield kind 4.
inline int HostWaitForEvent(lua_State* L)
{
    const int count = lua_gettop(L);
    lua_pushinteger(L, 4);
    lua_insert(L, 1);
    return lua_yield(L, count + 1);
}

/// StartInNewThread(f): the function runs at once in a free thread.
inline int HostStartInNewThread(lua_State* L)
{
    lua_settop(L, 1);
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_settop(L, 0);
    CLuaScriptManager::Singleton->StartFunction(ref, 0, nullptr);
    return 0;
}

inline int HostStartCinematic(lua_State* L)
{
    CLuaScriptManager::Singleton->StartCinematic();
    return 0;
}

inline int HostEndCinematic(lua_State* L)
{
    CLuaScriptManager::Singleton->EndCinematic();
    return 0;
}

inline int HostInSkipMode(lua_State* L)
{
    lua_pushboolean(L, CheckIfInCinematicSkipMode());
    return 1;
}

class ScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_flag = false;
        host.reset(new CLuaScriptManager());
        host->RegisterCFunction("Wait", &HostWait);
        host->RegisterCFunction("WaitFlag", &HostWaitFlag);
        host->RegisterCFunction("WaitForEvent", &HostWaitForEvent);
        host->RegisterCFunction("StartInNewThread", &HostStartInNewThread);
        host->RegisterCFunction("StartCinematic", &HostStartCinematic);
        host->RegisterCFunction("EndCinematic", &HostEndCinematic);
        host->RegisterCFunction("InSkipMode", &HostInSkipMode);
    }
    // The host goes first: its threads may be registered with the level's objects.
    void TearDown() override { host.reset(); }

    void Run(const std::string& source)
    {
        ASSERT_EQ(host->LoadFromBuffer(source.data(), static_cast<int>(source.size()), "runScript", true), 0)
            << source;
    }
    int Start(const char* function) { return host->StartFunction(host->GetFuncRef(function), 0, nullptr); }
    /// The global as a number; -1 when it is nil.
    double Global(const char* name)
    {
        lua_State* L = host->GetState();
        lua_getglobal(L, name);
        const double value = lua_isnil(L, -1) ? -1.0 : lua_tonumber(L, -1);
        lua_settop(L, 0);
        return value;
    }
    int Top() { return lua_gettop(host->GetState()); }
    int BusyThreads()
    {
        int busy = 0;
        for (int i = 0; i < CLuaScriptManager::kThreadCount; ++i)
            busy += host->GetThread(i).IsBusy() ? 1 : 0;
        return busy;
    }
    /// The first busy thread, or null.
    LuaThread* BusyThread()
    {
        for (int i = 0; i < CLuaScriptManager::kThreadCount; ++i)
        {
            if (host->GetThread(i).IsBusy())
                return &host->GetThread(i);
        }
        return nullptr;
    }
    /// Raises a global event and flushes the manager (which also applies pending subscriptions).
    void Raise(unsigned int id)
    {
        events.raiseSync(EvGeneric(id));
        events.UpdateEvents(0);
    }

    GlobalEventManager events;
    TestLevel level;
    std::unique_ptr<CLuaScriptManager> host;
};

} // namespace scripttest

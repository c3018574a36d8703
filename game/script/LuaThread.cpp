/*
 * Runs script functions as Lua coroutines that give up control while they wait. Start creates the
 * coroutine and Resume runs it until it ends or yields; HandleYield then turns the yielded values
 * into one wait, which Update, onEvent (global events) or OnEvent (component events) ends by
 * calling Resume again. The wait's registration lives in m_waitKind and m_waitObject, and the two
 * event handlers drop it before resuming, because the coroutine may register its next wait during
 * that call.
 */
#include "game/script/LuaThread.h"

#include "game/actors/CAnimationComponent.h"
#include "game/actors/CMotionComponent.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvGenericParam.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/ILevelServices.h"
#include "game/script/CLuaScriptManager.h"

#include <lua.hpp>

#include <cstring>

namespace
{

enum E_YIELD_KIND
{
    YIELD_TIME = 2,
    YIELD_PREDICATE = 3,
    YIELD_EVENT = 4
};

// Object waits: the wait kind is the component event awaited.
constexpr int kWaitMotionFinished = CMotionComponent::kEventMotionFinished;
constexpr int kWaitAnimationEvent = CAnimationComponent::kEventAnimationEvent;

// A timed wait this short starts from now instead of from where the previous one ended.
constexpr int kShortWaitMs = 16;

struct SGlobalWait
{
    const char* name;
    int eventId;
};

// Compared with the whole yielded name; a name not listed here becomes a wait at an object. The
// event id serves both for attaching and as m_waitKind.
const SGlobalWait kGlobalWaits[] = {{"AllEnemiesDead", 29},
                                    {"DogFightEnd", 30},
                                    {"TargetableDied", 31},
                                    {"MinigameEnd", 33},
                                    {"HighwaySign", 34}};

// Looks the array up from the object on each call, so no pointer into a component is kept. A kind
// other than kWaitMotionFinished selects the animation component; a null object or a missing
// component gives null.
CComponentListenerArray* ListenersFor(CGameObject* object, int waitKind)
{
    if (object == nullptr)
        return nullptr;
    if (waitKind == kWaitMotionFinished)
    {
        IComponent* component = object->GetComponent(CMotionComponent::kType);
        return component != nullptr ? &static_cast<CMotionComponent*>(component)->GetListeners() : nullptr;
    }
    IComponent* component = object->GetComponent(CAnimationComponent::kType);
    return component != nullptr ? &static_cast<CAnimationComponent*>(component)->GetEventListeners()
                                : nullptr;
}

} // namespace

LuaThread::LuaThread()
{
    SetStatus(STATUS_FREE);
    // This registration lasts as long as the thread and is separate from that of a wait, so
    // detachEvent leaves it alone.
    if (GlobalEventManager::Singleton != nullptr)
        GlobalEventManager::Singleton->attach(kEventObjectUnloaded, this);
}

LuaThread::~LuaThread()
{
    detachEvent();
    if (GlobalEventManager::Singleton != nullptr)
        GlobalEventManager::Singleton->detach(kEventObjectUnloaded, this);
    // A free thread holds no reference: Resume, Stop and a failed Start have already released it.
    if (IsBusy() && m_mainState != nullptr)
        luaL_unref(m_mainState, LUA_REGISTRYINDEX, m_coroutineRef);
}

void LuaThread::SetStatus(int status)
{
    const int old = m_status;
    m_previousStatus = old;
    m_status = status;
    if (CLuaScriptManager::Singleton != nullptr)
        CLuaScriptManager::Singleton->ThreadStatusChangeCallback(this, old, status);
}

int LuaThread::Start(lua_State* L, int funcRef, int paramCount, ScriptParam* params)
{
    // Other scripts may change this global while the thread waits, so the pointer is saved for
    // RestoreThis to put back.
    lua_getglobal(L, "this");
    m_savedThis = lua_touserdata(L, -1);
    lua_pop(L, 1);
    m_mainState = L;
    m_remainingWait = 0;
    m_coroutine = lua_newthread(L);
    // Pops the coroutine and anchors it in the registry; without the reference the garbage
    // collector could free it while it waits.
    m_coroutineRef = luaL_ref(L, LUA_REGISTRYINDEX);
    m_funcRef = funcRef;
    lua_rawgeti(m_coroutine, LUA_REGISTRYINDEX, funcRef);
    if (lua_isnil(m_coroutine, -1))
    {
        lua_pop(m_coroutine, 1);
        luaL_unref(L, LUA_REGISTRYINDEX, m_coroutineRef);
        m_coroutineRef = LUA_NOREF;
        m_coroutine = nullptr;
        return 1;
    }
    // Parameters of kinds 0, 7 and 1 push two values, so Resume gets 2 and Lua finds the function
    // right below them.
    int pushed = 0;
    for (int i = 0; i < paramCount && params != nullptr; ++i)
    {
        if (params[i].kind == 0)
            lua_pushinteger(m_coroutine, params[i].value.i);
        else if (params[i].kind == 1)
            lua_pushnumber(m_coroutine, params[i].value.f);
        else
            continue;
        ++pushed;
    }
    // Kinds that push nothing must not shift the function into the arguments.
    Resume(pushed);
    return 0;
}

void LuaThread::Resume(int argCount)
{
    SetStatus(STATUS_RUNNING);
    const int result = lua_resume(m_coroutine, argCount);
    if (result == LUA_YIELD)
    {
        HandleYield();
        return;
    }
    if (result > LUA_YIELD)
        HandleError(result);
    SetStatus(STATUS_FREE);
    luaL_unref(m_mainState, LUA_REGISTRYINDEX, m_coroutineRef);
    m_coroutineRef = LUA_NOREF;
    m_coroutine = nullptr;
}

void LuaThread::HandleError(int code)
{
    if (code <= LUA_YIELD)
        return;
    // The report is the main state's stack; the message stays on the coroutine, which is released.
    lua_stackDump(m_mainState);
}

void LuaThread::HandleYield()
{
    const int kind = static_cast<int>(lua_tointeger(m_coroutine, 1));
    if (kind == YIELD_PREDICATE)
    {
        m_predicateArgument = lua_touserdata(m_coroutine, 2);
        m_predicate = reinterpret_cast<Predicate>(lua_touserdata(m_coroutine, 3));
        SetStatus(STATUS_PREDICATE_WAIT);
        return;
    }
    if (kind == YIELD_TIME)
    {
        const int ms = static_cast<int>(lua_tointeger(m_coroutine, 2));
        if (ms <= kShortWaitMs)
            m_remainingWait = 0;
        // The overshoot of the previous wait shortens this one, so chained waits do not drift: a
        // wait of 100 in steps of 33 ends at -32, and a following wait of 100 starts at 68.
        m_remainingWait += ms;
        SetStatus(STATUS_TIMED_WAIT);
        return;
    }
    if (kind != YIELD_EVENT)
    {
        // Not a wait of the game (a script's own coroutine.yield): carry on at the next update.
        m_remainingWait = 0;
        SetStatus(STATUS_TIMED_WAIT);
        return;
    }

    const char* name = lua_tostring(m_coroutine, 2);
    m_waitName = name != nullptr ? name : "";
    SetStatus(STATUS_EVENT_WAIT);
    for (const SGlobalWait& wait : kGlobalWaits)
    {
        if (m_waitName == wait.name)
        {
            // m_waitObject stays null here, which is how the handlers and detachEvent tell a
            // global wait from an object wait.
            m_waitKind = wait.eventId;
            if (GlobalEventManager::Singleton != nullptr)
                GlobalEventManager::Singleton->attach(static_cast<unsigned int>(wait.eventId), this);
            return;
        }
    }
    // Any other name is taken as an animation event of the object. Without a level, object or
    // component the status remains STATUS_EVENT_WAIT with no registration, so only a skip or Stop
    // ends it.
    const int waitKind = m_waitName == "MotionFinished" ? kWaitMotionFinished : kWaitAnimationEvent;
    ILevelServices* level = ILevelServices::Get();
    CGameObject* object =
        level != nullptr ? level->FindObject(static_cast<int>(lua_tointeger(m_coroutine, 3))) : nullptr;
    CComponentListenerArray* listeners = ListenersFor(object, waitKind);
    if (listeners == nullptr)
        return;
    // A full array or one that already holds a script thread refuses: then no event ends the wait,
    // and the thread records none (its stop would otherwise look for it where it never was).
    listeners->AddComponent(this);
    if (!listeners->Contains(this))
        return;
    m_waitKind = waitKind;
    m_waitObject = object;
}

void LuaThread::RestoreThis()
{
    lua_pushlightuserdata(m_mainState, m_savedThis);
    lua_setglobal(m_mainState, "this");
}

void LuaThread::Update(int elapsedMs)
{
    CLuaScriptManager* host = CLuaScriptManager::Singleton;
    const bool skip = host != nullptr && host->ShouldSkipCinematic(this);
    switch (m_status)
    {
    case STATUS_PREDICATE_WAIT:
        if (skip)
        {
            m_predicate = nullptr;
            Resume(0);
        }
        if (m_predicate != nullptr && m_predicate(m_predicateArgument))
        {
            RestoreThis();
            // Cleared first, because the coroutine may yield a new predicate during Resume and
            // HandleYield stores it in the same field.
            m_predicate = nullptr;
            Resume(0);
        }
        // Empties the main state's stack, so a caller must not keep values there across this call.
        lua_settop(m_mainState, 0);
        break;
    case STATUS_EVENT_WAIT:
        if (skip)
            Resume(0);
        break;
    case STATUS_TIMED_WAIT:
        if (skip)
        {
            RestoreThis();
            m_remainingWait = 0;
            Resume(0);
        }
        else
        {
            m_remainingWait -= elapsedMs;
            if (m_remainingWait <= 0)
            {
                RestoreThis();
                Resume(0);
            }
        }
        lua_settop(m_mainState, 0);
        break;
    default:
        break;
    }
    // Keeps the rule that a thread outside an event wait has no wait registration, for instance
    // after a skip.
    if (m_status != STATUS_EVENT_WAIT)
        detachEvent();
}

void LuaThread::onEvent(const IEvent* event, const EventManager* manager)
{
    if (event->m_id == kEventObjectUnloaded)
    {
        // The object waited on is about to be deleted: forget it; only a skip or a stop ends the
        // wait now.
        const auto* unloaded = static_cast<const EvGenericParam*>(event);
        // Done while the object still exists, since detachEvent reaches the listener array through
        // it.
        if (m_waitObject != nullptr && unloaded->m_param == m_waitObject)
            detachEvent();
        return;
    }
    if (m_waitKind == -1 || m_waitObject != nullptr || static_cast<int>(event->m_id) != m_waitKind)
        return;
    RestoreThis();
    detachEvent();
    Resume(0);
    lua_settop(m_mainState, 0);
}

void LuaThread::OnEvent(int eventId, const void* data)
{
    if (eventId != m_waitKind || m_waitObject == nullptr)
        return;
    if (m_waitKind == kWaitAnimationEvent)
    {
        // The data of an animation event points to a name pointer, and the names are compared by
        // content. A finished motion needs no such check.
        const char* name = data != nullptr ? *static_cast<const char* const*>(data) : nullptr;
        if (name == nullptr || std::strcmp(name, m_waitName.c_str()) != 0)
            return;
    }
    RestoreThis();
    detachEvent();
    Resume(0);
    lua_settop(m_mainState, 0);
}

void LuaThread::detachEvent()
{
    if (m_waitKind == -1)
        return;
    if (m_waitObject != nullptr)
    {
        if (CComponentListenerArray* listeners = ListenersFor(m_waitObject, m_waitKind))
            listeners->RemoveComponent(this);
        m_waitObject = nullptr;
    }
    else if (GlobalEventManager::Singleton != nullptr)
    {
        GlobalEventManager::Singleton->detach(static_cast<unsigned int>(m_waitKind), this);
    }
    m_waitKind = -1;
}

void LuaThread::Stop()
{
    detachEvent();
    if (IsBusy())
    {
        m_remainingWait = 0;
        if (m_mainState != nullptr)
            luaL_unref(m_mainState, LUA_REGISTRYINDEX, m_coroutineRef);
        m_coroutineRef = LUA_NOREF;
        m_coroutine = nullptr;
        SetStatus(STATUS_FREE);
    }
    // SetStatus has just recorded the busy status as the previous one; a stopped thread reports
    // free for both.
    m_previousStatus = STATUS_FREE;
}

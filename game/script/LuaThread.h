#pragma once

#include "game/objects/IComponentEventListener.h"
#include "game/objects/IEventRecv.h"

#include <string>

struct lua_State;
class CGameObject;
struct ScriptParam;

/// One script thread of the host: a Lua coroutine that runs a level function and can stop in the
/// middle to wait for time, for a predicate or for a game event, and is resumed by the host's
/// update or by the event. Receives global events (the waited one and 36, an object unloaded with
/// its zone) and component events (as listener type 48). Main thread only.
///
/// A host function suspends the thread by returning `lua_yield` with these values: kind 2 and the
/// milliseconds; kind 3, the predicate's argument and the predicate (both light userdata); kind 4,
/// an event name and optionally an object id. Any other yield resumes at the next update.
class LuaThread : public IEventRecv, public IComponentEventListener
{
public:
    enum E_STATUS
    {
        STATUS_FREE = 0,
        STATUS_RUNNING = 1,
        STATUS_TIMED_WAIT = 2,
        STATUS_PREDICATE_WAIT = 3,
        STATUS_EVENT_WAIT = 4
    };

    /// The listener type under which a thread registers with a component.
    static constexpr int kListenerType = 48;
    /// Global event: a zone is about to delete an object (`EvGenericParam` with the object).
    static constexpr unsigned int kEventObjectUnloaded = 36;

    using Predicate = bool (*)(void* argument);

    LuaThread();
    ~LuaThread() override;
    LuaThread(const LuaThread&) = delete;
    LuaThread& operator=(const LuaThread&) = delete;

    void onEvent(const IEvent* event, const EventManager* manager) override;
    void OnEvent(int eventId, const void* data) override;
    int GetType() const override { return kListenerType; }

    /// Runs the function of `funcRef` in a new coroutine of `L` with the parameters. Returns 1 when
    /// the reference is nil (the thread stays free), else 0.
    int Start(lua_State* L, int funcRef, int paramCount, ScriptParam* params);
    /// Resumes the coroutine with the top `argCount` values of its stack as results of its yield.
    void Resume(int argCount);
    /// Advances a waiting thread by `elapsedMs` of game time.
    void Update(int elapsedMs);
    /// Ends the thread's function (it never continues) and frees the thread.
    void Stop();
    void SetStatus(int status);

    int GetStatus() const { return m_status; }
    int GetPreviousStatus() const { return m_previousStatus; }
    bool IsBusy() const { return m_status != STATUS_FREE; }
    int GetRemainingWait() const { return m_remainingWait; }
    int GetWaitKind() const { return m_waitKind; }
    CGameObject* GetWaitObject() const { return m_waitObject; }
    int GetFuncRef() const { return m_funcRef; }

private:
    void HandleError(int code);
    void HandleYield();
    /// Drops the thread's event registration, global or at a component.
    void detachEvent();
    /// Sets the global "this" to the value saved when the thread started.
    void RestoreThis();

    int m_status = STATUS_FREE;
    int m_previousStatus = STATUS_FREE;
    int m_remainingWait = 0;
    int m_waitKind = -1;
    CGameObject* m_waitObject = nullptr;
    lua_State* m_coroutine = nullptr;
    lua_State* m_mainState = nullptr;
    int m_funcRef = -1;
    int m_coroutineRef = -1;
    void* m_savedThis = nullptr;
    void* m_predicateArgument = nullptr;
    Predicate m_predicate = nullptr;
    /// The animation event name of a kind-5 wait.
    std::string m_waitName;
};

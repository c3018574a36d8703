#pragma once

#include "game/objects/IScriptServices.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct lua_State;
class LuaThread;

/// One argument for `CLuaScriptManager::StartFunction`: kind 0 pushes `value.i` as an integer,
/// kind 1 pushes `value.f` as a number; other kinds push nothing.
struct ScriptParam
{
    signed char kind;
    union
    {
        std::int32_t i;
        float f;
    } value;
};

/// The Lua host of the running level: one Lua state, a fixed pool of `kThreadCount` script threads
/// in which level functions run as coroutines, the stack of threads whose scripts are executing,
/// and the bookkeeping that lets a cinematic be skipped. The level creates it and deletes it; it
/// must be deleted before the objects its threads may be waiting on. `Singleton` points to it while
/// it exists. Every operation leaves the main Lua stack empty unless stated otherwise. Scripts get
/// the base library (without dofile and loadfile, and with loaders that refuse precompiled chunks),
/// string, table, math and coroutine. It is the installed `IScriptServices` while it exists. Main
/// thread only.
class CLuaScriptManager : public IScriptServices
{
public:
    static constexpr int kThreadCount = 50;

    /// `StartFunction` results.
    enum E_START_RESULT
    {
        START_STARTED = 1,         ///< started, or the function does not exist
        START_ALREADY_RUNNING = 2, ///< a busy thread runs the same reference
        START_NO_FREE_THREAD = 3
    };

    CLuaScriptManager();
    ~CLuaScriptManager() override;
    CLuaScriptManager(const CLuaScriptManager&) = delete;
    CLuaScriptManager& operator=(const CLuaScriptManager&) = delete;

    /// The Lua state's allocation function: the system allocator, `ud` unused.
    static void* LuaAllocator(void* ud, void* ptr, std::size_t osize, std::size_t nsize);
    /// Panic function for errors outside protected calls: logs and drops the message and returns,
    /// so that Lua then ends the process.
    static int funcPanic(lua_State* L);

    /// Stores `fn` as a host function in the global `name`.
    void RegisterCFunction(const char* name, int (*fn)(lua_State*));
    /// Compiles `size` bytes under `chunkName` and, with `run`, runs the chunk. Returns 0 or the Lua
    /// error code; a precompiled chunk is refused as a syntax error. On a compile error, or with
    /// `run` false, the error message or the compiled chunk stays on the stack.
    int LoadFromBuffer(const char* buffer, int size, const char* chunkName, bool run) override;
    /// Compiles and runs `source` (its own chunk name); true when either step failed.
    bool LoadFromString(const char* source) override;
    /// A new registry reference to the global `name`; -1 when it is nil.
    int GetFuncRef(const char* name) override;
    /// Releases `funcRef` now, or once no busy thread runs it any more.
    void ReleaseFuncRef(int funcRef) override;
    /// Stores `value` as a number in the global `name`.
    void SetGlobal(const char* name, int value) override;
    /// Runs the function of `funcRef` in a free thread up to its first wait or its end.
    /// Returns an `E_START_RESULT`.
    int StartFunction(int funcRef, int paramCount, ScriptParam* params) override;

    /// Stops every thread and clears the running stack, the cinematic list and the skip flag.
    /// Globals, chunks and references stay (references waiting for a thread are released).
    void Init() override;
    /// Stops the threads in slot order.
    void StopThreads();
    /// Advances every thread by `elapsedMs` of game time, in slot order.
    void Update(int elapsedMs) override;

    /// The executing thread enters a cinematic (it may be listed more than once).
    void StartCinematic() override;
    /// The executing thread leaves one level of cinematic.
    void EndCinematic() override;
    /// The player asked to skip the running cinematic.
    void SkipCinematic() override;
    /// Whether `thread` (null: the executing thread) belongs to a cinematic being skipped.
    bool ShouldSkipCinematic(LuaThread* thread) const;
    /// Keeps the running stack and the cinematic list as a thread changes status.
    void ThreadStatusChangeCallback(LuaThread* thread, int oldStatus, int newStatus);

    lua_State* GetState() const { return m_state; }
    /// The thread in `slot` (0 to `kThreadCount` − 1).
    LuaThread& GetThread(int slot);
    const std::vector<LuaThread*>& GetRunningThreads() const { return m_runningThreads; }
    const std::vector<LuaThread*>& GetCinematicThreads() const { return m_cinematicThreads; }
    bool GetSkipCinematic() const { return m_skipCinematic; }

    /// Stores `object` and `type` in `m_currentObjectPtr` and `m_currentObjectType`.
    void SetCurrentObject(void* object, int type) override;

    static CLuaScriptManager* Singleton;
    /// The object for which a script function is being started (a cinematic sets its component)
    /// and its kind (−1 for a component); not owned.
    static void* m_currentObjectPtr;
    static int m_currentObjectType;

private:
    void OpenLibraries();
    /// Whether a busy thread runs `funcRef`.
    bool IsRunning(int funcRef) const;
    /// Releases the waiting references that no busy thread runs any more.
    void ReleaseIdleReferences();

    lua_State* m_state = nullptr;
    LuaThread* m_threads = nullptr;
    std::vector<LuaThread*> m_runningThreads;
    std::vector<LuaThread*> m_cinematicThreads;
    bool m_skipCinematic = false;
    /// References waiting for the threads that run them to end.
    std::vector<int> m_pendingReleases;
};

/// Prints the values of `L`'s stack to standard output, one line per value.
void lua_stackDump(lua_State* L);

/// Whether the executing script thread belongs to a cinematic being skipped.
bool CheckIfInCinematicSkipMode();

#pragma once

struct ScriptParam;

/// What the libraries below the Lua host ask of it: compiling chunks, function references and
/// globals, starting script functions, the object a started function is for, and the cinematic
/// bookkeeping of the running script thread. The script manager installs itself with `Set` while
/// it exists; without one installed nothing is compiled or started.
class IScriptServices
{
public:
    virtual ~IScriptServices() = default;

    /// Compiles `size` bytes under `chunkName` and, with `run`, runs the chunk; 0 or the Lua error
    /// code.
    virtual int LoadFromBuffer(const char* buffer, int size, const char* chunkName, bool run) = 0;
    /// Compiles the zero-terminated `source` and runs it at once; false when either step fails.
    virtual bool LoadFromString(const char* source) = 0;
    /// A registry reference to the global `name`; −1 when it is nil.
    virtual int GetFuncRef(const char* name) = 0;
    /// Gives back a reference `GetFuncRef` (or `luaL_ref`) made: at once when no script thread
    /// runs it, else when the last thread running it ends, so a busy thread's reference number is
    /// never handed out again. Negative references are ignored.
    virtual void ReleaseFuncRef(int funcRef) = 0;
    /// Stores `value` as a number in the global `name`.
    virtual void SetGlobal(const char* name, int value) = 0;
    /// Starts the referenced function in a free script thread; 1 started (or no such function),
    /// 2 already running, 3 no free thread.
    virtual int StartFunction(int funcRef, int paramCount, ScriptParam* params) = 0;
    /// Names the object for which the next script function is started, and its kind (−1 for a
    /// component).
    virtual void SetCurrentObject(void* object, int type) = 0;

    /// The executing script thread enters a cinematic.
    virtual void StartCinematic() = 0;
    /// The executing script thread leaves one level of cinematic.
    virtual void EndCinematic() = 0;
    /// The player asked to skip the running cinematic.
    virtual void SkipCinematic() = 0;

    // The level's frame.

    /// Stops every script thread.
    virtual void Init() = 0;
    /// Runs the script threads by the scaled frame step.
    virtual void Update(int step) = 0;

    /// The installed script host, or null.
    static IScriptServices* Get() { return s_instance; }
    /// Installs the script host; null removes it.
    static void Set(IScriptServices* host) { s_instance = host; }

private:
    inline static IScriptServices* s_instance = nullptr;
};

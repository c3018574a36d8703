/*
 * Hosts one Lua 5.1 state and runs script functions as coroutines in a fixed pool of thread slots.
 * Source text is compiled and run on the main state, its functions are then held as registry
 * references, and a start hands such a reference to the first free slot. Status changes of threads
 * arrive through a callback, from which the manager keeps a stack of executing threads, a list of
 * cinematic threads and a queue of references whose release has to wait. The skip flag has a
 * meaning only while the cinematic list holds entries, so the code that empties the list also
 * clears the flag.
 */
#include "game/script/CLuaScriptManager.h"

#include "engine/os/Printer.h"
#include "engine/os/Timer.h"
#include "game/objects/RegisterEnums.h"
#include "game/script/LuaThread.h"
#include "game/script/ScriptFunctions.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

CLuaScriptManager* CLuaScriptManager::Singleton = nullptr;
void* CLuaScriptManager::m_currentObjectPtr = nullptr;
int CLuaScriptManager::m_currentObjectType = 0;

namespace
{

// Lua 5.1 runs precompiled chunks without verifying them: scripts may only load source text.
constexpr char kBinaryChunkMark = '\x1b';
const char* const kBinaryRefused = "precompiled chunks are not accepted";

bool IsBinaryChunk(const char* data, std::size_t size)
{
    // The size is tested first, so an empty buffer is not read and counts as text.
    return size > 0 && data[0] == kBinaryChunkMark;
}

// Expects the compiled function or the parser's message on top of the stack. A failure slides nil
// under the message, so the script receives nil and the message, as from Lua's own loaders.
int LoadResult(lua_State* L, int status)
{
    if (status == 0)
        return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

// loadstring(text [, chunkname]) for source text only.
int SafeLoadString(lua_State* L)
{
    std::size_t size = 0;
    const char* text = luaL_checklstring(L, 1, &size);
    const char* chunkName = luaL_optstring(L, 2, text);
    if (IsBinaryChunk(text, size))
    {
        lua_pushnil(L);
        lua_pushstring(L, kBinaryRefused);
        return 2;
    }
    return LoadResult(L, luaL_loadbuffer(L, text, size, chunkName));
}

// Shared by one `SafeLoad` call and its reader. `first` stays true past empty pieces, so the mark
// is looked for in the first byte that really arrives.
struct SReaderState
{
    bool first = true;
    bool binary = false;
};

// Calls the reader function at stack index 1 for each piece; keeps the piece in slot 3 while the
// parser reads it. A precompiled first piece ends the stream and is reported after the parse.
const char* PieceReader(lua_State* L, void* data, std::size_t* size)
{
    auto* state = static_cast<SReaderState*>(data);
    // The reader runs nested in the parser on the same Lua stack, so room for the function copy
    // and its result is requested at each call.
    luaL_checkstack(L, 2, "too many nested functions");
    lua_pushvalue(L, 1);
    lua_call(L, 0, 1);
    if (lua_isnil(L, -1))
    {
        lua_pop(L, 1);
        *size = 0;
        return nullptr;
    }
    // A number passes this test too; `lua_tolstring` then converts it in place in slot 3.
    if (!lua_isstring(L, -1))
        luaL_error(L, "reader function must return a string");
    // Slot 3 anchors the string. Without it the collector could free bytes that the parser is
    // still reading.
    lua_replace(L, 3);
    const char* piece = lua_tolstring(L, 3, size);
    if (state->first && *size > 0)
    {
        state->first = false;
        if (piece[0] == kBinaryChunkMark)
        {
            // Reporting no data here hides the mark from the parser, which would otherwise switch
            // to its loader for precompiled chunks.
            state->binary = true;
            *size = 0;
            return nullptr;
        }
    }
    return piece;
}

// load(reader [, chunkname]) for source text only.
int SafeLoad(lua_State* L)
{
    const char* chunkName = luaL_optstring(L, 2, "=(load)");
    luaL_checktype(L, 1, LUA_TFUNCTION);
    // Fixes the stack at reader, chunk name and one spare slot, because `PieceReader` addresses
    // slots 1 and 3 by absolute index.
    lua_settop(L, 3);
    SReaderState state;
    const int status = lua_load(L, &PieceReader, &state, chunkName);
    // Tested before the status: a stream that was cut off can compile as a valid empty chunk with
    // status 0, which would hide the refusal.
    if (state.binary)
    {
        lua_pop(L, 1); // the empty chunk, or the parser's message
        lua_pushnil(L);
        lua_pushstring(L, kBinaryRefused);
        return 2;
    }
    return LoadResult(L, status);
}

// Runs the opener through `lua_call`, as Lua 5.1 requires, with the library name as its argument.
// The results are dropped because the opener has already stored its functions in globals.
void OpenLibrary(lua_State* L, lua_CFunction open, const char* name)
{
    lua_pushcfunction(L, open);
    lua_pushstring(L, name);
    lua_call(L, 1, 0);
}

} // namespace

void* CLuaScriptManager::LuaAllocator(void* ud, void* ptr, std::size_t osize, std::size_t nsize)
{
    (void)ud;
    // Size 0 is Lua's request to free, and `free` accepts the null pointer that stands for no
    // block. For other sizes Lua reads a null result as out of memory; a failed `realloc` leaves
    // the old block intact.
    if (nsize == 0)
    {
        std::free(ptr);
        return nullptr;
    }
    if (osize == 0)
        return std::malloc(nsize);
    return std::realloc(ptr, nsize);
}

int CLuaScriptManager::funcPanic(lua_State* L)
{
    const char* message = lua_tostring(L, -1);
    vitrel::os::Printer::logf(vitrel::ELL_ERROR, "Lua: unprotected error: %s",
                              message != nullptr ? message : "(no message)");
    // The message may be popped only after logging, since the stack slot is what keeps its text
    // alive.
    lua_pop(L, 1);
    lua_getglobal(L, "ERROR");
    (void)lua_tonumber(L, -1);
    lua_pop(L, 1);
    return 0;
}

CLuaScriptManager::CLuaScriptManager()
{
    Singleton = this;
    IScriptServices::Set(this);
    m_state = lua_newstate(&LuaAllocator, nullptr);
    OpenLibraries();
    lua_atpanic(m_state, &funcPanic);

    // Seeds `math.random` from the clock so that its sequence differs between runs. The call is
    // protected, and the final `lua_settop` drops the math table along with a possible error
    // message.
    lua_getglobal(m_state, "math");
    lua_getfield(m_state, -1, "randomseed");
    lua_pushnumber(m_state, static_cast<lua_Number>(vitrel::os::Timer::getRealTime()));
    lua_pcall(m_state, 1, 0, 0);
    lua_settop(m_state, 0);

    m_threads = new LuaThread[kThreadCount];
    RegisterScriptFunctions();
    RegisterEnums(m_state);
    lua_newtable(m_state);
    lua_setglobal(m_state, "Level");
    lua_settop(m_state, 0);
}

CLuaScriptManager::~CLuaScriptManager()
{
    // Stopping comes first: a thread that ends can trigger `ReleaseIdleReferences`, which needs
    // both the pool and an open Lua state.
    StopThreads();
    delete[] m_threads;
    m_threads = nullptr;
    lua_close(m_state);
    m_state = nullptr;
    // Both global pointers are cleared only if they still name this host, so a host installed
    // later keeps its place.
    if (Singleton == this)
        Singleton = nullptr;
    if (IScriptServices::Get() == this)
        IScriptServices::Set(nullptr);
}

void CLuaScriptManager::SetCurrentObject(void* object, int type)
{
    m_currentObjectPtr = object;
    m_currentObjectType = type;
}

// The base library has to be opened before the globals are overwritten, because it installs the
// stock `dofile`, `loadfile`, `load` and `loadstring`. In the reverse order they would replace the
// restricted ones. In Lua 5.1 it also brings the coroutine table.
void CLuaScriptManager::OpenLibraries()
{
    // Only what level scripts use: no files, processes, modules or debug access.
    OpenLibrary(m_state, luaopen_base, "");
    OpenLibrary(m_state, luaopen_string, LUA_STRLIBNAME);
    OpenLibrary(m_state, luaopen_table, LUA_TABLIBNAME);
    OpenLibrary(m_state, luaopen_math, LUA_MATHLIBNAME);
    lua_pushnil(m_state);
    lua_setglobal(m_state, "dofile");
    lua_pushnil(m_state);
    lua_setglobal(m_state, "loadfile");
    lua_pushcfunction(m_state, &SafeLoad);
    lua_setglobal(m_state, "load");
    lua_pushcfunction(m_state, &SafeLoadString);
    lua_setglobal(m_state, "loadstring");
    lua_settop(m_state, 0);
}

LuaThread& CLuaScriptManager::GetThread(int slot)
{
    return m_threads[slot];
}

void CLuaScriptManager::RegisterCFunction(const char* name, int (*fn)(lua_State*))
{
    lua_pushcfunction(m_state, fn);
    lua_setglobal(m_state, name);
}

int CLuaScriptManager::LoadFromBuffer(const char* buffer, int size, const char* chunkName, bool run)
{
    if (buffer == nullptr || size < 0 || IsBinaryChunk(buffer, static_cast<std::size_t>(size)))
    {
        // Refused input leaves by the same route as a compile error, with a message on the stack
        // and a syntax error code, so callers need one error path.
        lua_pushstring(m_state, buffer == nullptr || size < 0 ? "no chunk" : kBinaryRefused);
        return LUA_ERRSYNTAX;
    }
    const int status = luaL_loadbuffer(m_state, buffer, static_cast<std::size_t>(size), chunkName);
    if (status != 0 || !run)
        return status;
    const int result = lua_pcall(m_state, 0, 0, 0);
    lua_settop(m_state, 0);
    return result;
}

bool CLuaScriptManager::LoadFromString(const char* source)
{
    // Starting from true covers a null source, a precompiled one and a compile error alike. An
    // empty string is a valid empty chunk and gives false.
    bool failed = true;
    if (source != nullptr && source[0] != kBinaryChunkMark && luaL_loadstring(m_state, source) == 0)
        failed = lua_pcall(m_state, 0, LUA_MULTRET, 0) != 0;
    lua_settop(m_state, 0);
    return failed;
}

int CLuaScriptManager::GetFuncRef(const char* name)
{
    lua_getglobal(m_state, name);
    // `luaL_ref` pops the value and answers −1 for nil without using a registry slot. Two calls
    // for the same function give two different numbers, which `StartFunction` treats as different
    // functions.
    const int ref = luaL_ref(m_state, LUA_REGISTRYINDEX);
    lua_settop(m_state, 0);
    return ref;
}

bool CLuaScriptManager::IsRunning(int funcRef) const
{
    for (int i = 0; i < kThreadCount; ++i)
    {
        if (m_threads[i].IsBusy() && m_threads[i].GetFuncRef() == funcRef)
            return true;
    }
    return false;
}

void CLuaScriptManager::ReleaseFuncRef(int funcRef)
{
    if (funcRef < 0)
        return;
    // A waiting reference is queued once only. Releasing a number twice would damage the
    // registry's free list, and later references could then share that number.
    if (IsRunning(funcRef))
    {
        // Released when its thread ends: until then `StartFunction` must still see the number as
        // running, and a new reference must not get it.
        if (std::find(m_pendingReleases.begin(), m_pendingReleases.end(), funcRef) == m_pendingReleases.end())
            m_pendingReleases.push_back(funcRef);
        return;
    }
    luaL_unref(m_state, LUA_REGISTRYINDEX, funcRef);
}

void CLuaScriptManager::ReleaseIdleReferences()
{
    // The index moves only past entries that are kept, as erasing shifts the next one into place.
    // With 7, 9 and 12 queued and 9 still running, 7 goes, 9 stays at index 0, and 12 goes from
    // index 1.
    for (std::size_t i = 0; i < m_pendingReleases.size();)
    {
        const int funcRef = m_pendingReleases[i];
        if (IsRunning(funcRef))
        {
            ++i;
            continue;
        }
        m_pendingReleases.erase(m_pendingReleases.begin() + static_cast<std::ptrdiff_t>(i));
        luaL_unref(m_state, LUA_REGISTRYINDEX, funcRef);
    }
}

void CLuaScriptManager::SetGlobal(const char* name, int value)
{
    lua_pushnumber(m_state, value);
    lua_setglobal(m_state, name);
    lua_settop(m_state, 0);
}

int CLuaScriptManager::StartFunction(int funcRef, int paramCount, ScriptParam* params)
{
    LuaThread* freeThread = nullptr;
    // The scan does not stop at the first free slot, since a later slot may be busy with the same
    // reference. That answer also takes precedence over a full pool.
    for (int i = 0; i < kThreadCount; ++i)
    {
        LuaThread& thread = m_threads[i];
        if (thread.IsBusy())
        {
            if (thread.GetFuncRef() == funcRef)
                return START_ALREADY_RUNNING;
        }
        else if (freeThread == nullptr)
        {
            freeThread = &thread;
        }
    }
    if (freeThread == nullptr)
    {
        lua_settop(m_state, 0);
        return START_NO_FREE_THREAD;
    }
    freeThread->Start(m_state, funcRef, paramCount, params);
    lua_settop(m_state, 0);
    return START_STARTED;
}

void CLuaScriptManager::Init()
{
    // Threads are stopped while both lists are still intact, because their status changes edit
    // them. The swaps afterwards also free the lists' storage.
    StopThreads();
    std::vector<LuaThread*>().swap(m_runningThreads);
    std::vector<LuaThread*>().swap(m_cinematicThreads);
    m_skipCinematic = false;
}

void CLuaScriptManager::StopThreads()
{
    for (int i = 0; i < kThreadCount; ++i)
        m_threads[i].Stop();
    lua_settop(m_state, 0);
}

void CLuaScriptManager::Update(int elapsedMs)
{
    // A function started during this pass is updated in it only if its slot lies ahead: started
    // from slot 4, it gets its turn now in slot 6 but waits for the next call in slot 2.
    for (int i = 0; i < kThreadCount; ++i)
        m_threads[i].Update(elapsedMs);
    lua_settop(m_state, 0);
}

namespace
{

bool Contains(const std::vector<LuaThread*>& list, const LuaThread* thread)
{
    return std::find(list.begin(), list.end(), thread) != list.end();
}

} // namespace

void CLuaScriptManager::StartCinematic()
{
    // The back of the running stack is the innermost executing thread. Each call adds an entry, so
    // two starts need two ends.
    if (!m_runningThreads.empty())
        m_cinematicThreads.push_back(m_runningThreads.back());
}

void CLuaScriptManager::EndCinematic()
{
    if (m_runningThreads.empty() || m_cinematicThreads.empty())
        return;
    auto it = std::find(m_cinematicThreads.begin(), m_cinematicThreads.end(), m_runningThreads.back());
    if (it != m_cinematicThreads.end())
        m_cinematicThreads.erase(it);
    if (m_cinematicThreads.empty())
        m_skipCinematic = false;
}

void CLuaScriptManager::SkipCinematic()
{
    // Without a cinematic the request is dropped; a flag set now would skip the next one.
    if (!m_cinematicThreads.empty())
        m_skipCinematic = true;
}

bool CLuaScriptManager::ShouldSkipCinematic(LuaThread* thread) const
{
    if (!m_skipCinematic || m_cinematicThreads.empty())
        return false;
    if (thread == nullptr)
    {
        if (m_runningThreads.empty())
            return false;
        thread = m_runningThreads.back();
    }
    return Contains(m_cinematicThreads, thread);
}

// The order of steps matters. Joining a cinematic is decided before the new thread is pushed,
// while the back of the stack is still its starter. If A is in a cinematic and starts B, B joins
// the list and the stack becomes A, B; when B waits, the stack returns to A but B stays listed.
void CLuaScriptManager::ThreadStatusChangeCallback(LuaThread* thread, int oldStatus, int newStatus)
{
    // A thread started from inside a cinematic thread belongs to the cinematic.
    if (oldStatus == LuaThread::STATUS_FREE && newStatus == LuaThread::STATUS_RUNNING &&
        !m_runningThreads.empty() && !m_cinematicThreads.empty() &&
        Contains(m_cinematicThreads, m_runningThreads.back()))
    {
        m_cinematicThreads.push_back(thread);
    }
    if (newStatus == LuaThread::STATUS_RUNNING && oldStatus != LuaThread::STATUS_RUNNING)
        m_runningThreads.push_back(thread);
    // Has to come before the pop below, while a thread that ends its run is still at the back of
    // the stack.
    if (oldStatus != LuaThread::STATUS_FREE && newStatus == LuaThread::STATUS_FREE &&
        !m_runningThreads.empty() && !m_cinematicThreads.empty())
    {
        auto it = std::find(m_cinematicThreads.begin(), m_cinematicThreads.end(), m_runningThreads.back());
        if (it != m_cinematicThreads.end())
            m_cinematicThreads.erase(it);
        if (m_cinematicThreads.empty())
            m_skipCinematic = false;
    }
    // Relies on strict nesting: the thread that stops running is the one that started running
    // last.
    if (oldStatus == LuaThread::STATUS_RUNNING && newStatus != LuaThread::STATUS_RUNNING &&
        !m_runningThreads.empty())
        m_runningThreads.pop_back();
    if (newStatus == LuaThread::STATUS_FREE && !m_pendingReleases.empty())
        ReleaseIdleReferences();
}

void lua_stackDump(lua_State* L)
{
    const int top = lua_gettop(L);
    std::printf("total in stack %d\n", top);
    for (int i = 1; i <= top; ++i)
    {
        std::printf("  ");
        // Numbers need their own case: `lua_tostring` on a number would turn the stack slot itself
        // into a string, and the dump would alter what it shows.
        switch (lua_type(L, i))
        {
        case LUA_TNUMBER:
            std::printf("number: %g\n", lua_tonumber(L, i));
            break;
        case LUA_TSTRING:
            std::printf("string: '%s'\n", lua_tostring(L, i));
            break;
        case LUA_TBOOLEAN:
            std::printf("boolean %s\n", lua_toboolean(L, i) ? "true" : "false");
            break;
        default:
            std::printf("%s\n", lua_typename(L, lua_type(L, i)));
            break;
        }
    }
    std::printf("\n");
    std::fflush(stdout);
}

bool CheckIfInCinematicSkipMode()
{
    return CLuaScriptManager::Singleton != nullptr &&
           CLuaScriptManager::Singleton->ShouldSkipCinematic(nullptr);
}

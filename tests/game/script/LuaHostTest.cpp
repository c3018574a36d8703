/*
 * Checks the Lua host: what scripts can reach, how chunks load and fail, how function references
 * and threads are released, and how the random sequence is seeded. Tests on the shared fixture run
 * script text through its host and read the outcome from globals. They also watch the stack
 * height, because a value left behind by one operation would disturb the next. The later tests
 * build their own state or host to control the clock, dump a stack or let an error end the
 * process.
 */
#include "ScriptFixture.h"

#include "engine/os/Timer.h"

#include <cstring>
#include <string>
#include <vector>

using namespace scripttest;

namespace
{

using LuaHostTest = ScriptTest;

TEST_F(LuaHostTest, BuildsTheStateWithLevelEnumsAndOnlyTheScriptLibraries)
{
    EXPECT_EQ(CLuaScriptManager::Singleton, host.get());
    Run("levelType = type(Level); enumType = type(Enum); weapons = type(Enum.WeaponType)\n"
        "libs = (type(string.format) == 'function' and type(table.insert) == 'function' and\n"
        "        type(math.floor) == 'function' and type(coroutine.create) == 'function' and\n"
        "        type(pcall) == 'function') and 1 or 0");
    lua_State* L = host->GetState();
    for (const char* name : {"levelType", "enumType", "weapons"})
    {
        lua_getglobal(L, name);
        EXPECT_STREQ(lua_tostring(L, -1), "table") << name;
        lua_settop(L, 0);
    }
    EXPECT_EQ(Global("libs"), 1);

    // Nothing reaches files, processes, modules or the debug library.
    for (const char* name : {"io", "os", "package", "debug", "dofile", "loadfile", "require", "module"})
    {
        // dofile and loadfile belong to Lua 5.1's base library, so leaving out io and os would not
        // remove them and they are looked up by name. Reading an undefined global gives nil
        // without raising an error.
        lua_getglobal(L, name);
        EXPECT_TRUE(lua_isnil(L, -1)) << name;
        lua_settop(L, 0);
    }
    EXPECT_EQ(Top(), 0);
}

TEST_F(LuaHostTest, PrecompiledChunksAreRefusedByEveryLoader)
{
    // Source text still loads through both script loaders (results as lua5.1 gives them).
    Run("a = loadstring('return 6 * 7')()\n"
        "local pieces, i = {'return ', '6 * ', '7'}, 0\n"
        "b = load(function() i = i + 1; return pieces[i] end)()\n"
        "bin = string.dump(function() return 1 end)\n"
        "local f, e = loadstring(bin); c = (f == nil and type(e) == 'string') and 1 or 0\n"
        "local sent = false\n"
        "f, e = load(function() if sent then return nil end; sent = true; return bin end)\n"
        "d = (f == nil and type(e) == 'string') and 1 or 0");
    EXPECT_EQ(Global("a"), 42);
    // The reader hands over three pieces and then pieces[4], which is nil and tells load that the
    // source is complete.
    EXPECT_EQ(Global("b"), 42);
    // c and d become 1 only if the loader returned nil together with a text message, first for the
    // binary chunk as one string, then for the same chunk supplied by a reader function.
    EXPECT_EQ(Global("c"), 1);
    EXPECT_EQ(Global("d"), 1);

    lua_State* L = host->GetState();
    lua_getglobal(L, "bin");
    std::size_t size = 0;
    const char* bytes = lua_tolstring(L, -1, &size);
    // The explicit size matters because a binary chunk can contain zero bytes, at which a copy
    // from a plain C string would stop.
    const std::string binary(bytes, size);
    lua_settop(L, 0);
    // Lua marks a precompiled chunk by this first byte, so the check makes sure that the loads
    // below are given a binary chunk.
    ASSERT_EQ(binary[0], '\x1b');
    EXPECT_NE(host->LoadFromBuffer(binary.data(), static_cast<int>(binary.size()), "runScript", true), 0);
    lua_settop(L, 0);
    // True means failure here, whereas LoadFromBuffer returns a status in which 0 is success.
    EXPECT_TRUE(host->LoadFromString(binary.c_str()));
    EXPECT_EQ(Top(), 0);
}

TEST_F(LuaHostTest, ChunkErrorsKeepWhatWasDefinedBefore)
{
    Run("earlier = 1");
    const std::string syntax = "later = 2 +";
    EXPECT_EQ(host->LoadFromBuffer(syntax.data(), static_cast<int>(syntax.size()), "trigger", true),
              LUA_ERRSYNTAX);
    // The message waits on the stack until the next operation empties it.
    ASSERT_EQ(Top(), 1);
    EXPECT_STREQ(lua_tostring(host->GetState(), -1),
                 "[string \"trigger\"]:1: unexpected symbol near '<eof>'");
    // -1 stands for an undefined global: the chunk did not compile, so no part of it ran.
    EXPECT_EQ(Global("later"), -1);
    EXPECT_EQ(Global("earlier"), 1);

    const std::string halfway = "function before() end\nerror('stop')\nfunction after() end";
    EXPECT_EQ(host->LoadFromBuffer(halfway.data(), static_cast<int>(halfway.size()), "pickable", true),
              LUA_ERRRUN);
    // Unlike the syntax error above, an error while running leaves no message on the stack.
    EXPECT_EQ(Top(), 0);
    // The chunk runs statement by statement, so before exists by the time error stops it, while
    // the definition of after is not reached.
    EXPECT_NE(host->GetFuncRef("before"), -1);
    EXPECT_EQ(host->GetFuncRef("after"), -1);

    // Without running, the compiled chunk stays on the stack.
    const std::string quiet = "quiet = 1";
    EXPECT_EQ(host->LoadFromBuffer(quiet.data(), static_cast<int>(quiet.size()), "spawnpoint", false), 0);
    EXPECT_EQ(Top(), 1);
    EXPECT_TRUE(lua_isfunction(host->GetState(), -1));
    EXPECT_EQ(Global("quiet"), -1);

    struct Case
    {
        const char* source;
        bool failed;
    };
    for (const Case& c : {Case{"fromString = 3", false}, Case{"x = ", true}, Case{"error('run')", true},
                          Case{"return 1, 2, 3", false}})
    {
        EXPECT_EQ(host->LoadFromString(c.source), c.failed) << c.source;
        // The stack must be empty after success and failure alike, even when the chunk returns
        // three values.
        EXPECT_EQ(Top(), 0) << c.source;
    }
    EXPECT_EQ(Global("fromString"), 3);
}

TEST_F(LuaHostTest, ReferencesGlobalsAndInitLeaveAnEmptyStack)
{
    Run("function f() end");
    const int first = host->GetFuncRef("f");
    const int second = host->GetFuncRef("f");
    EXPECT_NE(first, -1);
    // Each call makes a new reference, even for the same function, so each has to be released
    // separately.
    EXPECT_NE(first, second);
    EXPECT_EQ(host->GetFuncRef("missing"), -1);
    EXPECT_EQ(Top(), 0);

    host->SetGlobal("CurrentActor", 17);
    EXPECT_EQ(Top(), 0);
    EXPECT_EQ(Global("CurrentActor"), 17);

    // The wait is far longer than the 33 passed to Update below, so the thread is still busy when
    // Init is called.
    Run("Level.counter = 5\nfunction waiter() Wait(100000) end");
    EXPECT_EQ(Start("waiter"), CLuaScriptManager::START_STARTED);
    host->StartCinematic(); // outside any thread: nothing to list
    EXPECT_TRUE(host->GetCinematicThreads().empty());
    EXPECT_EQ(BusyThreads(), 1);
    host->Update(33);
    EXPECT_EQ(Top(), 0);

    // Init stops the threads and empties both lists but keeps the script's globals: Level.counter
    // is still 5 afterwards, and waiter can be started again.
    host->Init();
    EXPECT_EQ(BusyThreads(), 0);
    EXPECT_TRUE(host->GetRunningThreads().empty());
    EXPECT_TRUE(host->GetCinematicThreads().empty());
    EXPECT_FALSE(host->GetSkipCinematic());
    EXPECT_EQ(Top(), 0);
    Run("counter = Level.counter");
    EXPECT_EQ(Global("counter"), 5);
    EXPECT_EQ(Start("waiter"), CLuaScriptManager::START_STARTED);
}

// Lua hands out the most recently released reference number first, so a new reference shows
// whether a number has been given back.
TEST_F(LuaHostTest, ReleasedReferencesAreGivenBackOnlyOnceNoThreadRunsThem)
{
    Run("function f() end\nfunction waiter() Wait(100) end\nfunction g() end");

    const int idle = host->GetFuncRef("f");
    host->ReleaseFuncRef(idle);
    EXPECT_EQ(host->GetFuncRef("g"), idle) << "an idle reference is released at once";
    host->ReleaseFuncRef(-1); // the nil reference: nothing to release
    EXPECT_EQ(Top(), 0);

    const int busy = host->GetFuncRef("waiter");
    ASSERT_EQ(host->StartFunction(busy, 0, nullptr), CLuaScriptManager::START_STARTED);
    host->ReleaseFuncRef(busy);
    host->ReleaseFuncRef(busy); // twice: still one release
    const int other = host->GetFuncRef("g");
    EXPECT_NE(other, busy) << "a busy thread's number is not handed out again";
    // The released reference still belongs to a running thread, so a second start is refused just
    // as it would be without the release.
    EXPECT_EQ(host->StartFunction(busy, 0, nullptr), CLuaScriptManager::START_ALREADY_RUNNING);

    host->Update(100); // the wait ends and so does the thread (its coroutine's number comes back too)
    EXPECT_EQ(BusyThreads(), 0);
    int handedOut = 0;
    // Several references are taken because the coroutine's number is free as well and may be
    // handed out first. One match means one release; none would mean the number was kept, and more
    // than one that it was released twice.
    for (int i = 0; i < 4; ++i)
        handedOut += host->GetFuncRef("g") == busy ? 1 : 0;
    EXPECT_EQ(handedOut, 1) << "released when its thread ended, and once only";

    // A thread stopped by Init gives its waiting reference back too.
    const int stopped = host->GetFuncRef("waiter");
    ASSERT_EQ(host->StartFunction(stopped, 0, nullptr), CLuaScriptManager::START_STARTED);
    host->ReleaseFuncRef(stopped);
    host->Init();
    handedOut = 0;
    for (int i = 0; i < 4; ++i)
        handedOut += host->GetFuncRef("g") == stopped ? 1 : 0;
    EXPECT_EQ(handedOut, 1);
    EXPECT_EQ(Top(), 0);
}

// The timer is given a plain function, which cannot carry a value of its own, so the time it
// reports is kept at file level.
std::uint32_t g_wallClock = 0;

std::uint32_t TestWallClock()
{
    return g_wallClock;
}

TEST(LuaHostSeedTest, RandomSequenceFollowsTheRealTimeAtStart)
{
    GlobalEventManager events;
    vitrel::os::Timer::setWallClock(&TestWallClock);
    auto sequence = [](std::uint32_t now)
    {
        // The clock is set before the host is built, because the seed is expected to follow the
        // time at which the host starts.
        g_wallClock = vitrel::os::g_appStart + now;
        CLuaScriptManager host;
        const char* script = "s = '' for i = 1, 8 do s = s .. math.random(1000) .. ',' end";
        EXPECT_FALSE(host.LoadFromString(script));
        lua_getglobal(host.GetState(), "s");
        // The text is copied because Lua's own string goes away with the host when the lambda
        // returns.
        std::string result = lua_tostring(host.GetState(), -1);
        lua_settop(host.GetState(), 0);
        return result;
    };
    const std::string a = sequence(1000);
    const std::string b = sequence(2000);
    // Repeating the first time must repeat the first sequence, which shows that nothing but the
    // clock varies the seed.
    const std::string again = sequence(1000);
    // The clock setting outlives this test, so the test's function is taken out again.
    vitrel::os::Timer::setWallClock(nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, again);
}

TEST(LuaStackDumpTest, PrintsOneLinePerValueByType)
{
    lua_State* L = luaL_newstate();
    lua_pushnumber(L, 1.5);
    lua_pushinteger(L, 42);
    lua_pushstring(L, "two words");
    lua_pushboolean(L, 1);
    lua_pushboolean(L, 0);
    lua_pushnil(L);
    lua_newtable(L);
    lua_pushcfunction(L, &HostWait);
    lua_pushlightuserdata(L, nullptr);
    testing::internal::CaptureStdout();
    lua_stackDump(L);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "total in stack 9\n"
                                                      "  number: 1.5\n"
                                                      "  number: 42\n"
                                                      "  string: 'two words'\n"
                                                      "  boolean true\n"
                                                      "  boolean false\n"
                                                      "  nil\n"
                                                      "  table\n"
                                                      "  function\n"
                                                      "  userdata\n"
                                                      "\n");
    // The dump only reads: all nine values are still there, and it listed them from the bottom of
    // the stack upwards.
    EXPECT_EQ(lua_gettop(L), 9);
    lua_close(L);
}

TEST(LuaHostPanicTest, DropsTheMessageAndLetsTheUnprotectedErrorEndTheProcess)
{
    // Declared before the host, so it is destroyed after it.
    GlobalEventManager events;
    CLuaScriptManager host;
    lua_State* L = host.GetState();
    lua_pushstring(L, "unprotected");
    // Called directly, the handler simply returns, which shows that it removes the message but
    // does not end the process itself.
    EXPECT_EQ(CLuaScriptManager::funcPanic(L), 0);
    EXPECT_EQ(lua_gettop(L), 0);

    // With no protected call active, Lua runs the panic function and exits with EXIT_FAILURE once
    // it returns. EXPECT_EXIT runs the block in a child process, so the test program carries on.
    EXPECT_EXIT(
        {
            lua_pushstring(L, "outside any protected call");
            lua_error(L);
        },
        ::testing::ExitedWithCode(EXIT_FAILURE), "");
}

} // namespace

// A script loop of a movie's typical work (arithmetic, member reads and writes on an object, a
// clip's _x read and written, the clip's native getDepth()) beside Lua 5.1 running the same loop on tables
// with a C function, in the same run.

#include "../BaselineRatio.h"
#include "bench/flashrt/MovieFile.h"

#include "flashrt/flashrt_action.h"
#include "flashrt/flashrt_environment.h"
#include "flashrt/flashrt_function.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/movie_def_impl.h"
#include "flashrt/root.h"
#include "flashrt/tag_loaders.h"
#include "tools/swf/ActionAssembler.h"
#include "tools/swf/SwfDefineWriter.h"
#include "tools/swf/SwfWriter.h"

#include <benchmark/benchmark.h>

extern "C"
{
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <vector>

namespace
{

using testsupport::ActionAssembler;
using testsupport::PushItem;

// 10^6 turns in all, in calls of 10^5: the interpreter stops a single run after 10^7 actions.
const int TURNS = 1000000;
const int TURNS_PER_CALL = 100000;
const int CALLS = TURNS / TURNS_PER_CALL;
// Sum of i * 2 for i from 1 to TURNS_PER_CALL.
const double EXPECTED_SUM = 10000100000.0;

/// function (o, c) { var s = 0, i = n; while (i != 0) { s += i * 2; o.v = o.v + 1;
/// c._x = c._x + 1; c.getDepth(); i--; } return s; } with o and c in registers 3 and 4.
std::vector<std::uint8_t> player_loop()
{
    ActionAssembler body;
    body.push({PushItem::f64(0)}).storeRegister(1).op(0x17);
    body.push({PushItem::i32(TURNS_PER_CALL)}).storeRegister(2).op(0x17);
    body.label("top");
    // s += i * 2
    body.push({PushItem::reg(1), PushItem::reg(2), PushItem::i32(2)})
        .op(0x0C)
        .op(0x47)
        .storeRegister(1)
        .op(0x17);
    // o.v = o.v + 1
    body.push({PushItem::reg(3), PushItem::str("v"), PushItem::reg(3), PushItem::str("v")}).op(0x4E);
    body.push({PushItem::i32(1)}).op(0x47).op(0x4F);
    // c._x = c._x + 1
    body.push({PushItem::reg(4), PushItem::str("_x"), PushItem::reg(4), PushItem::str("_x")}).op(0x4E);
    body.push({PushItem::i32(1)}).op(0x47).op(0x4F);
    // c.getDepth()
    body.push({PushItem::i32(0), PushItem::reg(4), PushItem::str("getDepth")}).op(0x52).op(0x17);
    // i--, again while i != 0
    body.push({PushItem::reg(2)}).op(0x51).storeRegister(2).branchIfTrue("top");
    body.push({PushItem::reg(1)}).op(0x3E);
    ActionAssembler program;
    program
        .defineFunction2("", 5,
                         flashrt::as_s_function::SUPPRESS_THIS | flashrt::as_s_function::SUPPRESS_ARGUMENTS |
                             flashrt::as_s_function::SUPPRESS_SUPER,
                         {{3, "o"}, {4, "c"}}, body)
        .end();
    return program.bytes();
}

/// A player with the standard maps, a one-clip movie and the loop function ready to call.
class player_loop_fixture
{
public:
    player_loop_fixture()
    {
        flashrt::standard_method_map_init();
        flashrt::ensure_loaders_registered();
        m_player = new (swf::MEMHINT_DEFAULT) flashrt::player(&m_context);
        testsupport::SwfWriter tags;
        testsupport::writeShowFrame(tags);
        testsupport::writeEnd(tags);
        testsupport::SwfHeader header;
        header.frameXMax = 1024 * 20;
        header.frameYMax = 600 * 20;
        m_def = new (swf::MEMHINT_DEFAULT) flashrt::movie_def_impl(m_player.get_ptr(), 0, 1);
        m_def->read(
            bench_flash::make_movie_file(testsupport::SwfWriter::makeMovie(header, tags.bytes(), false)));
        m_root = m_def->create_instance();
        m_object = new (swf::MEMHINT_DEFAULT) flashrt::as_object(m_player.get_ptr());
        m_env = new flashrt::as_environment(m_player.get_ptr());
        flashrt::action_buffer buffer;
        const std::vector<std::uint8_t> code = player_loop();
        buffer.get_buffer().append(code.data(), static_cast<int>(code.size()));
        buffer.execute(m_env);
        m_function = m_env->pop();
    }
    ~player_loop_fixture()
    {
        m_function = flashrt::as_value();
        delete m_env;
        m_object = nullptr;
        m_root = nullptr;
        m_def = nullptr;
        m_player = nullptr;
        flashrt::clear_standard_method_map();
        flashrt::clear_standard_property_map();
    }

    /// 10^6 turns; false when a sum is wrong.
    bool run()
    {
        bool right = true;
        for (int i = 0; i < CALLS; ++i)
        {
            right = run_call() && right;
        }
        return right;
    }

private:
    bool run_call()
    {
        m_object->set_member(flashrt::rt_stringi("v"), flashrt::as_value(0));
        m_root->get_root_movie()->set_member(flashrt::rt_stringi("_x"), flashrt::as_value(0));
        m_env->push(flashrt::as_value(m_root->get_root_movie()));
        m_env->push(flashrt::as_value(m_object.get_ptr()));
        const flashrt::as_value result =
            flashrt::call_method(m_function, m_env, flashrt::as_value(), 2, m_env->get_top_index(), "loop");
        m_env->drop(2);
        return result.to_number() == EXPECTED_SUM;
    }

    flashrt::player_context m_context;
    flashrt::smart_ptr<flashrt::player> m_player;
    flashrt::smart_ptr<flashrt::movie_def_impl> m_def;
    flashrt::smart_ptr<flashrt::root> m_root;
    flashrt::smart_ptr<flashrt::as_object> m_object;
    flashrt::as_environment* m_env = nullptr;
    flashrt::as_value m_function;
};

int lua_get_depth(lua_State* lua)
{
    lua_pushnumber(lua, -16384);
    return 1;
}

/// The same loop in Lua 5.1: o is a table holding v, c a table holding _x and the C function
/// getDepth.
class lua_loop_fixture
{
public:
    lua_loop_fixture() : m_lua(luaL_newstate())
    {
        const char* source =
            "local o, c, n = ... local s = 0 local i = n "
            "while i ~= 0 do s = s + i * 2 o.v = o.v + 1 c._x = c._x + 1 c.getDepth() i = i - 1 end "
            "return s";
        m_loaded = luaL_loadstring(m_lua, source) == 0;
    }
    ~lua_loop_fixture() { lua_close(m_lua); }

    /// 10^6 turns; false when a sum is wrong.
    bool run()
    {
        bool right = m_loaded;
        for (int i = 0; right && i < CALLS; ++i)
        {
            right = run_call();
        }
        return right;
    }

private:
    bool run_call()
    {
        lua_pushvalue(m_lua, -1);
        lua_newtable(m_lua);
        lua_pushnumber(m_lua, 0);
        lua_setfield(m_lua, -2, "v");
        lua_newtable(m_lua);
        lua_pushnumber(m_lua, 0);
        lua_setfield(m_lua, -2, "_x");
        lua_pushcfunction(m_lua, &lua_get_depth);
        lua_setfield(m_lua, -2, "getDepth");
        lua_pushinteger(m_lua, TURNS_PER_CALL);
        lua_call(m_lua, 3, 1);
        const bool right = lua_tonumber(m_lua, -1) == EXPECTED_SUM;
        lua_pop(m_lua, 1);
        return right;
    }

    lua_State* m_lua;
    bool m_loaded = false;
};

// The script loop; counter "xLua" is its time over Lua's for the same loop, measured alongside.
void BM_PlayerActionLoop(benchmark::State& state)
{
    player_loop_fixture player;
    lua_loop_fixture lua;
    for (auto _ : state)
    {
        if (!player.run())
        {
            state.SkipWithError("wrong sum");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * TURNS);
    bench::setBaselineRatio(
        state, "xLua", [&player] { player.run(); }, [&lua] { lua.run(); });
}
BENCHMARK(BM_PlayerActionLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LuaPlayerLoop(benchmark::State& state)
{
    lua_loop_fixture lua;
    for (auto _ : state)
    {
        if (!lua.run())
        {
            state.SkipWithError("wrong sum");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * TURNS);
}
BENCHMARK(BM_LuaPlayerLoop)->Unit(benchmark::kMillisecond);

} // namespace

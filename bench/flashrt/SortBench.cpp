#include "bench/BaselineRatio.h"
#include "flashrt/as_array.h"
#include "flashrt/flashrt_action.h"
#include "flashrt/flashrt_environment.h"
#include "flashrt/flashrt_function.h"
#include "flashrt/flashrt_player.h"
#include "tools/swf/ActionAssembler.h"

#include <benchmark/benchmark.h>

extern "C"
{
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <algorithm>
#include <random>
#include <vector>

namespace
{

using testsupport::ActionAssembler;
using testsupport::PushItem;

const int COUNT = 10000;

/// The same 10,000 numbers for every benchmark.
const std::vector<double>& numbers()
{
    static const std::vector<double> s_numbers = []
    {
        std::mt19937 random(10000);
        std::uniform_real_distribution<double> spread(-1e6, 1e6);
        std::vector<double> out(COUNT);
        for (double& v : out)
        {
            v = spread(random);
        }
        return out;
    }();
    return s_numbers;
}

/// The standard method maps for the life of a scene.
struct method_maps
{
    method_maps() { flashrt::standard_method_map_init(); }
    ~method_maps() { flashrt::clear_standard_method_map(); }
};

/// A player with the method maps, an environment and arrays of the numbers.
struct sort_scene
{
    sort_scene() : m_player(new (swf::MEMHINT_DEFAULT) flashrt::player(&m_context)), m_env(m_player.get_ptr())
    {
    }
    ~sort_scene()
    {
        m_compare.set_undefined();
        m_work = nullptr;
        m_player->clear_heap();
    }

    /// The work array refilled with the numbers in their first order (its storage is kept, as a
    /// vector's would be).
    flashrt::as_array* fresh_array()
    {
        if (m_work == nullptr)
        {
            m_work = new (swf::MEMHINT_DEFAULT) flashrt::as_array(m_player.get_ptr());
            m_work->m_values.reserve(COUNT);
        }
        m_work->m_values.resize(0);
        for (double v : numbers())
        {
            m_work->push(flashrt::as_value(v));
        }
        return m_work.get_ptr();
    }

    /// function (p, q) { return p > q; } compiled as a script compiler does, on registers.
    void define_compare()
    {
        ActionAssembler body;
        body.push({PushItem::reg(1), PushItem::reg(2)}).op(0x67).op(0x3E);
        ActionAssembler program;
        program
            .defineFunction2("", 3,
                             flashrt::as_s_function::SUPPRESS_THIS |
                                 flashrt::as_s_function::SUPPRESS_ARGUMENTS |
                                 flashrt::as_s_function::SUPPRESS_SUPER,
                             {{1, "p"}, {2, "q"}}, body)
            .end();
        const std::vector<std::uint8_t> code = program.bytes();
        m_buffer.get_buffer().append(code.data(), static_cast<int>(code.size()));
        m_buffer.execute(&m_env);
        m_compare = m_env.pop();
    }

    /// a.sort(argument): `argument` is the compare function or the options.
    bool sort(const flashrt::as_value& argument)
    {
        flashrt::as_array* a = fresh_array();
        const flashrt::as_value self(a);
        m_env.push(argument);
        flashrt::as_value result;
        flashrt::as_array_sort(flashrt::fn_call(&result, a, &self, &m_env, 1, m_env.get_top_index(), "sort"));
        m_env.drop(1);
        return a->m_values[0].to_number() <= a->m_values[COUNT - 1].to_number();
    }

    method_maps m_maps;
    flashrt::player_context m_context;
    flashrt::smart_ptr<flashrt::player> m_player;
    flashrt::as_environment m_env;
    flashrt::action_buffer m_buffer;
    flashrt::as_value m_compare;
    flashrt::smart_ptr<flashrt::as_array> m_work;
};

/// table.sort of a fresh copy of the numbers with a Lua compare function.
struct lua_scene
{
    lua_scene() : m_lua(luaL_newstate())
    {
        luaL_openlibs(m_lua);
        const char* source = "local src = ... "
                             "return function() "
                             "  local t = {} for i = 1, #src do t[i] = src[i] end "
                             "  table.sort(t, function(a, b) return a < b end) "
                             "  return t[1] <= t[#t] "
                             "end";
        if (luaL_loadstring(m_lua, source) != 0)
        {
            return;
        }
        lua_createtable(m_lua, COUNT, 0);
        for (int i = 0; i < COUNT; ++i)
        {
            lua_pushnumber(m_lua, numbers()[static_cast<size_t>(i)]);
            lua_rawseti(m_lua, -2, i + 1);
        }
        lua_call(m_lua, 1, 1);
        m_loaded = true;
    }
    ~lua_scene() { lua_close(m_lua); }

    bool sort()
    {
        lua_pushvalue(m_lua, -1);
        lua_call(m_lua, 0, 1);
        const bool ordered = lua_toboolean(m_lua, -1) != 0;
        lua_pop(m_lua, 1);
        return ordered;
    }

    lua_State* m_lua;
    bool m_loaded = false;
};

// Array.sort with a script compare function, beside Lua's table.sort with a Lua compare function
// on the same numbers (counter "vs_lua": how many times slower).
void BM_ArraySortScriptCompare(benchmark::State& state)
{
    sort_scene scene;
    scene.define_compare();
    lua_scene lua;
    if (!lua.m_loaded || !scene.m_compare.is_function())
    {
        state.SkipWithError("setup failed");
        return;
    }
    for (auto _ : state)
    {
        if (!scene.sort(scene.m_compare))
        {
            state.SkipWithError("not sorted");
            return;
        }
    }
    bench::setBaselineRatio(
        state, "vs_lua", [&scene] { benchmark::DoNotOptimize(scene.sort(scene.m_compare)); },
        [&lua] { benchmark::DoNotOptimize(lua.sort()); });
    state.SetItemsProcessed(state.iterations() * COUNT);
}
BENCHMARK(BM_ArraySortScriptCompare)->Unit(benchmark::kMillisecond);

void BM_LuaTableSortCompare(benchmark::State& state)
{
    lua_scene lua;
    for (auto _ : state)
    {
        if (!lua.sort())
        {
            state.SkipWithError("not sorted");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * COUNT);
}
BENCHMARK(BM_LuaTableSortCompare)->Unit(benchmark::kMillisecond);

/// std::stable_sort of the numbers copied into a work vector whose storage is kept.
bool stable_sort_copy()
{
    static std::vector<double> s_work;
    s_work.assign(numbers().begin(), numbers().end());
    std::stable_sort(s_work.begin(), s_work.end());
    benchmark::DoNotOptimize(s_work.data());
    return s_work.front() <= s_work.back();
}

// Array.sort(Array.NUMERIC), beside std::stable_sort of the same doubles (counter
// "vs_stable_sort").
void BM_ArraySortNumeric(benchmark::State& state)
{
    sort_scene scene;
    const flashrt::as_value numeric(flashrt::SORT_NUMERIC);
    for (auto _ : state)
    {
        if (!scene.sort(numeric))
        {
            state.SkipWithError("not sorted");
            return;
        }
    }
    bench::setBaselineRatio(
        state, "vs_stable_sort", [&scene, &numeric] { benchmark::DoNotOptimize(scene.sort(numeric)); },
        [] { benchmark::DoNotOptimize(stable_sort_copy()); });
    state.SetItemsProcessed(state.iterations() * COUNT);
}
BENCHMARK(BM_ArraySortNumeric)->Unit(benchmark::kMillisecond);

void BM_StdStableSort(benchmark::State& state)
{
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(stable_sort_copy());
    }
    state.SetItemsProcessed(state.iterations() * COUNT);
}
BENCHMARK(BM_StdStableSort)->Unit(benchmark::kMillisecond);

} // namespace

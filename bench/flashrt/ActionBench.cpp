/*
 * Measures the ActionScript interpreter on a tight register loop, with Lua running the same sum as
 * the baseline. register_loop() assembles the bytecode; executing it once leaves a function value
 * on the environment's stack, which the timed loop then calls again and again. Both benchmarks
 * check each result against EXPECTED_SUM and count one item per loop turn.
 */
#include "flashrt/flashrt_action.h"
#include "flashrt/flashrt_environment.h"
#include "flashrt/flashrt_function.h"
#include "flashrt/flashrt_player.h"
#include "tools/swf/ActionAssembler.h"

#include <benchmark/benchmark.h>

// Lua 5.1's headers declare plain C functions without a linkage guard, so without this block the
// names would be mangled and fail to link.
extern "C"
{
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <stdexcept>
#include <vector>

namespace
{

using testsupport::ActionAssembler;
using testsupport::PushItem;

// Also the starting value of the counter. The bytecode tests at the bottom of the loop, after
// decrementing, so this must be above zero.
const int ITERATIONS = 1000000;

/// function () { var r1 = 0, r2 = n; while (r2 != 0) { r1 += r2; r2--; } return r1; } as a
/// define-function-2 body working on its registers.
std::vector<std::uint8_t> register_loop()
{
    // storeRegister leaves its value on the stack. The op that follows it discards the copy in
    // each place but the last, where the decremented counter stays as the condition for
    // branchIfTrue.
    ActionAssembler body;
    body.push({PushItem::f64(0)})
        .storeRegister(1)
        .op(0x17)
        .push({PushItem::i32(ITERATIONS)})
        .storeRegister(2)
        .op(0x17)
        .label("top")
        .push({PushItem::reg(1), PushItem::reg(2)})
        .op(0x0A)
        .storeRegister(1)
        .op(0x17)
        .push({PushItem::reg(2)})
        .op(0x51)
        .storeRegister(2)
        .branchIfTrue("top")
        .push({PushItem::reg(1)})
        .op(0x3E);
    ActionAssembler program;
    program
        .defineFunction2("", 3,
                         flashrt::as_s_function::SUPPRESS_THIS | flashrt::as_s_function::SUPPRESS_ARGUMENTS |
                             flashrt::as_s_function::SUPPRESS_SUPER,
                         {}, body)
        .end();
    return program.bytes();
}

// n(n + 1) / 2 for n = 1,000,000. Every partial sum is a whole number far below 2^53, so doubles
// hold it exactly and the != tests are sound.
const double EXPECTED_SUM = 500000500000.0;

// The loop above run by the interpreter.
void BM_ActionRegisterLoop(benchmark::State& state)
{
    flashrt::player_context context;
    const flashrt::smart_ptr<flashrt::player> owner = new (swf::MEMHINT_DEFAULT) flashrt::player(&context);
    {
        // The inner scope ends the environment, the buffer and the function value before
        // clear_heap() runs on the player.
        flashrt::as_environment env(owner.get_ptr());
        flashrt::action_buffer buffer;
        const std::vector<std::uint8_t> code = register_loop();
        buffer.get_buffer().append(code.data(), static_cast<int>(code.size()));
        buffer.execute(&env);
        const flashrt::as_value function = env.pop();
        for (auto _ : state)
        {
            const flashrt::as_value result =
                flashrt::call_method(function, &env, flashrt::as_value(), 0, env.get_top_index(), "loop");
            if (result.to_number() != EXPECTED_SUM)
            {
                state.SkipWithError("wrong sum");
                break;
            }
        }
    }
    owner->clear_heap();
    state.SetItemsProcessed(state.iterations() * ITERATIONS);
}
BENCHMARK(BM_ActionRegisterLoop)->Unit(benchmark::kMillisecond);

// Baseline: the same loop in Lua 5.1, on locals (Lua's registers).
void BM_LuaRegisterLoop(benchmark::State& state)
{
    lua_State* lua = luaL_newstate();
    const char* source = "local s = 0 local i = ... while i ~= 0 do s = s + i i = i - 1 end return s";
    if (luaL_loadstring(lua, source) != 0)
    {
        state.SkipWithError("lua did not load the loop");
        lua_close(lua);
        return;
    }
    for (auto _ : state)
    {
        // lua_call consumes the function and its argument, so a copy is called and the chunk stays
        // at the bottom: [f] becomes [f, f, n], then [f, sum], and the pop restores [f].
        lua_pushvalue(lua, -1);
        lua_pushinteger(lua, ITERATIONS);
        lua_call(lua, 1, 1);
        if (lua_tonumber(lua, -1) != EXPECTED_SUM)
        {
            state.SkipWithError("wrong sum");
            break;
        }
        lua_pop(lua, 1);
    }
    lua_close(lua);
    state.SetItemsProcessed(state.iterations() * ITERATIONS);
}
BENCHMARK(BM_LuaRegisterLoop)->Unit(benchmark::kMillisecond);

} // namespace

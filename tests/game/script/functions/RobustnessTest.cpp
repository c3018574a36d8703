// Every registered level script function, called from a script thread of the script test level
// with hostile arguments: none, nils, tables, NaN, infinities, numbers beyond the int range,
// texts where numbers belong and real ids followed by garbage. Each call must return or wait
// without a crash or a sanitizer report; the level then runs a few frames so that whatever the
// call started or waits on runs with those values too.

#include "ScriptLevelFixture.h"

#include "game/script/CLuaScriptManager.h"
#include "game/script/functions/ScriptFunctionLibrary.h"
#include "tests/support/services/NullHealthAndMatch.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

namespace scripttest
{
namespace
{

struct ArgumentSet
{
    const char* label;
    const char* arguments;
};

const ArgumentSet kArgumentSets[] = {
    {"None", ""},
    {"OneNil", "nil"},
    {"Nils", "nil, nil, nil, nil, nil, nil, nil, nil, nil"},
    {"Tables", "{}, {1}, {x = 2}, {}, {}, {}, {}, {}, {}"},
    {"NaN", "0/0, 0/0, 0/0, 0/0, 0/0, 0/0, 0/0, 0/0, 0/0"},
    {"Infinities", "math.huge, -math.huge, math.huge, -math.huge, math.huge, -math.huge, math.huge, "
                   "-math.huge, math.huge"},
    {"Huge", "1e308, -1e308, 2^31, -2^31 - 1, 2^53, -2^63, 1e300, 4294967296, -1e308"},
    {"Texts", "'x', '', 'shot01-camera', '1e999', '-0x7fffffff', 'txt_objective', 'nan', ' ', 'Obj1'"},
    {"Booleans", "true, false, true, false, true, false, true, false, true"},
    {"Functions", "print, coroutine.create(print), print, print, print, print, print, print, print"},
    {"PropThenGarbage", "310, {}, 0/0, 1e308, 'x', true, nil, -1e308, print"},
    {"PlayerThenGarbage", "0, 0/0, {}, -1, 1e308, 'x', false, math.huge, nil"},
    {"SoldierThenGarbage", "400, 0, -2^31, 'x', {}, 0/0, true, 2^31, -1"},
    {"DoorThenNumbers", "300, 1e308, -1e308, 0/0, 2^31, -2^31 - 1, 0, -1, 1"},
    {"ZonesAndPortals", "1, 2, 1000, 1001, 700, 701, 100, 9999, -1"},
};

class ScriptRobustnessTest : public ScriptLevelFixture, public ::testing::WithParamInterface<ArgumentSet>
{
    // The health and match services of an easy single-player game, the fixture's own for each test.
    NullHealthAndMatch m_nullHealthAndMatch;
};

TEST_P(ScriptRobustnessTest, EveryRegisteredFunctionReturnsOrWaitsWithoutHarm)
{
    const ArgumentSet& set = GetParam();
    int called = 0;
    for (int i = 0; i < kScriptFunctionCount; ++i)
    {
        const char* name = kScriptFunctionNames[i];
        // Every name of the library is registered, so the sweep reaches each of them.
        ASSERT_EQ(TypeOf(name), "function") << name;
        ++called;
        const std::string call = std::string(name) + "(" + set.arguments + ")";
        SCOPED_TRACE(call);
        // The call runs in a thread of its own to its end or its first wait; the host comes back
        // with its own stack empty.
        EXPECT_EQ(RunScript(call), 1);
        EXPECT_EQ(lua_gettop(Scripts().GetState()), 0);
        Frames(2);
        // A waiting call is not left to pile up: the pool has 50 threads.
        Scripts().StopThreads();
    }
    EXPECT_EQ(called, kScriptFunctionCount);
}

INSTANTIATE_TEST_SUITE_P(ArgumentSets, ScriptRobustnessTest, ::testing::ValuesIn(kArgumentSets),
                         [](const ::testing::TestParamInfo<ArgumentSet>& info) { return info.param.label; });

} // namespace
} // namespace scripttest

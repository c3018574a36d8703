#include "game/script/CLuaScriptManager.h"
#include "game/ui/hud/QuickTapButton.h"
#include "game/ui/hud/QuickTapMinigame.h"
#include "game/ui/widgets/FlashEventableObject.h"
#include "tests/game/script/functions/ScriptLevelFixture.h"

#include <gtest/gtest.h>

namespace scripttest
{
namespace
{

using MinigameScriptFunctionsTest = ScriptLevelFixture;

/// A touch lifted off `button`, as the touch router ends a tap.
void TapOn(QuickTapButton& button)
{
    button.SetState(FlashEventableObject::STATE_PRESSED);
    button.SetState(FlashEventableObject::STATE_RELEASED);
}

// The script starts the quick-tap game and waits for its end, then reads the result: two buttons
// with goal 2 are won when both reach it, a single button by the left one alone.
TEST_F(MinigameScriptFunctionsTest, QuickTapGamesRunUntilTheirEndAndReportTheirResult)
{
    QuickTapButton left(0, 50, 300);
    QuickTapButton right(1, 974, 300);
    QuickTapMinigame game(&left, &right);

    struct Case
    {
        const char* script;
        int leftTaps;
        int rightTaps;
        bool won;
    };
    const Case cases[] = {
        {"RunQuickTapMinigame(true, 1000, 2)", 2, 2, true},
        {"RunQuickTapMinigame(true, 1000, 2)", 2, 1, false},
        {"RunQuickTapMinigame(false, 1000, 2)", 2, 0, true},
        {"RunQuickTapMinigame(nil, 1000, 2)", 1, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        ASSERT_EQ(RunScript(std::string(c.script) + "\nwon = IsQuickTapMinigameSuccess()"), 1);
        EXPECT_TRUE(ScriptBusy());
        EXPECT_EQ(ScriptStatus(), 4);
        EXPECT_EQ(game.GetTimeLeft(), 1000);
        EXPECT_EQ(game.GetGoal(), 2);
        for (int i = 0; i < c.leftTaps; ++i)
            TapOn(left);
        for (int i = 0; i < c.rightTaps; ++i)
            TapOn(right);
        game.Update(999);
        Frame();
        EXPECT_TRUE(ScriptBusy());
        game.Update(1);
        Frame();
        EXPECT_FALSE(ScriptBusy());
        EXPECT_EQ(TypeOf("won"), "boolean");
        EXPECT_EQ(Boolean("won"), c.won);
    }
}

// Without the HUD's game nothing starts and the script goes on.
TEST_F(MinigameScriptFunctionsTest, WithoutTheHudsGameTheScriptGoesOn)
{
    ASSERT_EQ(QuickTapMinigame::Singleton, nullptr);
    ASSERT_EQ(
        RunScript("RunQuickTapMinigame(true, 1000, 2)\nafter = true\nwon = IsQuickTapMinigameSuccess()"), 1);
    EXPECT_FALSE(ScriptBusy());
    EXPECT_TRUE(Boolean("after"));
    EXPECT_TRUE(IsNil("won"));
}

} // namespace
} // namespace scripttest

// The level script functions on the HUD's hints, the status line, the interface target and the
// button wait, against the HUD of the in-game movie.
#include "ScriptLevelFixture.h"
#include "flashrt/character.h"
#include "flashrt/edit_text_character.h"
#include "game/level/CLevel.h"
#include "game/ui/flash/SwfHostServices.h"
#include "game/ui/hud/HudState.h"
#include "game/ui/menus/FlashEventManager.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashEventableObject.h"
#include "tools/TempFolder.h"
#include "tools/movies/HudMovie.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace scripttest
{
namespace
{

// Stands in for the level's string table with a single known name. Any other name returns false
// and leaves `out` untouched, which is the miss the 'NO_SUCH_NAME' case depends on.
bool FindStatusString(const char* name, CLevel::SLevelString& out)
{
    if (std::strcmp(name, "STATUS_DOOR") != 0)
        return false;
    out.id = 12;
    out.text = "The door is locked";
    return true;
}

/// A widget with only an event id and a state.
class PressWidget : public FlashEventableObject
{
public:
    // The id is what ties the widget to a script: the test builds it with 15 and then calls
    // WaitForButtonPress(15).
    explicit PressWidget(int eventId) { m_eventId = eventId; }
    void Move(int, int) override {}
    bool IsPointIn(int, int) const override { return false; }
    void Update() override {}
    void SetPos(int, int) override {}
    vitrel::core::position2d<int> GetPos() const override { return {}; }
};

class HudHintScriptFunctionsTest : public ScriptLevelFixture
{
protected:
    void SetUp() override
    {
        ScriptLevelFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the code below would run on a half-built level.
        if (HasFatalFailure())
            return;
        CLevel::SetLevelStringLookup(&FindStatusString);
        testsupport::TempPattern pattern{"hudhints-"};
        // mkdtemp replaces the pattern's placeholder in place, so the folder name can only be
        // copied after this call.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        const std::vector<std::uint8_t> movie = testsupport::BuildHudMovie();
        std::FILE* file = std::fopen((m_folder + "/HUD_1024.swf").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(movie.data(), 1, movie.size(), file);
        std::fclose(file);
        ASSERT_TRUE(testsupport::WriteHudFont(m_folder + "/" + testsupport::kHudFontName + ".ttf"));
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        // The working folder belongs to the whole process. It is changed just for the manager's
        // start and put back before the HUD is checked, so a failed HUD check does not leave later
        // tests in the temporary folder.
        ASSERT_EQ(chdir(m_folder.c_str()), 0);
        SwfSetFileSystem(nullptr);
        UI_InstallShellServices(SUiShellServices());
        flash = FlashManager::GetInstance();
        flash->Init();
        flash->SetInternalState(1);
        ASSERT_EQ(chdir(cwd), 0);
        ASSERT_NE(flash->GetHud(), nullptr);
    }

    // Runs even when SetUp stopped early, hence the checks for a null manager and an empty folder
    // name. The manager is released before the base fixture takes the level down.
    void TearDown() override
    {
        // A static flag outlives the test's level. The button wait test sets it, and clearing it
        // here works even if that test ends early.
        CLevel::s_bHideInterface = false;
        CLevel::SetLevelStringLookup(nullptr);
        if (flash != nullptr)
        {
            flash->SetInternalState(2);
            flash->Release();
        }
        if (!m_folder.empty())
            std::system(("rm -rf '" + m_folder + "'").c_str());
        ScriptLevelFixture::TearDown();
    }

    // A path that finds no element gives false, just like a hidden clip.
    bool Visible(const char* path) const
    {
        flashrt::character* ch = flash->FindElement(path);
        return ch != nullptr && ch->get_visible();
    }

    // "(none)" keeps a missing field distinct from one that exists with empty text.
    std::string FieldText(const char* path) const
    {
        flashrt::character* ch = flash->FindEditTextChar(path);
        return ch != nullptr ? static_cast<flashrt::edit_text_character*>(ch)->get_text().c_str() : "(none)";
    }

    FlashManager* flash = nullptr;
    std::string m_folder;
};

TEST_F(HudHintScriptFunctionsTest, TheQuickHintShowsItsTextOnTheObjectiveLine)
{
    ASSERT_EQ(RunScript("ShowQuickHint('Find the key')"), 1);
    EXPECT_EQ(FieldText("txt_objective"), "Find the key");
    EXPECT_TRUE(Visible("objective_anim"));
    // Hidden by hand so that a call wrongly showing the line again would be noticed.
    flash->SetVisible("objective_anim", false, false);
    ASSERT_EQ(RunScript("ShowQuickHint(nil); ShowQuickHint({})"), 1);
    EXPECT_EQ(FieldText("txt_objective"), "Find the key");
    EXPECT_FALSE(Visible("objective_anim"));
}

TEST_F(HudHintScriptFunctionsTest, UIHintsSwitchTheirClipAndIgnoreUnknownIds)
{
    // The second call passes the number 1, which counts as true in Lua.
    ASSERT_EQ(RunScript("ShowUIHint(3, true); ShowUIHint(14, 1)"), 1);
    EXPECT_TRUE(Visible("hint_right"));
    EXPECT_TRUE(Visible("hint_crouch"));
    // Ids 16 and -1 and the call without arguments must neither stop the script nor disturb hint
    // 14, which stays shown.
    ASSERT_EQ(RunScript("ShowUIHint(3, false); ShowUIHint(16, true); ShowUIHint(-1, true); ShowUIHint()"), 1);
    EXPECT_FALSE(Visible("hint_right"));
    EXPECT_TRUE(Visible("hint_crouch"));
    EXPECT_FALSE(Visible("hint_up"));
}

TEST_F(HudHintScriptFunctionsTest, TheStatusLineTakesTheLevelsStringOrClears)
{
    ASSERT_EQ(RunScript("ShowStatusMessage('STATUS_DOOR')"), 1);
    EXPECT_EQ(Level()->GetStatusMessage(), "The door is locked");
    // Nil is no name at all and keeps the old message, whereas an unknown name clears it.
    ASSERT_EQ(RunScript("ShowStatusMessage(nil)"), 1);
    EXPECT_EQ(Level()->GetStatusMessage(), "The door is locked");
    ASSERT_EQ(RunScript("ShowStatusMessage('NO_SUCH_NAME')"), 1);
    EXPECT_EQ(Level()->GetStatusMessage(), "");
    // The message is set again first, since the line is already empty and the clearing would
    // otherwise prove nothing.
    ASSERT_EQ(RunScript("ShowStatusMessage('STATUS_DOOR'); ShowStatusMessage('')"), 1);
    EXPECT_EQ(Level()->GetStatusMessage(), "");
}

TEST_F(HudHintScriptFunctionsTest, TheInterfaceTargetGoesToAWaypointAndOffBelowZero)
{
    ASSERT_EQ(RunScript("SetInterfaceTarget(701)"), 1);
    EXPECT_TRUE(Level()->HasInterfaceTarget());
    EXPECT_EQ(Level()->GetInterfaceTarget(),
              vitrel::core::vector3d<float>(ScriptLevel::kWaypointBPosition[0],
                                            ScriptLevel::kWaypointBPosition[1],
                                            ScriptLevel::kWaypointBPosition[2]));
    // The target from 701 must survive an id without a waypoint; only the negative id below
    // switches it off.
    ASSERT_EQ(RunScript("SetInterfaceTarget(9999)"), 1);
    EXPECT_TRUE(Level()->HasInterfaceTarget()) << "a missing waypoint changes nothing";
    ASSERT_EQ(RunScript("SetInterfaceTarget(-1)"), 1);
    EXPECT_FALSE(Level()->HasInterfaceTarget());
}

// The script waits while the widget is not pressed and goes on in the frame after it is; with the
// interface hidden or no such widget it does not wait.
TEST_F(HudHintScriptFunctionsTest, WaitForButtonPressWaitsForTheWidgetsPressedState)
{
    PressWidget sprint(15);
    // The manager is given the address of a local object, so the Remove at the end must come
    // before the widget goes out of scope.
    flash->GetEvManager()->Add(&sprint);
    sprint.SetState(FlashEventableObject::STATE_NORMAL);
    ASSERT_EQ(RunScript("WaitForButtonPress(15); pressed = true"), 1);
    EXPECT_EQ(ScriptStatus(), 3);
    Frames(3);
    EXPECT_TRUE(IsNil("pressed"));
    // Leaving the normal state is not enough: a released widget keeps the script waiting.
    sprint.SetState(FlashEventableObject::STATE_RELEASED);
    Frame();
    EXPECT_TRUE(IsNil("pressed"));
    sprint.SetState(FlashEventableObject::STATE_PRESSED);
    Frame();
    EXPECT_TRUE(Boolean("pressed"));

    // No frame runs before the check, so the script must have passed the call within RunScript
    // itself.
    ASSERT_EQ(RunScript("WaitForButtonPress(99); unknown = true"), 1);
    EXPECT_TRUE(Boolean("unknown"));
    // Back to normal, because a widget still pressed could end the wait by itself and hide the
    // effect of the flag.
    sprint.SetState(FlashEventableObject::STATE_NORMAL);
    CLevel::s_bHideInterface = true;
    ASSERT_EQ(RunScript("WaitForButtonPress(15); hidden = true"), 1);
    EXPECT_TRUE(Boolean("hidden"));
    flash->GetEvManager()->Remove(&sprint);
}

} // namespace
} // namespace scripttest

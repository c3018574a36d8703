#include "game/objects/IShopServices.h"
#include "game/ui/hud/MinigameArea.h"
#include "game/ui/menus/FlashManager.h"
#include "tests/game/ui/hud/HudAreaFixture.h"

#include <functional>
#include <string>
#include <vector>
#include "tests/support/services/CNullShopServices.h"

namespace
{

using hud_area_test::HudAreaFixture;

/// The saved progress's campaign level.
class ProgressLevel : public CNullShopServices
{
public:
    explicit ProgressLevel(int level) : m_level(level), m_previous(Get()) { Set(this); }
    ~ProgressLevel() override { Set(m_previous); }
    int GetCurrentLevel() override { return m_level; }

private:
    int m_level;
    IShopServices* m_previous;
};

class MinigameAreaTest : public HudAreaFixture
{
protected:
    /// The minigame clips that are visible, in the area's order, each named once.
    std::vector<std::string> VisibleClips() const
    {
        std::vector<std::string> shown;
        for (const std::string& name : m_area.GetAllClips())
            if (Visible(name.c_str()) && (shown.empty() || shown.back() != name))
                shown.push_back(name);
        return shown;
    }
    /// Every minigame clip shown, as a stale screen would have them.
    void ShowEveryClip()
    {
        for (const std::string& name : m_area.GetAllClips())
            if (flashrt::character* clip = Clip(name.c_str()))
                clip->set_visible(true);
    }

    MinigameArea m_area;
};

TEST_F(MinigameAreaTest, EachShowLeavesOnlyItsOwnClip)
{
    struct Case
    {
        const char* what;
        std::function<void(MinigameArea&)> show;
        std::vector<std::string> visible;
    };
    const Case cases[] = {
        {"valve won", [](MinigameArea& a) { a.ShowCircle(1); }, {"valve_success"}},
        {"valve idle", [](MinigameArea& a) { a.ShowCircle(0); }, {"valve_idle"}},
        // The left list repeats its first arrow for every step.
        {"left step 2", [](MinigameArea& a) { a.ShowLine("left", 2); }, {"minigame_left1"}},
        {"left won", [](MinigameArea& a) { a.ShowLine("left", 3); }, {"success_left"}},
        {"up step 1", [](MinigameArea& a) { a.ShowLine("up", 1); }, {"minigame_up2"}},
        {"down step 0", [](MinigameArea& a) { a.ShowLine("down", 0); }, {"minigame_crouch"}},
        {"right step 2", [](MinigameArea& a) { a.ShowLine("right", 2); }, {"minigame_right3"}},
        {"no such direction", [](MinigameArea& a) { a.ShowLine("sideways", 0); }, {}},
        {"badge", [](MinigameArea& a) { a.ShowBadgeButton(0, 300, 200); }, {"qte_fill"}},
        {"badge won", [](MinigameArea& a) { a.ShowBadgeButton(1, 300, 200); }, {"qte_success"}},
        {"crane", [](MinigameArea& a) { a.ShowCraneButtons("", ""); }, {"btn_crane_hook"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ShowEveryClip();
        c.show(m_area);
        EXPECT_EQ(VisibleClips(), c.visible);
    }
    // The badge moves to where the game puts it.
    m_area.ShowBadgeButton(0, 300, 200);
    EXPECT_EQ(Position("qte_fill"), vitrel::core::position2d<int>(300, 200));
}

TEST_F(MinigameAreaTest, ShownClipsPlayFromTheirFirstFrame)
{
    m_area.ShowCircle(1);
    EXPECT_EQ(CurrentFrame("valve_success"), 0);
    Frame();
    Frame();
    EXPECT_EQ(CurrentFrame("valve_success"), 2);
    m_area.ShowCircle(1);
    EXPECT_EQ(CurrentFrame("valve_success"), 0);
}

// The fill has 21 frames: elapsed × 20 ÷ limit, kept within them; no limit leaves it empty.
TEST_F(MinigameAreaTest, TheBadgeFillFollowsTheElapsedShareOfTheLimit)
{
    struct Case
    {
        int elapsed;
        int limit;
        int frame;
    };
    const Case cases[] = {{0, 1000, 0},     {49, 1000, 0},    {50, 1000, 1}, {999, 1000, 19},
                          {1000, 1000, 20}, {5000, 1000, 20}, {700, 3, 20},  {100, -1, 0},
                          {100, 0, 0},      {-50, 1000, 0},   {1, 1, 20}};
    for (const Case& c : cases)
    {
        m_area.UpdateBadgeButton(c.elapsed, c.limit);
        EXPECT_EQ(CurrentFrame("qte_fill"), c.frame) << c.elapsed << " / " << c.limit;
    }
}

TEST_F(MinigameAreaTest, CraneButtonsStopOnPressedForTheirKeysAndAnUnknownKeyHasNoRectangle)
{
    // The hook button's stopped state frames: 0 idle, 1 "activated", 2 "disabled", 3 "pressed".
    struct Case
    {
        const char* a;
        const char* b;
        bool pressed;
    };
    for (const Case& c :
         {Case{"", "", false}, Case{"use", "", true}, Case{"", "use", true}, Case{"hook", "USE", false}})
    {
        m_area.ShowCraneButtons(c.a, c.b);
        flashrt::character* hook = Clip("btn_crane_hook");
        ASSERT_NE(hook, nullptr);
        EXPECT_TRUE(Visible("btn_crane_hook"));
        EXPECT_EQ(CurrentFrame("btn_crane_hook"), c.pressed ? 3 : 2) << "'" << c.a << "', '" << c.b << "'";
    }

    // The 80 × 80 hook button stands at (900, 400).
    const vitrel::core::rect<int> use = m_area.GetCraneButtonRect("use");
    EXPECT_EQ(use.UpperLeftCorner, vitrel::core::position2d<int>(900, 400));
    EXPECT_EQ(use.LowerRightCorner, vitrel::core::position2d<int>(980, 480));
    const vitrel::core::rect<int> none = m_area.GetCraneButtonRect("grab");
    EXPECT_EQ(none.UpperLeftCorner, vitrel::core::position2d<int>(0, 0));
    EXPECT_EQ(none.LowerRightCorner, vitrel::core::position2d<int>(0, 0));
}

// The side arrows stand at y 250 in the movie (their home). The dialogue text's top is 480, so the
// dialogue line is 480 − 600 × 25 ÷ 320 = 434; moved up to 100, the line is 54.
TEST_F(MinigameAreaTest, SideArrowsFollowTheDialogueLineOnLevelsThreeAndSeven)
{
    EXPECT_EQ(m_area.GetCurrentDialogueTextY(), 434);
    struct Case
    {
        int dialogueTop;
        int level;
        const char* direction;
        const char* clip;
        int y;
    };
    const Case cases[] = {
        // Level 3: the right arrow always goes to the line, the left one never.
        {480, 3, "right", "minigame_right1", 434},
        {100, 3, "right", "minigame_right1", 54},
        {100, 3, "left", "minigame_left1", 250},
        // Level 7: only a line above the home height takes the arrow.
        {480, 7, "right", "minigame_right1", 250},
        {100, 7, "right", "minigame_right2", 54},
        {100, 7, "left", "minigame_left1", 54},
        {480, 7, "left", "minigame_left1", 250},
        // Elsewhere the arrows stay home, even after being moved to the line.
        {100, 5, "right", "minigame_right2", 250},
        {100, 5, "left", "minigame_left1", 250},
    };
    for (const Case& c : cases)
    {
        ProgressLevel progress(c.level);
        FlashManager::GetInstance()->SetPosition("txt_dialogue", 112, c.dialogueTop);
        m_area.ShowLine(c.direction, std::string(c.clip).back() == '2' ? 1 : 0);
        EXPECT_TRUE(Visible(c.clip));
        EXPECT_EQ(Position(c.clip).Y, c.y)
            << c.direction << " on level " << c.level << ", line top " << c.dialogueTop;
        EXPECT_EQ(Position(c.clip).X, 400);
    }
}

} // namespace

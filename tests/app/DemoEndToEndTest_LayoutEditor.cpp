#include "tools/demorun/DemoRun.h"

#include "app/Application.h"
#include "flashrt/character.h"
#include "game/ui/hud/HudState.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/widgets/FlashEventableObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

using namespace demorun;

// The in-game movie's buttons on the way to the layout editor: the pause panel's options button,
// the options hub's controls button, the controls screen's customise button, the back button the
// in-game sub-screens share, and the editor's own back and reset buttons.
const int kOptions[2] = {140, 205};
const int kControls[2] = {160, 290};
const int kCustomise[2] = {700, 480};
const int kIgmBack[2] = {80, 560};
const int kEditorBack[2] = {220, 40};
const int kEditorReset[2] = {360, 40};
// The HUD buttons' "activated" colour.
const Rgb kButtonNormal{0, 200, 0};

bool Shown(const char* clip)
{
    flashrt::character* ch = FlashManager::GetInstance()->FindElement(clip);
    return ch && ch->get_visible();
}

vitrel::core::position2d<int> HudButton(int eventId)
{
    Menus::HudState* hud = FlashManager::GetInstance()->GetHud();
    FlashEventableObject* button = hud ? hud->GetButton(eventId) : nullptr;
    return button ? button->GetPos() : vitrel::core::position2d<int>(-1, -1);
}

/// "interface.dat" as the game must write it: int32 version 1, int32 count 7, then seven int32
/// (x, y) pairs, every int32 little-endian.
std::vector<std::uint8_t> InterfaceBytes(const std::vector<std::pair<int, int>>& slots)
{
    std::vector<std::uint8_t> bytes = {1, 0, 0, 0, 7, 0, 0, 0};
    for (const auto& [x, y] : slots)
        for (int value : {x, y})
            for (int shift = 0; shift < 32; shift += 8)
                bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> shift));
    return bytes;
}

std::vector<std::uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// From play: pause, options, controls, customise; the editor is open.
void OpenEditor(DemoRun& run)
{
    run.Tap(kPause[0], kPause[1]);
    ASSERT_TRUE(run.RunUntilScreen("InGameMenuState", 60)) << run.TopScreen();
    run.Frames(10);
    run.Tap(kOptions[0], kOptions[1], 4);
    ASSERT_TRUE(run.RunUntilScreen("IgmOptions", 60)) << run.TopScreen();
    run.Frames(10);
    run.Tap(kControls[0], kControls[1], 4);
    ASSERT_TRUE(run.RunUntilScreen("IgmControlsMenu", 60)) << run.TopScreen();
    run.Frames(10);
    run.Tap(kCustomise[0], kCustomise[1], 4);
    ASSERT_TRUE(run.RunUntilScreen("IgmCustomizeControlsMenu", 60)) << run.TopScreen();
    run.Frames(10);
}

/// From the editor: back through the controls and options screens to the pause panel, then
/// resume play.
void LeaveToPlay(DemoRun& run)
{
    run.Tap(kEditorBack[0], kEditorBack[1], 4);
    ASSERT_TRUE(run.RunUntilScreen("IgmControlsMenu", 60)) << run.TopScreen();
    run.Frames(10);
    run.Tap(kIgmBack[0], kIgmBack[1], 4);
    ASSERT_TRUE(run.RunUntilScreen("IgmOptions", 60)) << run.TopScreen();
    run.Frames(10);
    run.Tap(kIgmBack[0], kIgmBack[1], 4);
    ASSERT_TRUE(run.RunUntilScreen("InGameMenuState", 60)) << run.TopScreen();
    run.Frames(10);
    run.Tap(kResume[0], kResume[1]);
    ASSERT_TRUE(run.RunUntilTop(Application::KIND_GAMEPLAY, 60));
    ASSERT_TRUE(run.RunUntilScreen("Hud", 60)) << run.TopScreen();
    run.Frames(10);
}

// The HUD's clips that the editor hides or drives, and the HUD itself.
const char* const kHudClips[] = {"ammo_txt",  "btn_weapon_bg", "arrows",      "btn_primary", "btn_jump",
                                 "btn_stand", "btn_crouch",    "btn_sprint",  "btn_melee",   "btn_igm",
                                 "btn_skip",  "btn_zoomin",    "btn_zoomout", "widgetHUD"};

std::vector<bool> HudClipsShown()
{
    std::vector<bool> shown;
    for (const char* clip : kHudClips)
        shown.push_back(Shown(clip));
    return shown;
}

/// After the editor: every clip shown or hidden as before it, the ammunition read-out and the
/// weapon button among the shown.
void ExpectHudAsBefore(const std::vector<bool>& before)
{
    const std::vector<bool> after = HudClipsShown();
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i], before[i]) << kHudClips[i];
    EXPECT_TRUE(Shown("ammo_txt"));
    EXPECT_TRUE(Shown("btn_weapon_bg"));
    EXPECT_TRUE(Shown("btn_primary"));
}

// The layout editor as a player uses it: the fire button dragged at a finger's pace to a new
// place, the editor left through its back button and play resumed: the HUD shows the button
// there, whole, with the ammunition read-out and the weapon button; "interface.dat" holds the
// seven places; a new start of the game shows the saved layout, and reset brings the defaults back.
TEST(DemoEndToEndLayout, TheEditorMovesSavesRestoresAndResetsTheButtons)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    ASSERT_TRUE(run.StartNewGame(error)) << error;
    run.Frames(10);
    // The movie's places (top-left corners): fire 80 × 80 at (900, 500), slow motion at
    // (820, 380), stance at (620, 520), sprint at (700, 450), melee at (950, 200).
    ASSERT_EQ(HudButton(1), vitrel::core::position2d<int>(900, 500));
    const std::vector<bool> before = HudClipsShown();

    ASSERT_NO_FATAL_FAILURE(OpenEditor(run));
    run.Frame(true);
    // Every movable button is shown in its place over the paused game.
    for (const char* clip :
         {"btn_primary", "btn_jump", "btn_sprint", "btn_melee", "btn_controlsback", "btn_controlsreset"})
        EXPECT_TRUE(Shown(clip)) << clip << " not shown in the editor";
    EXPECT_TRUE(Shown("btn_stand") || Shown("btn_crouch"));
    EXPECT_TRUE(Near(run.At(960, 560), kButtonNormal, 8)) << Show(run.At(960, 560));
    EXPECT_TRUE(Near(run.At(730, 480), kButtonNormal, 8)) << Show(run.At(730, 480));
    EXPECT_FALSE(Shown("ammo_txt"));

    // The editor centres the fire button's touch square on its place: (860..940, 460..540). A
    // finger held on it moves 10 px a frame to (500, 300), where the button's corner follows it.
    int x = 910;
    int y = 510;
    DemoRun::Press(x, y);
    run.Frame();
    while (x > 500 || y > 300)
    {
        x = std::max(500, x - 20);
        y = std::max(300, y - 10);
        DemoRun::Move(x, y);
        run.Frame();
    }
    run.Frames(3);
    DemoRun::Release(x, y);
    run.Frames(5);
    EXPECT_EQ(HudButton(1), vitrel::core::position2d<int>(500, 300));

    ASSERT_NO_FATAL_FAILURE(LeaveToPlay(run));
    const std::string file = run.Folder() + "/data/interface.dat";
    // Fire where it was dragged; the others at the movie's places; the zoom slots, never edited,
    // at their defaults (0, 0).
    const std::vector<std::pair<int, int>> moved = {{500, 300}, {820, 380}, {620, 520}, {700, 450},
                                                    {950, 200}, {0, 0},     {0, 0}};
    EXPECT_EQ(ReadFile(file), InterfaceBytes(moved));
    run.Frame(true);
    EXPECT_EQ(HudButton(1), vitrel::core::position2d<int>(500, 300));
    ExpectHudAsBefore(before);
    EXPECT_TRUE(Near(run.At(540, 340), kButtonNormal, 8)) << Show(run.At(540, 340));
    EXPECT_EQ(HudButton(12), vitrel::core::position2d<int>(820, 380));
    EXPECT_EQ(HudButton(16), vitrel::core::position2d<int>(720, 240)) << "the zoom button moved";

    // A new start of the game continues the level with the saved layout.
    DemoRun::RequestQuit();
    EXPECT_FALSE(run.Frame());
    ASSERT_TRUE(run.Start(error)) << error;
    run.PlayIntro(7080, {}, nullptr);
    ASSERT_TRUE(run.RunUntilTop(Application::KIND_MAIN_MENU, 300));
    ASSERT_TRUE(run.RunUntilScreen("MainMenuFlashScreen", 100));
    run.Tap(kTitleTap[0], kTitleTap[1]);
    ASSERT_TRUE(run.RunUntilScreen("MainMenu", 60)) << run.TopScreen();
    run.Tap(kContinue[0], kContinue[1]);
    ASSERT_TRUE(run.TapThroughLoading(600));
    run.Frames(10);
    EXPECT_EQ(HudButton(1), vitrel::core::position2d<int>(500, 300));
    const std::vector<bool> beforeReset = HudClipsShown();

    // Reset, then back: the defaults are back on the HUD and in the file.
    ASSERT_NO_FATAL_FAILURE(OpenEditor(run));
    run.Tap(kEditorReset[0], kEditorReset[1], 6);
    EXPECT_EQ(HudButton(1), vitrel::core::position2d<int>(900, 500));
    EXPECT_EQ(HudButton(12), vitrel::core::position2d<int>(820, 380));
    ASSERT_NO_FATAL_FAILURE(LeaveToPlay(run));
    const std::vector<std::pair<int, int>> defaults = {{900, 500}, {820, 380}, {620, 520}, {700, 450},
                                                       {950, 200}, {0, 0},     {0, 0}};
    EXPECT_EQ(ReadFile(file), InterfaceBytes(defaults));
    EXPECT_EQ(HudButton(1), vitrel::core::position2d<int>(900, 500));
    ExpectHudAsBefore(beforeReset);

    DemoRun::RequestQuit();
    run.Frame();
}

} // namespace

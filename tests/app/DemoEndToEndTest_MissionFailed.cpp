#include "tests/app/DemoPlay.h"
#include "tools/demorun/DemoRun.h"

#include "app/AppPlatform.h"
#include "app/Application.h"
#include "app/gxGameState.h"
#include "flashrt/edit_text_character.h"
#include "game/level/CDoorComponent.h"
#include "game/combat/CWeaponManager.h"
#include "game/level/CLevel.h"
#include "game/objects/CDamage.h"
#include "game/objects/CGameObject.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/widgets/FlashCharacter.h"
#include "tools/movies/ButtonMovieBuilder.h"
#include "tools/movies/HudMovie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace demorun;

// The door between the room and the yard, and the slow-motion button that turns into the interact
// button near it.
const int kDoorId = 2001;
const int kInteract[2] = {850, 410};
// The confirmation dialog's "no" button.
const int kNo[2] = {672, 370};

CGameObject* Player()
{
    CLevel* level = CLevel::GetLevel();
    return level ? level->GetPlayer() : nullptr;
}

vitrel::core::vector3d<float> PlayerPosition()
{
    CGameObject* player = Player();
    return player ? player->GetPosition() : vitrel::core::vector3d<float>(-1, -1, -1);
}

// Walks from where the player stands in the first room to the door, opens it and steps into the
// doorway, where the yard's soldiers see him; then waits until they have shot him dead and the
// mission has failed.
bool DieInTheYard(DemoRun& run, std::string& error, const std::function<void()>& eachFrame = {})
{
    auto at = [] { return PlayerPosition(); };
    if (!run.HoldStickUntil(0, -40, 200, [&] { return at().X >= 900.0f; }))
    {
        error = "the door is out of reach";
        return false;
    }
    CLevel* level = CLevel::GetLevel();
    CGameObject* doorObject = level ? level->FindObject(kDoorId) : nullptr;
    auto* door =
        doorObject ? dynamic_cast<CDoorComponent*>(doorObject->GetComponent(CDoorComponent::Id)) : nullptr;
    if (!door)
    {
        error = "no door";
        return false;
    }
    if (!door->IsOpened())
        run.Tap(kInteract[0], kInteract[1], 30);
    if (!door->IsOpened())
    {
        error = "the door did not open";
        return false;
    }
    run.HoldStickUntil(0, -40, 60, [&] { return at().X >= 1100.0f; });
    // Two soldiers each firing about a round a second for 4 to 7 points: well within 60 s.
    const int kFramesInAMinute = 60000 / DemoRun::kFrameMs;
    for (int i = 0; i < kFramesInAMinute && !run.TopIs(Application::KIND_MISSION_FAILED); ++i)
    {
        if (!run.Frame())
        {
            error = "the game ended";
            return false;
        }
        if (eachFrame)
            eachFrame();
    }
    if (!run.TopIs(Application::KIND_MISSION_FAILED))
    {
        error = "no mission failure; the player's health is " +
                std::to_string(Player() ? Player()->GetHealth() : -1.0f);
        return false;
    }
    return true;
}

// Screen points that show the level's picture on the mission-failed screen (outside the banner and
// the buttons), to see the overlay darken it.
const int kLevelPoints[][2] = {{100, 100}, {950, 180}, {100, 520}, {512, 560}};

// The failure text's ink (the menu font's colour) in the band across the screen's middle, above
// the buttons' labels: its leftmost and rightmost columns, or -1 when none is seen.
void FailureTextColumns(const DemoRun& run, int& left, int& right)
{
    const Rgb ink{235, 235, 220};
    left = right = -1;
    for (int y = 180; y < 350; ++y)
        for (int x = 0; x < 1024; ++x)
            if (Near(run.At(x, y), ink, 8))
            {
                left = left < 0 ? x : std::min(left, x);
                right = std::max(right, x);
            }
}

// The failure text stands centred on the screen, over the banner's middle, whatever its zoom.
void ExpectTheFailureTextCentred(const DemoRun& run, const char* when)
{
    int left = 0, right = 0;
    FailureTextColumns(run, left, right);
    ASSERT_GE(left, 0) << "no failure text " << when;
    EXPECT_GT(left, 0) << "the failure text runs off the left edge " << when;
    EXPECT_LT(right, 1023) << "the failure text runs off the right edge " << when;
    // The pixel font leaves an empty font pixel after each glyph and the field a gutter, which
    // the zoom (up to five times) widens.
    EXPECT_NEAR((left + right) / 2, 512, 20)
        << "the failure text spans " << left << ".." << right << " " << when;
}

// The failure screen as it first shows and once its animation is over: the frozen level's picture
// darkened by black at alpha 192, that is to 63/255 of its colour, under the banner and the two
// buttons in the colour of their normal state; the failure text centred over the banner.
void ExpectTheFailureScreen(DemoRun& run)
{
    const testsupport::MissionFailedLayout& layout = testsupport::kMissionFailedLayout;
    run.Frame(true);
    Rgb first[4];
    for (int i = 0; i < 4; ++i)
    {
        first[i] = run.At(kLevelPoints[i][0], kLevelPoints[i][1]);
        // The level's picture shows, not the cleared screen: darkening black would prove nothing.
        EXPECT_FALSE(Near(first[i], Rgb{0, 0, 0}, 8))
            << "no level behind the failure screen at " << kLevelPoints[i][0] << ", " << kLevelPoints[i][1];
    }
    ExpectTheFailureTextCentred(run, "as the screen shows");
    // Zoomed about five times, the text is wider than the banner (600 pixels) and is drawn whole
    // over the level around it, not cut to the banner.
    int firstLeft = 0, firstRight = 0;
    FailureTextColumns(run, firstLeft, firstRight);
    EXPECT_GT(firstRight - firstLeft, layout.banner[2])
        << "the zoomed failure text spans only " << firstLeft << ".." << firstRight;
    run.Frames(1500 / DemoRun::kFrameMs);
    run.Frame(true);
    ExpectTheFailureTextCentred(run, "while it shrinks");
    // The animation runs 4000 ms; the frames run 34 ms each.
    run.Frames(2500 / DemoRun::kFrameMs + 5);
    run.Frame(true);
    ASSERT_TRUE(run.TopIs(Application::KIND_MISSION_FAILED));
    ExpectTheFailureTextCentred(run, "once its zoom is over");
    // The HUD's read-outs are hidden with its controls: where the ammunition count stood (its
    // field at (880, 470), 120 × 30) the darkened floor shows as it does just left of it, with no
    // plate of the count left behind. The points stay left of x 964, where the right hurt flash
    // of a last hit from that side may still stand, as the frozen level left it.
    for (const int x : {890, 920, 950})
        EXPECT_TRUE(Near(run.At(x, 485), run.At(860, 485), 6))
            << "at (" << x << ", 485) " << Show(run.At(x, 485)) << " beside the floor's "
            << Show(run.At(860, 485));
    for (int i = 0; i < 4; ++i)
    {
        const Rgb& was = first[i];
        const Rgb darkened{was.r * 63 / 255, was.g * 63 / 255, was.b * 63 / 255};
        const Rgb seen = run.At(kLevelPoints[i][0], kLevelPoints[i][1]);
        EXPECT_TRUE(Near(seen, darkened, 3))
            << "at " << kLevelPoints[i][0] << ", " << kLevelPoints[i][1] << ": " << Show(seen) << " from "
            << Show(was) << " for " << Show(darkened);
    }
    const Rgb banner{layout.bannerColour.r, layout.bannerColour.g, layout.bannerColour.b};
    const Rgb seenBanner = run.At(layout.banner[0] + 10, layout.banner[1] + layout.banner[3] - 10);
    EXPECT_TRUE(Near(seenBanner, banner, 2)) << Show(seenBanner);
    const testsupport::SwfColor normal = testsupport::ButtonColors().activated;
    const Rgb idleButton{normal.r, normal.g, normal.b};
    for (const int* button : {layout.mainMenu, layout.retry})
    {
        // Below the label, which lies across the middle.
        const Rgb seen = run.At(button[0] + button[2] / 2, button[1] + button[3] - 8);
        EXPECT_TRUE(Near(seen, idleButton, 2)) << Show(seen);
    }
}

int Centre(const int* box, int axis)
{
    return box[axis] + box[axis + 2] / 2;
}

// The player walks past the checkpoint into the yard and is shot dead by its soldiers: the level
// freezes under the failure screen. Retrying loads the level again at the checkpoint with the
// player alive and unhurt; killed again, he leaves for the main menu through the question whether
// to, then the window closes.
TEST(DemoEndToEndMissionFailed, KilledInTheYardRetriesFromTheCheckpointOrLeavesForTheMainMenu)
{
    const testsupport::MissionFailedLayout& layout = testsupport::kMissionFailedLayout;
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    ASSERT_TRUE(run.StartNewGame(error)) << error;
    run.Frames(10);

    // While the level is played nothing of the failure screen shows.
    run.Frame(true);
    const Rgb banner{layout.bannerColour.r, layout.bannerColour.g, layout.bannerColour.b};
    EXPECT_FALSE(Near(run.At(layout.banner[0] + 10, layout.banner[1] + layout.banner[3] - 10), banner, 2));

    // On the way to the door the hint trigger saves the checkpoint at (600, 500, 0); in the yard
    // the soldiers kill the player.
    ASSERT_TRUE(DieInTheYard(run, error)) << error;
    EXPECT_TRUE(std::filesystem::exists(run.Folder() + "/data/save.dat"));
    ASSERT_NE(g_app->CurrentState()->GetParent(0), nullptr);
    EXPECT_TRUE(g_app->CurrentState()->GetParent(0)->isKindOf(Application::KIND_GAMEPLAY));
    EXPECT_LE(Player()->GetHealth(), 0.0f);
    ExpectTheFailureScreen(run);

    // Retry: the level loads again at the checkpoint, the player alive there.
    run.Tap(Centre(layout.retry, 0), Centre(layout.retry, 1), 0);
    bool loaded = false;
    for (int i = 0; i < 600 && !(run.TopIs(Application::KIND_GAMEPLAY) && loaded); ++i)
    {
        if (run.TopIs(Application::KIND_INGAME_LOADING))
        {
            loaded = true;
            run.Tap(kLoadingTap[0], kLoadingTap[1], 8);
        }
        else
        {
            run.Frame();
        }
    }
    EXPECT_TRUE(loaded) << "the level was not loaded again";
    ASSERT_TRUE(run.TopIs(Application::KIND_GAMEPLAY));
    EXPECT_EQ(g_app->GetStateCount(), 1);
    run.Frames(10);
    ASSERT_NE(Player(), nullptr);
    // The checkpoint was saved before the soldiers hit him: he comes back unhurt.
    EXPECT_FLOAT_EQ(Player()->GetHealth(), Player()->GetMaxHealth());
    EXPECT_GT(Player()->GetHealth(), 0.0f);
    EXPECT_FALSE(Player()->IsDead());
    const vitrel::core::vector3d<float> at = PlayerPosition();
    EXPECT_NEAR(at.X, 600.0f, 1.0f);
    EXPECT_NEAR(at.Y, 500.0f, 1.0f);
    EXPECT_NEAR(at.Z, 0.0f, 1.0f);
    run.Frame(true);
    EXPECT_FALSE(Near(run.At(layout.banner[0] + 10, layout.banner[1] + layout.banner[3] - 10), banner, 2));

    // Killed again; this time back to the main menu, through the question whether to leave.
    ASSERT_TRUE(DieInTheYard(run, error)) << error;
    ExpectTheFailureScreen(run);
    // Declined, the question goes and the screen waits again; confirmed, the game leaves.
    run.Tap(Centre(layout.mainMenu, 0), Centre(layout.mainMenu, 1));
    ASSERT_TRUE(run.RunUntilScreen("ConfrimForActionMenuState", 30));
    EXPECT_TRUE(run.TopIs(Application::KIND_MISSION_FAILED));
    run.Tap(kNo[0], kNo[1]);
    ASSERT_TRUE(run.RunUntilScreen("Hud", 30));
    EXPECT_TRUE(run.TopIs(Application::KIND_MISSION_FAILED));
    run.Tap(Centre(layout.mainMenu, 0), Centre(layout.mainMenu, 1));
    ASSERT_TRUE(run.RunUntilScreen("ConfrimForActionMenuState", 30));
    run.Tap(kYes[0], kYes[1]);
    ASSERT_TRUE(run.RunUntilTop(Application::KIND_MAIN_MENU, 600));

    DemoRun::RequestQuit();
    EXPECT_FALSE(run.Frame());
    EXPECT_TRUE(run.GameEnded());
}

// Retry from the checkpoint; true once the reloaded level runs.
bool Retry(DemoRun& run)
{
    const testsupport::MissionFailedLayout& layout = testsupport::kMissionFailedLayout;
    run.Tap(Centre(layout.retry, 0), Centre(layout.retry, 1), 0);
    bool loaded = false;
    for (int i = 0; i < 600 && !(run.TopIs(Application::KIND_GAMEPLAY) && loaded); ++i)
    {
        if (run.TopIs(Application::KIND_INGAME_LOADING))
        {
            loaded = true;
            run.Tap(kLoadingTap[0], kLoadingTap[1], 8);
        }
        else
        {
            run.Frame();
        }
    }
    return loaded && run.TopIs(Application::KIND_GAMEPLAY);
}

/// The whole screen of the last frame read back, row by row from the top.
std::vector<Rgb> Screen(const DemoRun& run)
{
    std::vector<Rgb> pixels;
    pixels.reserve(1024 * 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 1024; ++x)
            pixels.push_back(run.At(x, y));
    return pixels;
}

void WritePpm(const std::string& path, const std::vector<Rgb>& pixels)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n1024 600\n255\n";
    for (const Rgb& c : pixels)
        out << static_cast<char>(c.r) << static_cast<char>(c.g) << static_cast<char>(c.b);
}

/// Where each of the slow-motion button's eight clips stands, in the order the button names them.
std::vector<std::pair<int, int>> SlowMotionClips()
{
    std::vector<std::pair<int, int>> at;
    for (const char* name : {"btn_jump", "slomo_icon", "slomo_anim_fill", "slomo_filled", "arrowsslomo",
                             "hint_slomo", "hint_slomo_drag", "hint_arrows2"})
    {
        int x = -1;
        int y = -1;
        FlashCharacter(name, false).GetPosition(x, y);
        at.emplace_back(x, y);
    }
    return at;
}

/// The slow-motion button's charge bar, opaque yellow from (820, 445) to (880, 453), where the
/// translucent ring round the button does not cover it.
std::vector<Rgb> ChargeBar(const DemoRun& run)
{
    std::vector<Rgb> pixels;
    for (int y = 451; y < 453; ++y)
        for (int x = 822; x < 878; ++x)
            pixels.push_back(run.At(x, y));
    return pixels;
}

// A retry from the checkpoint shows the HUD exactly as loading the same checkpoint afresh from the
// main menu shows it, and its slow-motion button stands as a new level's does: every control in its normal
// state, none left greyed, no pick-up panel, radar mark or subtitle band left over from before the death.
// Both views stand at the checkpoint, so the whole screens are compared.
TEST(DemoEndToEndMissionFailed, ARetrysScreenIsTheScreenOfAFreshLoadOfTheCheckpoint)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    ASSERT_TRUE(run.StartNewGame(error)) << error;
    run.Frames(10);
    run.Frame(true);
    const std::vector<std::pair<int, int>> newLevelClips = SlowMotionClips();
    const std::vector<Rgb> newLevelBar = ChargeBar(run);
    ASSERT_TRUE(Near(newLevelBar.front(), Rgb{255, 200, 0}, 8)) << Show(newLevelBar.front());
    ASSERT_TRUE(DieInTheYard(run, error)) << error;
    run.Frames(4000 / DemoRun::kFrameMs + 5);
    ASSERT_TRUE(Retry(run));
    const int kSettle = 60;
    run.Frames(kSettle);
    run.Frame(true);
    const std::vector<Rgb> retried = Screen(run);
    EXPECT_EQ(SlowMotionClips(), newLevelClips);
    const std::vector<Rgb> retriedBar = ChargeBar(run);
    for (std::size_t i = 0; i < retriedBar.size(); ++i)
        ASSERT_TRUE(Near(retriedBar[i], newLevelBar[i], 8))
            << "charge bar pixel " << i << ": " << Show(retriedBar[i]);

    // Leave for the main menu and continue the saved level: a fresh load of the same checkpoint.
    run.Tap(kPause[0], kPause[1]);
    ASSERT_TRUE(run.RunUntilTop(Application::KIND_INGAME_MENU, 30));
    run.Tap(kQuitToMenu[0], kQuitToMenu[1]);
    run.Tap(kYes[0], kYes[1]);
    ASSERT_TRUE(run.RunUntilTop(Application::KIND_MAIN_MENU, 600));
    ASSERT_TRUE(run.RunUntilScreen("MainMenu", 100)) << run.TopScreen();
    run.Tap(kContinue[0], kContinue[1]);
    ASSERT_TRUE(run.TapThroughLoading(600));
    run.Frames(kSettle);
    run.Frame(true);
    const std::vector<Rgb> fresh = Screen(run);

    // The first-person arms sway with their idle clip, which two loads do not start at the same
    // moment: their box is left out, except where the weapon carousel covers them.
    auto armsOnly = [](int x, int y)
    {
        const bool arms = x >= 295 && x < 505 && y >= 370;
        const bool carousel = x >= 400 && x < 560 && y >= 520 && y < 580;
        return arms && !carousel;
    };
    int differing = 0;
    int firstX = -1, firstY = -1;
    for (std::size_t i = 0; i < fresh.size(); ++i)
        if (!armsOnly(static_cast<int>(i % 1024), static_cast<int>(i / 1024)) &&
            !Near(retried[i], fresh[i], 8))
        {
            if (differing++ == 0)
            {
                firstX = static_cast<int>(i % 1024);
                firstY = static_cast<int>(i / 1024);
            }
        }
    if (differing > 0)
    {
        WritePpm(::testing::TempDir() + "retry_hud_retried.ppm", retried);
        WritePpm(::testing::TempDir() + "retry_hud_fresh.ppm", fresh);
    }
    EXPECT_EQ(differing, 0) << "first at " << firstX << ", " << firstY << ": "
                            << Show(retried[static_cast<std::size_t>(firstY * 1024 + firstX)])
                            << " after the retry, "
                            << Show(fresh[static_cast<std::size_t>(firstY * 1024 + firstX)])
                            << " after a fresh load";

    DemoRun::RequestQuit();
    EXPECT_FALSE(run.Frame());
}

// A retry puts the level back as the checkpoint saved it, the objective with it: the pause panel
// reads the objective the door's trigger had set, the radar's marker points at the exit again, and
// the yard cleared afterwards moves the objective on as it did before the death.
TEST(DemoEndToEndMissionFailed, ARetryRestoresTheCheckpointsObjectiveAndItsMarker)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    ASSERT_TRUE(run.StartNewGame(error)) << error;
    run.Frames(10);
    ASSERT_TRUE(DieInTheYard(run, error)) << error;
    run.Frames(4000 / DemoRun::kFrameMs + 5);
    ASSERT_TRUE(Retry(run));
    run.Frames(30);

    EXPECT_EQ(ObjectiveShown(run), "CLEAR THE YARD.");
    // The checkpoint stands at (600, 500) facing the door: the exit, at (1850, 500), straight ahead.
    EXPECT_TRUE(FlashManager::GetInstance()->IsVisible("objective_dot"));
    int x = -1;
    int y = -1;
    ASSERT_TRUE(FlashCharacter("objective_dot", false).GetPosition(x, y));
    int expectedX = -1;
    int expectedY = -1;
    ASSERT_TRUE(CLevel::GetLevel()->GetScreenCoordinatesFrom3DPosition(
        vitrel::core::vector3d<float>(1850.0f, 500.0f, 100.0f), expectedX, expectedY));
    EXPECT_NEAR(x, expectedX, 1);
    EXPECT_NEAR(y, expectedY, 1);

    for (int id : {6001, 6002})
    {
        CDamage damage;
        damage.m_amount = 100000.0f;
        CLevel::GetLevel()->FindObject(id)->ReceiveDamage(damage);
    }
    run.Frames(1500 / DemoRun::kFrameMs);
    EXPECT_EQ(ObjectiveShown(run), "REACH THE EXIT.");

    DemoRun::RequestQuit();
    EXPECT_FALSE(run.Frame());
}

std::string FieldText(const char* name)
{
    FlashCharacter field(name, false);
    auto* edit =
        field.validate() ? dynamic_cast<flashrt::edit_text_character*>(field.GetCharacter()) : nullptr;
    return edit ? edit->get_text().c_str() : "<none>";
}

// Why the mission failed: as the player falls the level's script puts the reason in the HUD's
// text-hint panel as a warning, which he reads over the level for the second his fall takes, and
// the failure screen that follows reads "Mission failed".
TEST(DemoEndToEndMissionFailed, TheReasonIsReadAsThePlayerFallsAndTheScreenSaysTheMissionFailed)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    ASSERT_TRUE(run.StartNewGame(error)) << error;
    run.Frames(10);
    int framesWithTheReason = 0;
    ASSERT_TRUE(DieInTheYard(
        run, error,
        [&]
        {
            if (Player()->IsDead() && !run.TopIs(Application::KIND_MISSION_FAILED) &&
                FlashManager::GetInstance()->IsVisible("txt_warning") &&
                FieldText("txt_warning") == "You were killed.")
                ++framesWithTheReason;
            // Halfway through the fall the panel is seen: its grey box
            // behind the text, over the level.
            if (framesWithTheReason == 15)
            {
                run.Frame(true);
                EXPECT_TRUE(Near(run.At(700, 170), Rgb{170, 170, 170}, 30)) << Show(run.At(700, 170));
            }
        }))
        << error;
    EXPECT_GT(framesWithTheReason, 800 / DemoRun::kFrameMs);
    EXPECT_EQ(FieldText("txt_fail"), "Mission failed");

    DemoRun::RequestQuit();
    EXPECT_FALSE(run.Frame());
}

// The summary of a level won after a retry counts what the play since the checkpoint did: the
// rounds fired in the yard before the death are gone with the checkpoint's reload, and the kills,
// rounds and hits of the retried run are what it lists.
TEST(DemoEndToEndMissionFailed, TheSummaryAfterARetryCountsTheRetriedRun)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    ASSERT_TRUE(run.StartNewGame(error)) << error;
    run.Frames(10);
    CWeaponManager* weapons = CLevel::GetLevel()->GetWeaponManager();
    ASSERT_NE(weapons, nullptr);
    const int loadedAtStart = weapons->GetLoadedAmmo();
    // Fire button taps in the yard, a press every 20 frames held for 3, until he falls. The
    // magazine may run dry and be reloaded full before he falls, so a fired round is seen as the
    // magazine losing one in some frame, not by comparing the start with the end.
    int frame = 0;
    int previousLoaded = loadedAtStart;
    bool firedBeforeTheDeath = false;
    ASSERT_TRUE(DieInTheYard(run, error,
                             [&]
                             {
                                 const int loaded = weapons->GetLoadedAmmo();
                                 firedBeforeTheDeath = firedBeforeTheDeath || loaded < previousLoaded;
                                 previousLoaded = loaded;
                                 if (Player()->IsDead())
                                     return;
                                 if (frame % 20 == 0)
                                     DemoRun::Press(kFire[0], kFire[1]);
                                 else if (frame % 20 == 3)
                                     DemoRun::Release(kFire[0], kFire[1]);
                                 ++frame;
                             }))
        << error;
    DemoRun::Release(kFire[0], kFire[1]);
    ASSERT_TRUE(firedBeforeTheDeath) << "no round was fired before the death";
    run.Frames(4000 / DemoRun::kFrameMs + 5);
    ASSERT_TRUE(Retry(run));
    run.Frames(10);

    Play retried;
    ASSERT_TRUE(WinLevel(run, error, retried)) << error;
    ASSERT_EQ(retried.kills, 2);
    ASSERT_GT(retried.fired, 0);
    // The summary has counted every row by 7.5 s.
    run.Frames(7500 / DemoRun::kFrameMs);
    ASSERT_EQ(run.TopScreen(), "IgmSummaryScreen");
    EXPECT_EQ(FieldText("txt_summary_kills_num"), "2");
    EXPECT_EQ(FieldText("txt_summary_bullets_num"), std::to_string(retried.fired));
    EXPECT_EQ(FieldText("txt_summary_accuracy_num"),
              std::to_string(retried.hits * 100 / retried.fired) + "%");

    DemoRun::RequestQuit();
    EXPECT_FALSE(run.Frame());
}

} // namespace

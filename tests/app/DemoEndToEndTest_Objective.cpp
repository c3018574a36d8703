// The pause menu's objective panel in the running demo: at the start it shows the level's
// objective from the campaign table; once the level's script sets an objective (in front of the
// door: clear the yard) the panel shows that one, and when the script moves it on (both soldiers
// dead: reach the exit) the panel follows.
#include "app/Application.h"
#include "flashrt/edit_text_character.h"
#include "game/level/CLevel.h"
#include "game/objects/CDamage.h"
#include "game/objects/CGameObject.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/widgets/FlashCharacter.h"
#include "tools/demorun/DemoRun.h"

#include <gtest/gtest.h>

#include "tests/app/DemoPlay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <string>

namespace
{

/// Kills soldier `id` outright (the run has the kill camera off, so no death camera slows the walk
/// that follows).
void Kill(int id)
{
    CDamage damage;
    damage.m_amount = 100000.0f;
    CLevel::GetLevel()->FindObject(id)->ReceiveDamage(damage);
}

using namespace demorun;

const int kSoldierIds[2] = {6001, 6002};

// The texts as the demo's string packs hold them (main pack string 571, the level pack's
// "OBJ_CLEAR_YARD" and "OBJ_REACH_EXIT"), upper-cased as the panel shows them.
const char* const kLevelObjective = "OPEN THE DOOR, CLEAR THE YARD AND REACH THE EXIT.";
const char* const kClearYard = "CLEAR THE YARD.";
const char* const kReachExit = "REACH THE EXIT.";

TEST(DemoEndToEndObjective, ThePausePanelShowsTheCurrentObjectiveAsTheScriptMovesItOn)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    ASSERT_TRUE(run.StartNewGame(error)) << error;
    run.Frames(10);

    EXPECT_EQ(ObjectiveShown(run), kLevelObjective);

    // Into the trigger in front of the door, which saves the checkpoint and sets the objective.
    const std::string save = run.Folder() + "/data/save.dat";
    ASSERT_TRUE(run.HoldStickUntil(0, -40, 150, [&] { return std::filesystem::exists(save); }));
    run.Frames(5);
    EXPECT_EQ(ObjectiveShown(run), kClearYard);

    // Both soldiers of the yard killed: the script's watch moves the objective on (it looks twice
    // a second).
    for (int id : kSoldierIds)
    {
        CGameObject* soldier = CLevel::GetLevel()->FindObject(id);
        ASSERT_NE(soldier, nullptr);
        CDamage damage;
        damage.m_amount = 100000.0f;
        soldier->ReceiveDamage(damage);
        ASSERT_TRUE(soldier->IsDead());
    }
    run.Frames(1500 / DemoRun::kFrameMs);
    EXPECT_EQ(ObjectiveShown(run), kReachExit);

    DemoRun::RequestQuit();
    EXPECT_FALSE(run.Frame());
}

// The objective the door's trigger points the radar at: the exit at the yard's far end, object
// 7006. The radar marks the point 100 units above it.
const CGameObject::vector3df kExit(1850.0f, 500.0f, 0.0f);
const int kInteract[2] = {850, 410};
const Rgb kFarRing{0, 120, 255};

CGameObject::vector3df PlayerAt()
{
    return CLevel::GetLevel()->GetPlayer()->GetPosition();
}

std::string TextOf(const char* name)
{
    FlashCharacter field(name, false);
    auto* edit =
        field.validate() ? dynamic_cast<flashrt::edit_text_character*>(field.GetCharacter()) : nullptr;
    return edit ? edit->get_text().c_str() : "<none>";
}

bool Shown(const char* name)
{
    return FlashManager::GetInstance()->IsVisible(name);
}

/// The distance read-out for the player's distance to the exit, worked as the radar words it in
/// English: whole metres (rounded from centimetres), then feet of those metres.
std::string Feet()
{
    const CGameObject::vector3df d = PlayerAt() - kExit;
    const int metres = static_cast<int>((std::sqrt(d.X * d.X + d.Y * d.Y + d.Z * d.Z) + 0.5f) / 100.0f);
    return std::to_string(static_cast<int>(metres * 3.28084)) + " ft";
}

/// Where the marker stands on the screen: its clip's position, which must be the exit's mark
/// projected (checked), and whose far ring the player sees drawn round it (checked on the pixels).
void ExpectMarkerOnTheExit(DemoRun& run, int& x)
{
    int y = -1;
    x = -1;
    ASSERT_TRUE(CLevel::GetLevel()->GetScreenCoordinatesFrom3DPosition(
        CGameObject::vector3df(kExit.X, kExit.Y, kExit.Z + 100.0f), x, y));
    ASSERT_TRUE(Shown("objective_dot"));
    int clipX = -1;
    int clipY = -1;
    ASSERT_TRUE(FlashCharacter("objective_dot", false).GetPosition(clipX, clipY));
    EXPECT_NEAR(clipX, x, 1);
    EXPECT_NEAR(clipY, y, 1);
    run.Frame(true);
    EXPECT_TRUE(Near(run.At(x - 31, y), kFarRing, 12)) << Show(run.At(x - 31, y)) << " at " << x << ", " << y;
    EXPECT_TRUE(Near(run.At(x + 30, y), kFarRing, 12)) << Show(run.At(x + 30, y)) << " at " << x << ", " << y;
}

// The radar's objective marker as the player sees it: on the exit wherever the view turns, its
// distance counting down as he walks towards it, and at the screen's left edge once he has turned
// his back to it on the right.
TEST(DemoEndToEndObjective, TheMarkerFollowsTheExitOnScreenAndCountsTheDistanceDown)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    ASSERT_TRUE(run.StartNewGame(error)) << error;
    run.Frames(10);
    // The yard's soldiers out of the way: this walk is about the marker.
    for (int id : kSoldierIds)
        Kill(id);

    // Past the door's trigger, at the door, the marker is on the exit straight ahead.
    ASSERT_TRUE(run.HoldStickUntil(0, -40, 150, [] { return PlayerAt().X >= 900.0f; }));
    run.Frames(5);
    int x = -1;
    ExpectMarkerOnTheExit(run, x);
    const std::string atDoor = TextOf("txt_distance");
    EXPECT_EQ(atDoor, Feet());

    // Through the door and into the yard: nearer, a smaller distance.
    run.Tap(kInteract[0], kInteract[1], 40);
    ASSERT_TRUE(run.HoldStickUntil(0, -40, 150, [] { return PlayerAt().X >= 1350.0f; }));
    run.Frames(5);
    ExpectMarkerOnTheExit(run, x);
    EXPECT_EQ(TextOf("txt_distance"), Feet());
    EXPECT_LT(std::stoi(TextOf("txt_distance")), std::stoi(atDoor));

    // A turn of 25 degrees to the right puts the exit left of the centre, and the marker with it.
    const CGameObject::vector3df from = PlayerAt();
    const auto rightOfExit = [&]
    {
        const float a = 25.0f * 3.14159265f / 180.0f;
        return CGameObject::vector3df(from.X + 1000.0f * std::cos(a), from.Y - 1000.0f * std::sin(a), 0.0f);
    };
    AimAt(run, rightOfExit, 1.0f, 200);
    run.Frames(5);
    ExpectMarkerOnTheExit(run, x);
    EXPECT_LT(x, 512 - 100);

    // A turn of 120 degrees to the right: the exit is behind on the left, where the edge marker
    // shows its distance.
    AimAt(
        run, [&] { return CGameObject::vector3df(from.X - 500.0f, from.Y - 866.0f, 0.0f); }, 1.0f, 300);
    run.Frames(5);
    EXPECT_TRUE(Shown("objective_left"));
    EXPECT_TRUE(Shown("txt_distance_left"));
    EXPECT_EQ(TextOf("txt_distance_left"), Feet());

    DemoRun::RequestQuit();
    EXPECT_FALSE(run.Frame());
}

const int kSummaryContinue[2] = {910, 565};

/// Where the player sees the marker, as a screen column: the dot's, or the screen's edge where an
/// edge marker shows; -1 when no marker shows at all.
int MarkerColumn()
{
    if (Shown("objective_dot"))
    {
        int x = -1;
        int y = -1;
        return FlashCharacter("objective_dot", false).GetPosition(x, y) ? x : -1;
    }
    if (Shown("objective_left"))
        return 0;
    if (Shown("objective_right"))
        return 1023;
    return -1;
}

/// A drag of `pixels` to the right (left when negative) over the look area, ten pixels a frame.
void DragLook(DemoRun& run, int pixels)
{
    const int kY = 260;
    int x = pixels > 0 ? 650 : 950;
    DemoRun::Press(x, kY);
    run.Frame();
    const int step = pixels > 0 ? 10 : -10;
    for (int moved = 0; std::abs(moved) < std::abs(pixels); moved += step)
    {
        x += step;
        DemoRun::Move(x, kY);
        run.Frame();
    }
    DemoRun::Release(x, kY);
    run.Frames(10);
}

/// Walks as a player who knows nothing of the level but the marker: turns until the marker stands
/// near the screen's middle, then walks a stretch, again, for at most `limit` stretches. Where the
/// marker goes away he takes it that he has arrived and stands still. True when `done` then holds;
/// false, with `error` set, when it does not.
bool FollowTheMarker(DemoRun& run, const std::function<bool()>& done, int limit, std::string& error)
{
    for (int stretch = 0; stretch < limit && !done(); ++stretch)
    {
        const int column = MarkerColumn();
        if (column < 0)
        {
            run.Frames(30);
            if (done())
                return true;
            error = "the marker went at x " + std::to_string(PlayerAt().X) + ", y " +
                    std::to_string(PlayerAt().Y);
            return false;
        }
        // About a fifth of a pixel of drag for each pixel the marker is off the middle.
        const int off = column - 512;
        if (std::abs(off) > 40)
            DragLook(run, std::max(-120, std::min(120, off / 5 / 10 * 10 + (off > 0 ? 10 : -10))));
        run.HoldStickUntil(0, -40, 12, [&] { return done() || MarkerColumn() < 0; });
    }
    if (done())
        return true;
    error = "still on the way at x " + std::to_string(PlayerAt().X) + ", y " + std::to_string(PlayerAt().Y) +
            ", the marker at column " + std::to_string(MarkerColumn());
    return false;
}


// The campaign's second level, where the objective reads "Get out through the far end of the
// yard": once the yard is cleared, a player who follows the marker and nothing else, and stops
// where it goes away (the objective attained), stands in the exit there, and the level ends.
TEST(DemoEndToEndObjective, TheSecondLevelsExitIsReachedByWalkingWhereTheMarkerPoints)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    ASSERT_TRUE(run.StartNewGame(error)) << error;
    run.Frames(10);

    // The first level won on the way: the yard cleared, the exit walked to, the summary continued.
    for (int id : kSoldierIds)
        Kill(id);
    ASSERT_TRUE(run.HoldStickUntil(0, -40, 150, [] { return PlayerAt().X >= 900.0f; }));
    run.Tap(kInteract[0], kInteract[1], 40);
    AimAt(
        run, [] { return kExit; }, 2.0f, 120);
    ASSERT_TRUE(run.HoldStickUntil(0, -40, 300, [&] { return run.TopScreen() == "IgmSummaryScreen"; }));
    run.Frames(250);
    run.Tap(kSummaryContinue[0], kSummaryContinue[1]);
    ASSERT_TRUE(run.TapThroughLoading(600));
    run.Frames(30);
    ASSERT_EQ(CLevel::GetLevel()->GetFileName(), "pu_mission.lvc");

    // To the door, which the hint trigger in front of it names, and through it; the yard cleared.
    ASSERT_TRUE(run.HoldStickUntil(0, -40, 150, [] { return PlayerAt().X >= 900.0f; }));
    run.Tap(kInteract[0], kInteract[1], 40);
    EXPECT_EQ(ObjectiveShown(run), "CLEAR THE YARD.");
    for (int id : kSoldierIds)
        Kill(id);
    run.Frames(1500 / DemoRun::kFrameMs);
    EXPECT_EQ(ObjectiveShown(run), "GET OUT THROUGH THE FAR END OF THE YARD.");
    // From here on only the marker leads, and where it goes away the level ends.
    ASSERT_TRUE(FollowTheMarker(
        run, [&] { return run.TopScreen() == "IgmSummaryScreen"; }, 60, error))
        << error;
    EXPECT_GE(PlayerAt().X, 1750.0f);

    DemoRun::RequestQuit();
    EXPECT_FALSE(run.Frame());
}

} // namespace

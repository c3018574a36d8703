// An ammunition pick-up in the running demo, walked over as a player does: the notice line shows
// the rounds gained with the ammunition's icon on its dark panel, and two seconds later it is gone
// with its icon and text, leaving the view as it was.
#include "game/combat/CWeaponManager.h"
#include "game/level/CLevel.h"
#include "game/objects/CGameObject.h"
#include "game/ui/menus/FlashManager.h"
#include "tests/app/DemoPlay.h"
#include "tools/demorun/DemoRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace demorun;

// The pistol rounds lying in the first room, and the first notice line of the demo HUD: a
// 200 × 36 panel of (30, 30, 30) at alpha 220 at (720, 340), its icon a (200, 160, 60) box at
// (724, 344), its text from (770, 344) in the menus' light ink.
const CGameObject::vector3df kPistolAmmo(500.0f, 200.0f, 0.0f);
const int kIcon[2] = {740, 358};
const Rgb kBrass{200, 160, 60};
const int kText[4] = {770, 344, 910, 372};

// The line's clips: its animation, its text and its 24 icons.
const char* const kIcons[24] = {"berreta_ammo",       "usp_ammo",
                                "deagle_ammo",        "taurus_ammo",
                                "mac10_ammo",         "mp5k_ammo",
                                "mp5sd_ammo",         "steyr_ammo",
                                "remington_ammo",     "benelli_ammo",
                                "m4a1_ammo",          "ak47_ammo",
                                "armsel_ammo",        "beretta_akimbo_ammo",
                                "g36_ammo",           "aksu47_ammo",
                                "deagle_akimbo_ammo", "mp5k_akimbo_ammo",
                                "mp7_ammo",           "usp_akimbo_ammo",
                                "rpg_ammo",           "sniper_ammo",
                                "steyr_akimbo_ammo",  "taurus_akimbo_ammo"};

/// The notice line's area of the last frame read back.
std::vector<Rgb> LineArea(const DemoRun& run)
{
    std::vector<Rgb> pixels;
    for (int y = 340; y < 376; ++y)
        for (int x = 720; x < 920; ++x)
            pixels.push_back(run.At(x, y));
    return pixels;
}

int Reserve()
{
    CWeaponManager* weapons = CLevel::GetLevel()->GetWeaponManager();
    return weapons ? weapons->GetNotLoadedAmmo() : -1;
}

/// How many pixels of the notice's text area are light ink: all three channels above 200.
int LightInk(const DemoRun& run)
{
    int count = 0;
    for (int y = kText[1]; y < kText[3]; ++y)
        for (int x = kText[0]; x < kText[2]; ++x)
        {
            const Rgb c = run.At(x, y);
            count += c.r > 200 && c.g > 200 && c.b > 200 ? 1 : 0;
        }
    return count;
}

TEST(DemoEndToEndPickup, TheNoticeShowsTheRoundsWithTheirIconAndGoesAfterTwoSeconds)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    ASSERT_TRUE(run.StartNewGame(error)) << error;
    run.Frames(10);
    run.Frame(true);
    EXPECT_FALSE(Near(run.At(kIcon[0], kIcon[1]), kBrass, 12));
    const int before = Reserve();

    AimAt(
        run, [] { return kPistolAmmo; }, 2.0f, 200);
    ASSERT_TRUE(run.HoldStickUntil(0, -40, 200, [&] { return Reserve() > before; })) << "not picked up";
    run.Frames(5);
    run.Frame(true);
    EXPECT_TRUE(Near(run.At(kIcon[0], kIcon[1]), kBrass, 12)) << Show(run.At(kIcon[0], kIcon[1]));
    EXPECT_GT(LightInk(run), 20) << "no text on the notice";

    // Two seconds of play later the line is parked: no icon, and nothing of it left at all, since
    // taking every clip of the line off the screen changes no pixel of its area.
    run.Frames(2500 / DemoRun::kFrameMs);
    run.Frame(true);
    EXPECT_FALSE(Near(run.At(kIcon[0], kIcon[1]), kBrass, 12)) << Show(run.At(kIcon[0], kIcon[1]));
    const std::vector<Rgb> parked = LineArea(run);
    FlashManager* manager = FlashManager::GetInstance();
    manager->SetVisible("ammo_anim1", false, false);
    manager->SetVisible("pickedammo_txt1", false, false);
    for (const char* icon : kIcons)
        manager->SetVisible((std::string(icon) + "1").c_str(), false, false);
    run.Frame(true);
    const std::vector<Rgb> without = LineArea(run);
    int differing = 0;
    for (std::size_t i = 0; i < parked.size(); ++i)
        differing += Near(parked[i], without[i], 8) ? 0 : 1;
    EXPECT_EQ(differing, 0);

    DemoRun::RequestQuit();
    EXPECT_FALSE(run.Frame());
}

} // namespace

// The player's health as the HUD shows it in the running demo: a blood screen over the view that
// darkens as health falls below 70 %, a red flash at an edge for a hit that follows another within
// two seconds, the room still in sight at the last point of health, and the view clear again once
// health has regenerated.
#include "app/Application.h"
#include "game/level/CLevel.h"
#include "game/objects/CDamage.h"
#include "game/objects/CGameObject.h"
#include "tools/demorun/DemoRun.h"
#include "tools/movies/HudMovie.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace demorun;

CGameObject* Player()
{
    CLevel* level = CLevel::GetLevel();
    return level ? level->GetPlayer() : nullptr;
}

// The demo HUD's hurt clips: the blood screen is (160, 0, 0), denser along the edges than over the
// middle of the view; the three hurt flashes are (200, 0, 0) at alpha 160 along the left edge, the
// top edge and the right edge.
const Rgb kBlood{160, 0, 0};
const Rgb kFlash{200, 0, 0};
const int kFlashAlpha = 160;
// A point of the view that no HUD control covers (in the blood screen's thin middle), and one point
// on each flash band (in its dense edges).
const int kView[2] = {200, 300};
const int kBands[3][2] = {{30, 300}, {300, 20}, {994, 300}};

Rgb Over(const Rgb& under, const Rgb& colour, int alpha)
{
    auto mix = [&](int a, int b) { return (b * alpha + a * (255 - alpha)) / 255; };
    return Rgb{mix(under.r, colour.r), mix(under.g, colour.g), mix(under.b, colour.b)};
}

/// The blood screen's alpha for a health ratio, as the player's hurt screen sets it: none from 70 %
/// up, then rising linearly to 255 at no health.
int BloodAlpha(float ratio)
{
    return ratio >= 0.7f ? 0 : static_cast<int>((0.7f - ratio) * 364.2857f);
}
/// The alpha that reaches the screen where the artwork's own alpha is `art`.
int Through(int alpha, int art)
{
    return alpha * art / 255;
}

void Hit(float amount)
{
    CDamage damage;
    damage.m_amount = amount;
    Player()->ReceiveDamage(damage);
}

TEST(DemoEndToEndHurt, DamageShowsTheBloodScreenAndAHurtFlashAndRegenerationClearsThem)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    ASSERT_TRUE(run.StartNewGame(error)) << error;
    // Past the three seconds of protection after the spawn, in which hits show nothing.
    run.Frames(3500 / DemoRun::kFrameMs);
    ASSERT_NE(Player(), nullptr);
    const float max = Player()->GetMaxHealth();
    ASSERT_GT(max, 0.0f);
    ASSERT_FLOAT_EQ(Player()->GetHealth(), max);

    run.Frame(true);
    const Rgb clear = run.At(kView[0], kView[1]);
    Rgb bandsClear[3];
    for (int i = 0; i < 3; ++i)
        bandsClear[i] = run.At(kBands[i][0], kBands[i][1]);

    // One hit to well below 70 %: the blood screen covers the view by the health left; a single hit
    // after a quiet spell flashes no edge.
    Hit(max * 0.6f);
    run.Frame(true);
    const float ratio = Player()->GetHealth() / max;
    ASSERT_LT(ratio, 0.6f);
    const int alpha = BloodAlpha(ratio);
    ASSERT_GT(alpha, 40);
    const Rgb bloody = Over(clear, kBlood, Through(alpha, testsupport::kBloodMiddleAlpha));
    EXPECT_TRUE(Near(run.At(kView[0], kView[1]), bloody, 3))
        << Show(run.At(kView[0], kView[1])) << " for " << Show(bloody) << " at alpha " << alpha;
    for (int i = 0; i < 3; ++i)
    {
        const Rgb only = Over(bandsClear[i], kBlood, Through(alpha, testsupport::kBloodEdgeAlpha));
        EXPECT_TRUE(Near(run.At(kBands[i][0], kBands[i][1]), only, 3))
            << "band " << i << ": " << Show(run.At(kBands[i][0], kBands[i][1]));
    }

    // A second hit a frame later: one of the three edges flashes red over the blood screen.
    Hit(1.0f);
    run.Frame();
    run.Frame(true);
    const int alpha2 = BloodAlpha(Player()->GetHealth() / max);
    int flashing = 0;
    for (int i = 0; i < 3; ++i)
    {
        const Rgb flashed = Over(Over(bandsClear[i], kBlood, Through(alpha2, testsupport::kBloodEdgeAlpha)),
                                 kFlash, kFlashAlpha);
        if (Near(run.At(kBands[i][0], kBands[i][1]), flashed, 4))
            ++flashing;
    }
    EXPECT_EQ(flashing, 1);

    // Health regenerates after the quiet delay; the blood screen thins and is gone above 70 %, and
    // the flash has ended long before.
    for (int i = 0; i < 60000 / DemoRun::kFrameMs && Player()->GetHealth() < 0.75f * max; ++i)
        ASSERT_TRUE(run.Frame());
    ASSERT_GE(Player()->GetHealth(), 0.75f * max) << "no regeneration";
    run.Frame(true);
    EXPECT_TRUE(Near(run.At(kView[0], kView[1]), clear, 3)) << Show(run.At(kView[0], kView[1]));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Near(run.At(kBands[i][0], kBands[i][1]), bandsClear[i], 3)) << "band " << i;

    // Down to the last point of health, the blood screen at its strongest: the middle of the view
    // still shows the room, more than half of each pixel its own colour.
    // The difficulty scales the damage down, so the hits go on until under 1 % is left.
    for (int i = 0; i < 30 && Player()->GetHealth() > 0.01f * max; ++i)
        Hit(Player()->GetHealth() - 0.005f * max);
    ASSERT_FALSE(Player()->IsDead());
    run.Frame(true);
    const int last = BloodAlpha(Player()->GetHealth() / max);
    ASSERT_GT(last, 250);
    const Rgb dim = Over(clear, kBlood, Through(last, testsupport::kBloodMiddleAlpha));
    EXPECT_TRUE(Near(run.At(kView[0], kView[1]), dim, 3)) << Show(run.At(kView[0], kView[1]));
    EXPECT_LT(Through(last, testsupport::kBloodMiddleAlpha), 128);
}

} // namespace

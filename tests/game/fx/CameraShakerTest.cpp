/*
 * Checks the camera shaker by the pose it leaves on a real camera node: shakes that walk around a
 * base pose, recoils that kick the pitch and sink back, and the two at once. The fixture makes
 * that node the active camera; the shaker is never handed the node itself. The shaker is one
 * shared instance, so its state outlives a test, and both the set-up and the case loop start a 1
 * ms shake from a known pose and reset it. Time passes only through the milliseconds given to
 * UpdateCamera.
 */
#include "engine/core/matrix4.h"
#include "engine/scene/CCameraSceneNode.h"
#include "game/fx/CCameraShaker.h"
#include "game/objects/GameRandom.h"
#include "tests/game/fx/VeshFixture.h"

#include <cmath>

namespace
{

using namespace vitrel;
using scenetest::vector3df;

// The helpers are public because the edge cases are lambdas that work through a CameraShakerTest
// reference; from the test classes derived from this fixture, protected members could not be
// reached that way.
class CameraShakerTest : public fxtest::VeshFixture
{
public:
    void SetUp() override
    {
        VeshFixture::SetUp();
        // A fixed seed gives the same random targets in each run; StartShaking draws from this
        // global generator.
        g_nRandomSeed = 12345;
        camera = new scene::CCameraSceneNode(-1, vector3df(0, 0, 0), vector3df(0, 0, -1));
        manager->getRootSceneNode()->addChild(camera);
        camera->drop();
        manager->setActiveCamera(camera);
        shaker = CCameraShaker::GetInstance();
        // Leave no shake of an earlier test behind, then take the identity pose as the base.
        setPose(vector3df(0, 0, 0), vector3df(0, 0, 0));
        shaker->StartShaking(1, vector3df(), vector3df(), vector3df(), vector3df());
        shaker->Reset();
    }
    void TearDown() override
    {
        manager->setActiveCamera(nullptr);
        VeshFixture::TearDown();
    }

    // The cases of the edge-case table reach these.
    void setPose(const vector3df& degrees, const vector3df& translation)
    {
        core::CMatrix4<float> m;
        m.setRotationDegrees(degrees);
        m.setTranslation(translation);
        camera->setRelativeTransformation(m);
    }
    /// The camera's Euler angles, each in −180 … <180.
    vector3df angles() const
    {
        // Angles of 180 and more come down by one turn, so 340 reads as −20 and can be compared
        // with the base a test has set.
        vector3df a = camera->getRelativeTransformation().getRotationDegrees();
        for (float* v : {&a.X, &a.Y, &a.Z})
            if (*v >= 180.0f)
                *v -= 360.0f;
        return a;
    }
    void activate(scene::ICameraSceneNode* node) { manager->setActiveCamera(node); }
    vector3df translation() const { return camera->getRelativeTransformation().getTranslation(); }

    static vector3df all(float v) { return vector3df(v, v, v); }

    scene::CCameraSceneNode* camera = nullptr;
    CCameraShaker* shaker = nullptr;
};

void expectNear(const vector3df& actual, const vector3df& expected, float tolerance, const std::string& what)
{
    EXPECT_NEAR(actual.X, expected.X, tolerance) << what;
    EXPECT_NEAR(actual.Y, expected.Y, tolerance) << what;
    EXPECT_NEAR(actual.Z, expected.Z, tolerance) << what;
}

TEST_F(CameraShakerTest, AShakeWalksEachChannelAtItsSpeedWithinItsAmplitudeAndEndsAtTheBasePose)
{
    const vector3df base(10, -20, 30);
    const vector3df baseTranslation(1, 2, 3);
    setPose(base, baseTranslation);
    // 0.01 degrees and 0.02 units per ms: 0.33 and 0.66 per 33 ms frame.
    shaker->StartShaking(2000, all(0.01f), all(1.5f), all(0.02f), all(4.0f));
    EXPECT_TRUE(shaker->IsShaking());
    // Starting does not move the camera.
    expectNear(angles(), base, 1e-3f, "start");

    vector3df previous = angles();
    vector3df previousT = translation();
    bool moved = false;
    // 60 frames of 33 ms are 1980 ms, so the 2000 ms shake is still running throughout the loop.
    for (int frame = 0; frame < 60; ++frame)
    {
        shaker->UpdateCamera(33);
        const vector3df a = angles();
        const vector3df t = translation();
        const float steps[3] = {a.X - previous.X, a.Y - previous.Y, a.Z - previous.Z};
        const float stepsT[3] = {t.X - previousT.X, t.Y - previousT.Y, t.Z - previousT.Z};
        for (int i = 0; i < 3; ++i)
        {
            // Each channel either holds (a new target drawn) or moves by exactly one step.
            const float s = std::abs(steps[i]);
            EXPECT_TRUE(s < 1e-3f || std::abs(s - 0.33f) < 2e-3f) << "frame " << frame << " angle " << i;
            const float st = std::abs(stepsT[i]);
            EXPECT_TRUE(st < 1e-4f || std::abs(st - 0.66f) < 1e-3f) << "frame " << frame << " axis " << i;
            // A camera that never moved would pass the step check above through its hold branch;
            // this flag rules that out.
            moved = moved || s > 1e-3f;
        }
        // The walk turns back once past a target within ±amplitude, so it never leaves by more
        // than one step beyond it.
        expectNear(a, base, 1.5f + 0.34f, "within the amplitude");
        expectNear(t, baseTranslation, 4.0f + 0.67f, "within the translation amplitude");
        previous = a;
        previousT = t;
    }
    EXPECT_TRUE(moved);
    // 2000 ms run out on the 61st frame of 33 ms: the pose goes back to the base.
    shaker->UpdateCamera(33);
    // The checks follow a second update, so an update after the end must leave the base pose alone
    // too.
    shaker->UpdateCamera(33);
    EXPECT_FALSE(shaker->IsShaking());
    expectNear(angles(), base, 1e-3f, "ended");
    expectNear(translation(), baseTranslation, 1e-4f, "ended");
}

// Every case starts from the identity pose with the camera active and no shake running. The seed
// is set only once, in SetUp, so a case's random targets depend on the draws of the cases before
// it, and the expected values must hold for whatever targets come.
TEST_F(CameraShakerTest, EdgeCases)
{
    struct Case
    {
        const char* name;
        void (*run)(CameraShakerTest& t);
    };
    const Case cases[] = {
        {"every channel starts moving up: the first targets are positive",
         [](CameraShakerTest& t)
         {
             t.shaker->StartShaking(1000, all(0.01f), all(1.0f), all(0.0f), all(0.0f));
             // 0.01 degrees per ms for 10 ms gives 0.1 on each axis; a negative first target would
             // give −0.1.
             t.shaker->UpdateCamera(10);
             expectNear(t.angles(), all(0.1f), 1e-3f, "one step up");
         }},
        {"zero speeds leave the pose alone while targets are still drawn",
         [](CameraShakerTest& t)
         {
             t.setPose(vector3df(5, 6, 7), vector3df(1, 1, 1));
             const std::uint32_t seed = g_nRandomSeed;
             t.shaker->StartShaking(1000, all(0.0f), all(0.0f), all(0.0f), all(0.0f));
             // Even with no amplitude the seed has to move on, since later draws continue from the
             // same global.
             EXPECT_NE(g_nRandomSeed, seed);
             for (int i = 0; i < 10; ++i)
                 t.shaker->UpdateCamera(33);
             expectNear(t.angles(), vector3df(5, 6, 7), 1e-3f, "angles");
             expectNear(t.translation(), vector3df(1, 1, 1), 1e-5f, "translation");
         }},
        {"a new shake restores the previous base first and takes its base from there",
         [](CameraShakerTest& t)
         {
             t.setPose(vector3df(0, 0, 20), vector3df(0, 0, 0));
             t.shaker->StartShaking(1000, all(0.01f), all(1.0f), all(0.0f), all(0.0f));
             for (int i = 0; i < 5; ++i)
                 t.shaker->UpdateCamera(33);
             // Started in mid-shake: taking the shaken pose as the new base would make the camera
             // drift a little with each overlapping shake.
             t.shaker->StartShaking(1000, all(0.01f), all(1.0f), all(0.0f), all(0.0f));
             expectNear(t.angles(), vector3df(0, 0, 20), 1e-3f, "restored");
             const float* base = t.shaker->GetBaseRotation();
             expectNear(vector3df(base[0], base[1], base[2]), vector3df(0, 0, 20), 1e-3f, "new base");
         }},
        {"a shake of 2147483647 ms runs until stopped",
         [](CameraShakerTest& t)
         {
             t.shaker->StartShaking(2147483647, all(0.0015f), all(0.7f), all(0.0f), all(0.0f));
             for (int i = 0; i < 1000; ++i)
                 t.shaker->UpdateCamera(1000);
             EXPECT_TRUE(t.shaker->IsShaking());
             // A new shake of 0 ms is the way to stop a running one: the old base is restored and
             // nothing starts.
             t.shaker->StartShaking(0, vector3df(), vector3df(), vector3df(), vector3df());
             EXPECT_FALSE(t.shaker->IsShaking());
             expectNear(t.angles(), all(0.0f), 1e-3f, "stopped");
         }},
        {"the recoil kicks 2.1 degrees, sinks 0.4 per 100 ms and is inactive one frame before it resets",
         [](CameraShakerTest& t)
         {
             t.shaker->StartRecoil();
             EXPECT_NEAR(t.angles().X, 2.1f, 1e-3f);
             // Four updates take the pitch from 2.1 to 0.5 and the fifth to 0.1, less than one
             // more step of 0.4; the sixth puts it back to 0.
             for (int i = 0; i < 4; ++i)
                 t.shaker->UpdateCamera(100);
             EXPECT_TRUE(t.shaker->RecoilIsActive());
             t.shaker->UpdateCamera(100);
             EXPECT_FALSE(t.shaker->RecoilIsActive());
             EXPECT_TRUE(t.shaker->IsRecoilActive());
             EXPECT_NEAR(t.angles().X, 0.1f, 1e-3f);
             t.shaker->UpdateCamera(100);
             EXPECT_FALSE(t.shaker->IsRecoilActive());
             expectNear(t.angles(), all(0.0f), 1e-3f, "reset");
         }},
        {"a shake started during a recoil takes the kicked pose, never advances and ends with it",
         [](CameraShakerTest& t)
         {
             t.shaker->StartRecoil();
             t.shaker->StartShaking(100000, all(0.01f), all(1.0f), all(0.0f), all(0.0f));
             EXPECT_NEAR(t.shaker->GetBaseRotation()[0], 2.1f, 1e-3f);
             for (int i = 0; i < 5; ++i)
                 t.shaker->UpdateCamera(100);
             // Only the recoil moved the pitch; yaw and roll never walked.
             expectNear(t.angles(), vector3df(0.1f, 0, 0), 1e-3f, "recoil only");
             // The sixth update ends the recoil and the shake together. The shake's base wins, so
             // the pose ends at the kicked 2.1 degrees and not at the 0 the recoil began from.
             t.shaker->UpdateCamera(100);
             EXPECT_FALSE(t.shaker->IsShaking());
             expectNear(t.angles(), vector3df(2.1f, 0, 0), 1e-3f, "back to the shake's base");
         }},
        {"without an active camera nothing is read or written",
         [](CameraShakerTest& t)
         {
             t.activate(nullptr);
             // Written straight to the node, so the pose is known although the manager has no
             // active camera; a later write by the shaker would show against the 3 degrees.
             t.setPose(vector3df(3, 0, 0), vector3df(0, 0, 0));
             t.shaker->StartShaking(1000, all(0.01f), all(1.0f), all(0.0f), all(0.0f));
             t.shaker->UpdateCamera(33);
             t.shaker->StartRecoil();
             t.shaker->UpdateCamera(33);
             t.shaker->Reset();
             expectNear(t.angles(), vector3df(3, 0, 0), 1e-3f, "untouched");
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        setPose(vector3df(0, 0, 0), vector3df(0, 0, 0));
        manager->setActiveCamera(camera);
        shaker->StartShaking(1, vector3df(), vector3df(), vector3df(), vector3df());
        shaker->Reset();
        c.run(*this);
        // Comes before Reset, which changes no pose while there is no active camera, as after the
        // last case.
        manager->setActiveCamera(camera);
        shaker->Reset();
    }
}

} // namespace

/*
 * Checks the trail a finger leaves on the screen, from pushed points to drawn images. A push goes
 * into a trail of ten points, CollectDots walks between neighbouring points and yields dots that
 * grow towards the newest one, and Draw turns each dot into a rectangle showing the dot image. The
 * first tests need no device and compare the trail and dots as plain numbers. The later ones build
 * a null device over a scratch folder, to follow the image's loading and release and to record the
 * rectangles that reach the driver.
 */
#include "game/level/FingerSlideTrace.h"

#include "engine/core/IDevice.h"
#include "engine/core/SDeviceHooks.h"
#include "engine/io/IFileSystem.h"
#include "engine/video/CNullDriver.h"
#include "engine/video/CTextureManager.h"
#include "engine/video/ITexture.h"
#include "tests/engine/video/ImageFileUtil.h"
#include "tools/pvr/PvrWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unistd.h>

namespace
{

using vitrel::core::position2d;
using Dot = FingerSlideTrace::SDot;

// Found by the tests' own a == b expressions, as it lies in the same unnamed namespace. EXPECT_EQ
// would compare inside gtest's templates, where argument-dependent lookup searches the global
// namespace of SDot and not this one.
bool operator==(const Dot& a, const Dot& b)
{
    return a.x == b.x && a.y == b.y && a.radius == b.radius;
}

TEST(FingerSlideTraceTest, TheFirstPointFillsTheTrailAndDrawsOnlyThere)
{
    FingerSlideTrace trace;
    trace.PushFingerPosition(position2d<int>(40, 50));
    ASSERT_EQ(trace.getTrail().size(), 10u);

    std::vector<Dot> dots;
    trace.CollectDots(dots);
    // Ten points make nine pairs. With both ends equal, a pair shrinks to one dot, and its radius
    // is 3 plus the pair's index: 3 for the oldest, 11 for the newest.
    ASSERT_EQ(dots.size(), 9u);
    for (std::size_t i = 0; i < dots.size(); ++i)
        EXPECT_TRUE(dots[i] == (Dot{40, 50, static_cast<int>(3 + i)})) << i;
}

TEST(FingerSlideTraceTest, DotWalksBetweenConsecutivePoints)
{
    FingerSlideTrace trace;
    trace.PushFingerPosition(position2d<int>(0, 0));
    // Now the oldest pair is (0,0)-(0,0); push so that the last pairs are the walks under test.
    const position2d<int> path[] = {{4, 2}, {1, 2}, {1, 5}, {3, 3}};
    // Four pushes move four of the ten copies of (0,0) out. Six copies remain in front of the
    // path, which gives five still pairs and then the four walks.
    for (const position2d<int>& point : path)
        trace.PushFingerPosition(point);

    std::vector<Dot> dots;
    trace.CollectDots(dots);
    // Five identical pairs at the start draw one dot each (radii 3 to 7).
    ASSERT_EQ(dots.size(), 5u + 5u + 4u + 4u + 3u);
    // Skipping the still pairs leaves the walks, the first of which is pair 5 and so has radius 3
    // + 5 = 8.
    const std::vector<Dot> walks(dots.begin() + 5, dots.end());
    // Both ends belong to a walk, so a shared point appears twice with different radii: (4,2)
    // closes the first walk at 8 and turns up again in the second at 9. Within a walk the order
    // follows the rising coordinate, not the finger's direction.
    const std::vector<Dot> expected = {
        // (0,0) to (4,2), along x: the cross coordinate steps at the middle of the error.
        {0, 0, 8},
        {1, 0, 8},
        {2, 1, 8},
        {3, 1, 8},
        {4, 2, 8},
        // (4,2) to (1,2): from the smaller end.
        {1, 2, 9},
        {2, 2, 9},
        {3, 2, 9},
        {4, 2, 9},
        // (1,2) to (1,5), along y.
        {1, 2, 10},
        {1, 3, 10},
        {1, 4, 10},
        {1, 5, 10},
        // (1,5) to (3,3), a diagonal walked from x = 1.
        {1, 5, 11},
        {2, 4, 11},
        {3, 3, 11}};
    // Fatal, because the loop indexes both lists by the expected size.
    ASSERT_EQ(walks.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(walks[i] == expected[i])
            << i << ": " << walks[i].x << "," << walks[i].y << " r" << walks[i].radius;
}

TEST(FingerSlideTraceTest, FadingDropsOnePointPerUpdateAndIgnoresNewPoints)
{
    FingerSlideTrace trace;
    trace.PushFingerPosition(position2d<int>(1, 1));
    trace.PushFingerPosition(position2d<int>(2, 2));
    EXPECT_EQ(trace.getTrail().back(), position2d<int>(2, 2));
    EXPECT_EQ(trace.getTrail().size(), 10u);

    // Outside fading, time alone does not shorten the trail.
    trace.Update(33);
    EXPECT_EQ(trace.getTrail().size(), 10u);

    trace.SetFadingOut(true);
    trace.PushFingerPosition(position2d<int>(3, 3));
    EXPECT_EQ(trace.getTrail().back(), position2d<int>(2, 2));
    // Twelve updates for ten points: the last two find the trail already empty and must leave it
    // so.
    for (int i = 0; i < 12; ++i)
        trace.Update(33);
    EXPECT_TRUE(trace.getTrail().empty());

    // Reset ends the fading, so points are accepted again, and the next push fills the whole trail
    // as the first one did.
    trace.Reset();
    EXPECT_FALSE(trace.isFadingOut());
    trace.PushFingerPosition(position2d<int>(3, 3));
    EXPECT_EQ(trace.getTrail().size(), 10u);
}

TEST(FingerSlideTraceTest, DotRectangleScalesWithTheDevice)
{
    EXPECT_EQ(FingerSlideTrace::DotRect(Dot{100, 50, 3}, 1.f), vitrel::core::rect<int>(97, 47, 103, 53));
    // The rectangle is the centre plus and minus the radius, scaled and then cut to whole pixels:
    // 97 × 1.5 = 145.5 gives 145, and 53 × 1.5 = 79.5 gives 79.
    EXPECT_EQ(FingerSlideTrace::DotRect(Dot{100, 50, 3}, 1.5f), vitrel::core::rect<int>(145, 70, 154, 79));
}

/// A null device whose file system reads a scratch folder.
class FingerSlideTraceDevice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        // changeWorkingDirectoryTo below moves the whole process, so the old place is remembered
        // for TearDown to return to.
        previousDirectory = cwd;
        // The hooks are global to the process. This copy is taken before the video hooks are
        // installed, and TearDown puts it back, which also undoes the driver hook one test
        // replaces.
        saved = vitrel::getDeviceHooks();
        vitrel::video::installDeviceHooks();
        device = vitrel::createDevice(vitrel::video::EDT_NULL, {1024, 600});
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(device->getFileSystem()->changeWorkingDirectoryTo(dir.Path.c_str()));
    }
    void TearDown() override
    {
        // The pointer is null when SetUp stopped before the device was made.
        if (device)
            device->drop();
        vitrel::getDeviceHooks() = saved;
        // The scratch folder goes with the fixture: later tests must not be left inside it.
        if (!previousDirectory.empty())
        {
            EXPECT_EQ(chdir(previousDirectory.c_str()), 0);
        }
    }

    std::string previousDirectory;
    vitrel::test::CScratchDir dir;
    vitrel::SDeviceHooks saved;
    vitrel::IDevice* device = nullptr;
};

TEST_F(FingerSlideTraceDevice, TakesTheDotImageFromTheTextureManager)
{
    // The game's file system reads texture names as their PowerVR files.
    vitrel::test::SPvrWriter pvr;
    pvr.fillChain();
    // The file has to exist before the trace is built, because the constructor is what asks for
    // the texture.
    vitrel::test::writeBytes(dir.file("spot.pvr"), pvr.write());
    vitrel::video::CTextureManager* textures = device->getVideoDriver()->getTextureManager();
    {
        // The inner scope ends the trace's life before the last check, which counts references
        // without it.
        FingerSlideTrace trace(device->getVideoDriver());
        ASSERT_TRUE(trace.getTexture());
        EXPECT_EQ(trace.getTexture(), textures->getTexture("spot.tga")) << "one registered texture";
        EXPECT_EQ(trace.getTexture()->getReferenceCount(), 2) << "the registry and the trace";
    }
    // Had the trace kept its reference, the count would be 3 here: registry, trace and this
    // temporary lookup.
    EXPECT_EQ(textures->getTexture("spot.tga")->getReferenceCount(), 2)
        << "the registry and this lookup: the trace let go";
}

TEST_F(FingerSlideTraceDevice, WithoutTheImageFileTheTraceHasNoTexture)
{
    FingerSlideTrace trace(device->getVideoDriver());
    EXPECT_FALSE(trace.getTexture());
    FingerSlideTrace withoutDriver(nullptr);
    EXPECT_FALSE(withoutDriver.getTexture());
}

/// A null driver that records the 2D rectangles drawn through it.
class RectangleDriver : public vitrel::video::CNullDriver
{
public:
    explicit RectangleDriver(vitrel::IDevice* device) : CNullDriver(device) {}
    // Draws nothing and just notes the two rectangles. A clip rectangle is refused; colours may be
    // absent, but if given, the four corners must be opaque white so that the image is not tinted.
    void draw2DRectangle(const vitrel::core::rect<int>& destination, const vitrel::core::rect<int>& source,
                         const vitrel::video::SColor* colours, const vitrel::core::rect<int>* clip) override
    {
        destinations.push_back(destination);
        sources.push_back(source);
        EXPECT_EQ(clip, nullptr);
        if (colours)
        {
            for (int corner = 0; corner < 4; ++corner)
            {
                EXPECT_EQ(colours[corner].color, vitrel::video::SColor(255, 255, 255, 255).color);
            }
        }
    }

    std::vector<vitrel::core::rect<int>> destinations;
    std::vector<vitrel::core::rect<int>> sources;
};

TEST_F(FingerSlideTraceDevice, DrawsOneDotImagePerDotThroughThe2DDriver)
{
    // A device over the recording driver, with the 2D driver the device makes for it.
    vitrel::getDeviceHooks().createNullDriver = [](vitrel::IDevice* device) -> vitrel::video::IVideoDriver*
    {
        auto* driver = new RectangleDriver(device);
        driver->grab();
        return driver;
    };
    // Created after the hook was replaced, so this second device gets the recording driver, while
    // the fixture's own device keeps the one it already has.
    vitrel::IDevice* recording = vitrel::createDevice(vitrel::video::EDT_NULL, {1024, 600});
    ASSERT_NE(recording, nullptr);
    ASSERT_TRUE(recording->getFileSystem()->changeWorkingDirectoryTo(dir.Path.c_str()));
    vitrel::test::SPvrWriter pvr;
    pvr.Width = pvr.Height = 32;
    pvr.fillChain();
    vitrel::test::writeBytes(dir.file("spot.pvr"), pvr.write());
    // The cast holds because the hook above made this device's driver.
    auto* driver = static_cast<RectangleDriver*>(recording->getVideoDriver());
    {
        // The trace must be gone before the device is dropped, since it refers to that device's
        // driver and texture.
        FingerSlideTrace trace(driver);
        ASSERT_TRUE(trace.getTexture());
        trace.Draw();
        EXPECT_TRUE(driver->destinations.empty()) << "an empty trail draws nothing";

        // Two points: nine pairs at (10, 20), the last from (10, 20) to (12, 21).
        trace.PushFingerPosition(position2d<int>(10, 20));
        trace.PushFingerPosition(position2d<int>(12, 21));
        trace.Draw();
        // Radii 3 to 10 at (10, 20); then radius 11 at (10, 20), (11, 20) or (11, 21), (12, 21).
        ASSERT_EQ(driver->destinations.size(), 8u + 3u);
        // Dots arrive oldest first, so the one with radius r sits at index r − 3.
        for (int radius = 3; radius <= 10; ++radius)
            EXPECT_EQ(driver->destinations[radius - 3],
                      vitrel::core::rect<int>(10 - radius, 20 - radius, 10 + radius, 20 + radius));
        // Radius 11 around (10, 20) gives −1, 9, 21, 31: a rectangle reaching past the screen's
        // edge is passed on uncut. Index 10 is the same size around (12, 21).
        EXPECT_EQ(driver->destinations[8], vitrel::core::rect<int>(-1, 9, 21, 31));
        EXPECT_EQ(driver->destinations[10], vitrel::core::rect<int>(1, 10, 23, 32));
        for (const vitrel::core::rect<int>& source : driver->sources)
            EXPECT_EQ(source, vitrel::core::rect<int>(0, 0, 32, 32)) << "the whole dot image";
    }
    recording->drop();
}

} // namespace

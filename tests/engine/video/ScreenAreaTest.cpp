/*
 * Checks how a driver relates screen coordinates to the framebuffer behind them: resizing, quarter
 * turns, a screen area smaller than the framebuffer, pushed render targets, clipping of rectangles
 * and copies into a texture. Most tests take the 1024 × 600 driver from makeDriver(), turn it or
 * give it an area, and compare with numbers worked by hand. CTarget writes its binds into a list
 * kept by the test, and CCapturingDriver stands in for the last step of a framebuffer copy, so the
 * request can be seen as it looks after checking and clipping.
 */
#include "DriverTestUtil.h"
#include "TextureTestDriver.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace vitrel;
using namespace vitrel::video;
using core::rect;
using test::CRecordingNullDriver;

/// A null driver whose screen framebuffer is 1024 × 600.
boost::intrusive_ptr<CRecordingNullDriver> makeDriver()
{
    // The resize has to come before any turn or screen area, since the sizes expected in the tests
    // all derive from 1024 × 600.
    boost::intrusive_ptr<CRecordingNullDriver> driver(new CRecordingNullDriver());
    driver->onResize({1024, 600});
    return driver;
}

// A render target that draws nothing and only logs. It does not own the log, so the list must
// exist whenever bind() or unbind() runs.
class CTarget : public IRenderTarget
{
public:
    explicit CTarget(IVideoDriver* driver, std::vector<std::string>* log, const char* name)
        : IRenderTarget(driver, {64, 64}), m_log(log), m_name(name)
    {
    }
    bool bind() override
    {
        // The driver's flag is read at the very moment of the bind, so " pushing" in the log
        // proves that it was set during the call and not just before or after.
        m_log->push_back(
            std::string("bind ") + m_name +
            ((Driver->getInternalFlags() & IVideoDriver::EIF_PUSHING_RENDER_TARGET) ? " pushing" : ""));
        // The result of the bind matters to the caller: the test expects pushRenderTarget() to
        // report success.
        return true;
    }
    void unbind() override { m_log->push_back(std::string("unbind ") + m_name); }

private:
    std::vector<std::string>* m_log;
    const char* m_name;
};

TEST(ScreenArea, ResizeMakesTheWholeFramebufferTheScreen)
{
    auto driver = makeDriver();
    const IVideoDriver::IFramebuffer* screen = driver->getScreenFramebuffer();
    EXPECT_EQ(screen->getSize(), (core::dimension2d<int>(1024, 600)));
    EXPECT_EQ(screen->getViewport(), (rect<int>(0, 0, 1024, 600)));
    // Orientation 0 without a screen area changes nothing.
    int x = 17, y = -3;
    driver->screen2DevicePos(x, y);
    EXPECT_EQ(x, 17);
    EXPECT_EQ(y, -3);
}

TEST(ScreenArea, TurnsMapPointsAsWorkedByHandAndBackForEveryOrientationAndArea)
{
    struct Case
    {
        E_ORIENTATION orientation;
        // Where (10, 20) lands on the 1024 × 600 device. A quarter turn gives (y, 600 - x) = (20,
        // 590), a half turn (1024 - x, 600 - y) = (1014, 580) and three quarters (1024 - y, x) =
        // (1004, 10). The full size is used, not the size less one, because points are edges
        // between pixels; that lets rectangle corners map exactly.
        int deviceX, deviceY;
    };
    // Screen point (10, 20) without a screen area; the framebuffer is 600 × 1024 while turned.
    const Case cases[] = {{EOO_0, 10, 20}, {EOO_90, 20, 590}, {EOO_180, 1014, 580}, {EOO_270, 1004, 10}};
    for (const Case& c : cases)
    {
        for (bool withArea : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << " area " << withArea);
            // A new driver for each combination keeps an earlier turn or area from leaking into
            // the next one.
            auto driver = makeDriver();
            driver->setOrientation(c.orientation);
            if (!withArea)
            {
                int x = 10, y = 20;
                driver->screen2DevicePos(x, y);
                EXPECT_EQ(x, c.deviceX);
                EXPECT_EQ(y, c.deviceY);
            }
            else
            {
                // This area fits into the framebuffer both upright and turned, so no orientation
                // clamps it. With an area only the way there and back is checked, not the device
                // position itself.
                driver->setFramebufferScreen(rect<int>(30, 40, 330, 540));
            }
            // Negative points and points far outside the area are included because the mapping
            // must not clamp; a clamped point would not come back.
            for (int px : {-7, 0, 13, 299, 511})
                for (int py : {-2, 0, 41, 499, 777})
                {
                    int x = px, y = py;
                    driver->screen2DevicePos(x, y);
                    driver->device2ScreenPos(x, y);
                    EXPECT_EQ(x, px);
                    EXPECT_EQ(y, py);
                    // Quarters and halves are exact in binary, so the float versions can be
                    // compared without a tolerance. A detour through int would lose the fraction
                    // and fail here.
                    float fx = px + 0.25f, fy = py + 0.5f;
                    driver->screen2DevicePos(fx, fy);
                    driver->device2ScreenPos(fx, fy);
                    EXPECT_EQ(fx, px + 0.25f);
                    EXPECT_EQ(fy, py + 0.5f);
                }
            rect<int> area(10, 20, 30, 50);
            driver->screen2Device(area);
            // A turn can swap the edges of a rectangle, so the corners have to be sorted again
            // after mapping; otherwise the rectangle would count as empty or inverted.
            EXPECT_LE(area.UpperLeftCorner.X, area.LowerRightCorner.X);
            EXPECT_LE(area.UpperLeftCorner.Y, area.LowerRightCorner.Y);
            driver->device2Screen(area);
            EXPECT_EQ(area, (rect<int>(10, 20, 30, 50)));
        }
    }
}

TEST(ScreenArea, RectangleCornersComeBackInOrder)
{
    auto driver = makeDriver();
    driver->setOrientation(EOO_90);
    rect<int> area(10, 20, 30, 50);
    driver->screen2Device(area);
    // (10, 20) -> (20, 590) and (30, 50) -> (50, 570); the y values trade places.
    EXPECT_EQ(area, (rect<int>(20, 570, 50, 590)));
}

TEST(ScreenArea, OnlyAParityChangeSwapsTheFramebuffer)
{
    auto driver = makeDriver();
    driver->setOrientation(EOO_90);
    EXPECT_EQ(driver->getScreenFramebuffer()->getSize(), (core::dimension2d<int>(600, 1024)));
    EXPECT_EQ(driver->getScreenFramebuffer()->getViewport(), (rect<int>(0, 0, 600, 1024)));
    // From 90 to 270 degrees both turns are odd, so width and height stay 600 × 1024. Swapping on
    // every change would wrongly bring back 1024 × 600.
    driver->setOrientation(EOO_270);
    EXPECT_EQ(driver->getScreenFramebuffer()->getSize(), (core::dimension2d<int>(600, 1024)));
    // From an odd turn to an even one the two sizes trade places again.
    driver->setOrientation(EOO_180);
    EXPECT_EQ(driver->getScreenFramebuffer()->getSize(), (core::dimension2d<int>(1024, 600)));
}

TEST(ScreenArea, ScreenAreaFollowsATurn)
{
    auto driver = makeDriver();
    driver->setFramebufferScreen(rect<int>(100, 50, 900, 550));
    // Fetched once and read again after the turn and the second area, so the test also relies on
    // the driver updating this object in place instead of replacing it.
    const IVideoDriver::IFramebuffer* screen = driver->getScreenFramebuffer();
    EXPECT_EQ(screen->getSize(), (core::dimension2d<int>(800, 500)));
    EXPECT_EQ(screen->OffsetX, 100);
    EXPECT_EQ(screen->OffsetY, 50);
    // The extra sizes are what the area leaves of the framebuffer: 1024 - 800 = 224 and 600 - 500
    // = 100.
    EXPECT_EQ(screen->ExtraWidth, 224);
    EXPECT_EQ(screen->ExtraHeight, 100);
    // The viewport is relative to the screen area and so starts at 0, 0 instead of at the offset.
    EXPECT_EQ(screen->getViewport(), (rect<int>(0, 0, 800, 500)));
    EXPECT_TRUE(driver->getInternalFlags() & IVideoDriver::EIF_SCREEN_AREA_SET);
    int x = 0, y = 0;
    driver->screen2DevicePos(x, y);
    // The origin of the screen is the corner of the area, so the offset is added to the mapped
    // point.
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);

    // Device area (100, 50)-(900, 550) seen turned a quarter: (50, 100)-(550, 900).
    driver->setOrientation(EOO_90);
    // The area stays at the same place on the device. Going back from device to screen is x = 600
    // - Y, y = X, so the Y edges 550 and 50 become x 50 and 550, while the X edges 100 and 900
    // become y.
    EXPECT_EQ(screen->getSize(), (core::dimension2d<int>(500, 800)));
    EXPECT_EQ(screen->OffsetX, 50);
    EXPECT_EQ(screen->OffsetY, 100);
    EXPECT_EQ(screen->ExtraWidth, 100);
    EXPECT_EQ(screen->ExtraHeight, 224);
    EXPECT_EQ(screen->getViewport(), (rect<int>(0, 0, 500, 800)));

    // An area beyond the framebuffer is clamped into it.
    driver->setFramebufferScreen(rect<int>(-20, 900, 700, 2000));
    // Each edge is clamped by itself against the turned 600 × 1024 framebuffer: -20 becomes 0, 700
    // becomes 600 and 2000 becomes 1024, which leaves a height of 1024 - 900 = 124.
    EXPECT_EQ(screen->OffsetX, 0);
    EXPECT_EQ(screen->OffsetY, 900);
    EXPECT_EQ(screen->getSize(), (core::dimension2d<int>(600, 124)));
}

TEST(ScreenArea, ProjectionIsTurnedOnlyOnTheScreen)
{
    struct Case
    {
        E_ORIENTATION orientation;
        // The elements that produce x and y of a transformed point. At 90 degrees the new x is the
        // negated old y and the new y is the old x, so m0 takes -2 from m1 and m1 takes 1 from m0;
        // 180 degrees negates both, and 270 degrees is the reverse of 90.
        float m0, m1, m4, m5, m12, m13;
    };
    // Elements 1..16 in storage order.
    const Case cases[] = {{EOO_0, 1, 2, 5, 6, 13, 14},
                          {EOO_90, -2, 1, -6, 5, -14, 13},
                          {EOO_180, -1, -2, -5, -6, -13, -14},
                          {EOO_270, 2, -1, 6, -5, 14, -13}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.orientation);
        auto driver = makeDriver();
        driver->setOrientation(c.orientation);
        core::CMatrix4<float> m;
        // Sixteen different values make it visible which element each result came from.
        for (unsigned i = 0; i < 16; ++i)
            m[i] = static_cast<float>(i + 1);
        // Set by hand after the element writes above cleared it. At orientation 0 it works as a
        // tripwire: any write to the matrix would clear it again.
        m.IdentityFlag = c.orientation == EOO_0;
        driver->fixUpProjectionMatrixOrientation(m);
        // Read through a constant view: writable element access would clear the flag.
        const core::CMatrix4<float>& r = m;
        EXPECT_EQ(r[0], c.m0);
        EXPECT_EQ(r[1], c.m1);
        EXPECT_EQ(r[4], c.m4);
        EXPECT_EQ(r[5], c.m5);
        EXPECT_EQ(r[12], c.m12);
        EXPECT_EQ(r[13], c.m13);
        // One element outside x and y, to show that depth is left alone.
        EXPECT_EQ(r[2], 3.0f);
        EXPECT_EQ(m.IdentityFlag, c.orientation == EOO_0);

        std::vector<std::string> log;
        // From here on a texture-like target is current instead of the screen, and the turn
        // applies to the screen only.
        driver->pushRenderTarget(new CTarget(driver.get(), &log, "t"));
        core::CMatrix4<float> untouched;
        driver->fixUpProjectionMatrixOrientation(untouched);
        // A new matrix is an identity with its flag set; the flag still being set shows that
        // nothing was written, even for the turned orientations.
        EXPECT_TRUE(untouched.IdentityFlag);
    }
}

TEST(ScreenArea, PushAndPopBindInOrderAndKeepTheScreen)
{
    auto driver = makeDriver();
    std::vector<std::string> log;
    IRenderTarget* screen = driver->getCurrentRenderTarget();
    // The screen target is the bottom of the stack: popping returns it but does not take it off,
    // so the count stays at 1.
    EXPECT_EQ(driver->popRenderTarget().get(), screen);
    EXPECT_EQ(driver->getRenderTargetCount(), 1u);

    // This pointer keeps the target alive after the pop, so it can be compared with what
    // popRenderTarget() returns.
    boost::intrusive_ptr<IRenderTarget> target(new CTarget(driver.get(), &log, "t"));
    EXPECT_TRUE(driver->pushRenderTarget(target));
    EXPECT_EQ(driver->getCurrentRenderTarget(), target.get());
    // The flag covers the bind alone and is down again once the push returns.
    EXPECT_EQ(driver->getInternalFlags() & IVideoDriver::EIF_PUSHING_RENDER_TARGET, 0u);
    EXPECT_EQ(driver->popRenderTarget(), target);
    // One bind for the push and one unbind for the pop, in that order. The screen is no CTarget
    // and leaves no entry.
    EXPECT_EQ(log, (std::vector<std::string>{"bind t pushing", "unbind t"}));
    EXPECT_EQ(driver->getCurrentRenderTarget(), screen);
}

TEST(ScreenArea, ClipCutsTextureCoordinatesAndColours)
{
    struct Case
    {
        const char* name;
        rect<int> destination, clip;
        // False means nothing is left to draw; the rectangles and colours are then expected
        // unchanged.
        bool result;
        rect<int> clippedDestination;
        rect<float> clippedTexture;
        // The corners run upper left, lower left, lower right, upper right. In the last case
        // cutting the left quarter moves corner 0 towards corner 3 and corner 1 towards corner 2;
        // cutting the top then moves 0 towards 1 and 3 towards 2. Corner 0 thus goes from 0, 0
        // over 50, 0 to 50, 100 in its first two components.
        SColor colours[4];
        SColor clippedColours[4];
    };
    const SColor black(0, 0, 0, 0);
    const Case cases[] = {
        {"inside",
         {10, 10, 20, 20},
         {0, 0, 100, 100},
         true,
         {10, 10, 20, 20},
         {0, 0, 1, 1},
         {black, black, black, black},
         {black, black, black, black}},
        {"outside",
         {10, 10, 20, 20},
         {30, 30, 40, 40},
         false,
         {10, 10, 20, 20},
         {0, 0, 1, 1},
         {black, black, black, black},
         {black, black, black, black}},
        // Right half cut off: t = 0.5, the right colours move half way to the left ones.
        {"right",
         {0, 0, 100, 10},
         {0, 0, 50, 10},
         true,
         {0, 0, 50, 10},
         {0, 0, 0.5f, 1},
         {black, black, SColor(100, 100, 100, 100), SColor(200, 100, 0, 255)},
         {black, black, SColor(50, 50, 50, 50), SColor(100, 50, 0, 127)}},
        // A quarter off the left, then half off the top.
        {"left and top",
         {0, 0, 100, 100},
         {25, 50, 200, 200},
         true,
         {25, 50, 100, 100},
         {0.25f, 0.5f, 1, 1},
         {black, SColor(0, 200, 0, 0), SColor(200, 200, 0, 0), SColor(200, 0, 0, 0)},
         {SColor(50, 100, 0, 0), SColor(50, 200, 0, 0), SColor(200, 200, 0, 0), SColor(200, 100, 0, 0)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Working copies, because clip() changes its arguments in place and the case table is
        // constant.
        rect<int> destination = c.destination;
        rect<float> texture(0, 0, 1, 1);
        SColor colours[4] = {c.colours[0], c.colours[1], c.colours[2], c.colours[3]};
        EXPECT_EQ(IVideoDriver::clip(destination, texture, c.clip, colours), c.result);
        EXPECT_EQ(destination, c.clippedDestination);
        EXPECT_EQ(texture, c.clippedTexture);
        // The packed values are compared, so rounding counts: half of 255 is expected as 127, cut
        // off and not rounded up.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(colours[i].color, c.clippedColours[i].color) << "corner " << i;
        // Without colours the rectangles are clipped alike.
        rect<int> plain = c.destination;
        rect<float> plainTexture(0, 0, 1, 1);
        EXPECT_EQ(IVideoDriver::clip(plain, plainTexture, c.clip, nullptr), c.result);
        EXPECT_EQ(plain, c.clippedDestination);
    }
}

/// A driver whose copy into a texture records what it was asked and succeeds.
class CCapturingDriver : public test::CTextureTestDriver
{
public:
    // Takes the place of the actual copy. captureFramebuffer() calls it only after its own checks
    // and clipping, so the arguments recorded here are the final ones.
    bool captureFramebufferImpl(const boost::intrusive_ptr<ITexture>& texture,
                                const core::position2d<int>& destination, const rect<int>& source,
                                std::uint8_t mipLevel, E_TEXTURE_CUBE_MAP_FACE face, bool flag) override
    {
        ++copies;
        lastTexture = texture.get();
        lastDestination = destination;
        lastSource = source;
        lastLevel = mipLevel;
        lastFace = face;
        lastFlag = flag;
        return true;
    }
    int copies = 0;
    // Kept only for comparing addresses; it holds no reference to the texture.
    const ITexture* lastTexture = nullptr;
    core::position2d<int> lastDestination;
    rect<int> lastSource;
    std::uint8_t lastLevel = 0;
    E_TEXTURE_CUBE_MAP_FACE lastFace = ETCMF_POSITIVE_X;
    bool lastFlag = false;
};

TEST(ScreenArea, CaptureFramebufferChecksTheRequestAndClipsTheSourceBeforeTheCopy)
{
    boost::intrusive_ptr<CCapturingDriver> driver(new CCapturingDriver());
    // Sets the 1024 × 600 viewport that the source rectangles are cut to.
    driver->onResize({1024, 600});
    STextureDesc flat;
    flat.Width = 64;
    flat.Height = 32;
    flat.HasMipmaps = true; // 7 levels: 64 x 32 down to 1 x 1
    boost::intrusive_ptr<ITexture> texture = driver->createTexture("capture", flat);
    ASSERT_TRUE(texture);
    // Seven levels make 6 the last valid level and 7 the first refused one in the cases below.
    ASSERT_EQ(texture->getLevelCount(), 7);
    STextureDesc cubeDesc;
    cubeDesc.Type = ETT_CUBE_MAP;
    cubeDesc.Width = cubeDesc.Height = 16;
    boost::intrusive_ptr<ITexture> cube = driver->createTexture("cube", cubeDesc);
    ASSERT_TRUE(cube);
    STextureDesc single;
    single.Width = single.Height = 16;
    single.HasMipmaps = true;
    boost::intrusive_ptr<ITexture> level0Only = driver->createTexture("level0", single);
    ASSERT_TRUE(level0Only);
    // The description asks for mipmaps, yet after this call the texture counts as having level 0
    // only. It separates two reasons for refusing a level: past the end of the chain, and not
    // available in this texture.
    level0Only->setData(nullptr, true, true);
    ASSERT_TRUE(level0Only->isLevel0Only());

    struct Case
    {
        const char* name;
        // A plain pointer so that a case can pass null; the textures are kept alive by the owning
        // pointers above.
        ITexture* texture;
        core::position2d<int> destination;
        rect<int> source;
        std::uint8_t level;
        E_TEXTURE_CUBE_MAP_FACE face;
        bool result;
        core::position2d<int> copiedDestination;
        // What should reach the copy step. A negative destination moves to 0 and the source edge
        // moves along with it: x -10 turns a source starting at 100 into one starting at 110. With
        // -64 the left edge of a 64 pixel wide source reaches its right edge, so nothing remains
        // and the request fails. For refused cases these two fields are not looked at.
        rect<int> copiedSource;
    };
    const Case cases[] = {
        {"plain copy",
         texture.get(),
         {3, 4},
         {10, 20, 74, 52},
         0,
         ETCMF_POSITIVE_X,
         true,
         {3, 4},
         {10, 20, 74, 52}},
        {"null texture", nullptr, {0, 0}, {0, 0, 8, 8}, 0, ETCMF_POSITIVE_X, false, {}, {}},
        {"last level", texture.get(), {0, 0}, {0, 0, 8, 8}, 6, ETCMF_POSITIVE_X, true, {0, 0}, {0, 0, 8, 8}},
        {"level past the chain", texture.get(), {0, 0}, {0, 0, 8, 8}, 7, ETCMF_POSITIVE_X, false, {}, {}},
        {"level 1 of a level-0-only texture",
         level0Only.get(),
         {0, 0},
         {0, 0, 8, 8},
         1,
         ETCMF_POSITIVE_X,
         false,
         {},
         {}},
        {"level 0 of a level-0-only texture",
         level0Only.get(),
         {0, 0},
         {0, 0, 8, 8},
         0,
         ETCMF_POSITIVE_X,
         true,
         {0, 0},
         {0, 0, 8, 8}},
        {"second face of a flat texture",
         texture.get(),
         {0, 0},
         {0, 0, 8, 8},
         0,
         ETCMF_NEGATIVE_X,
         false,
         {},
         {}},
        {"last face of a cube map",
         cube.get(),
         {0, 0},
         {0, 0, 8, 8},
         0,
         ETCMF_NEGATIVE_Z,
         true,
         {0, 0},
         {0, 0, 8, 8}},
        {"destination x at the width",
         texture.get(),
         {64, 0},
         {0, 0, 8, 8},
         0,
         ETCMF_POSITIVE_X,
         false,
         {},
         {}},
        {"destination y at the height",
         texture.get(),
         {0, 32},
         {0, 0, 8, 8},
         0,
         ETCMF_POSITIVE_X,
         false,
         {},
         {}},
        // Ten columns left of the texture: the copy starts ten pixels further right, into column 0.
        {"destination left of the texture",
         texture.get(),
         {-10, 0},
         {100, 50, 164, 82},
         0,
         ETCMF_POSITIVE_X,
         true,
         {0, 0},
         {110, 50, 164, 82}},
        {"destination above the texture",
         texture.get(),
         {5, -7},
         {100, 50, 164, 82},
         0,
         ETCMF_POSITIVE_X,
         true,
         {5, 0},
         {100, 57, 164, 82}},
        // The source is cut to the 1024 x 600 viewport of the screen.
        {"source over the viewport's corner",
         texture.get(),
         {0, 0},
         {1000, 590, 1064, 622},
         0,
         ETCMF_POSITIVE_X,
         true,
         {0, 0},
         {1000, 590, 1024, 600}},
        {"source outside the viewport",
         texture.get(),
         {0, 0},
         {1024, 0, 1088, 32},
         0,
         ETCMF_POSITIVE_X,
         false,
         {},
         {}},
        {"source emptied by the destination's shift",
         texture.get(),
         {-64, 0},
         {0, 0, 64, 32},
         0,
         ETCMF_POSITIVE_X,
         false,
         {},
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Reset for each case, so a refused request that still reached the copy step would show up
        // as 1.
        driver->copies = 0;
        EXPECT_EQ(driver->captureFramebuffer(boost::intrusive_ptr<ITexture>(c.texture), c.destination,
                                             c.source, c.level, c.face, true),
                  c.result);
        ASSERT_EQ(driver->copies, c.result ? 1 : 0);
        // Without a copy the recorded values are left over from an earlier case and say nothing
        // about this one.
        if (!c.result)
            continue;
        EXPECT_EQ(driver->lastTexture, c.texture);
        EXPECT_EQ(driver->lastDestination, c.copiedDestination);
        EXPECT_EQ(driver->lastSource, c.copiedSource);
        EXPECT_EQ(driver->lastLevel, c.level);
        EXPECT_EQ(driver->lastFace, c.face);
        EXPECT_TRUE(driver->lastFlag);
    }
}

TEST(ScreenArea, TheNullDriverRefusesToCopyTheFramebufferIntoATexture)
{
    // The plain test driver, without the replaced copy step of CCapturingDriver.
    boost::intrusive_ptr<test::CTextureTestDriver> driver(new test::CTextureTestDriver());
    driver->onResize({1024, 600});
    STextureDesc desc;
    desc.Width = desc.Height = 16;
    boost::intrusive_ptr<ITexture> texture = driver->createTexture("capture", desc);
    // Has to hold first, since a null texture is refused as well and would make the check below
    // pass for the wrong reason.
    ASSERT_TRUE(texture);
    // The request itself is in order by the cases above: level 0, first face, and a source inside
    // the viewport that exactly covers the texture. The refusal therefore comes from the copy
    // step.
    EXPECT_FALSE(
        driver->captureFramebuffer(texture, {0, 0}, rect<int>(0, 0, 16, 16), 0, ETCMF_POSITIVE_X, false));
}

} // namespace

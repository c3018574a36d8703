/*
 * Checks how a framebuffer target clamps a requested viewport and when it passes the result on. A
 * null driver subclass records each rectangle it is handed and exposes the target stack, so a test
 * can push targets and compare the recorded rectangles with what the target itself reports. The
 * target pushed last is the current one; a target below it stores its viewport without telling the
 * driver.
 */
#include "engine/video/CNullDriver.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vitrel;
using namespace vitrel::video;
using boost::intrusive_ptr;
using core::rect;

namespace
{

class CRecordingDriver : public CNullDriver
{
public:
    CRecordingDriver() : CNullDriver(static_cast<IDevice*>(nullptr)) {}
    void setViewportImpl(const rect<int>& viewport) override { applied.push_back(viewport); }
    void push(const intrusive_ptr<IRenderTarget>& target) { RenderTargetStack.push_back(target); }
    std::vector<rect<int>> applied;
};

class CTarget : public IVideoDriver::IFramebuffer
{
public:
    using IFramebuffer::IFramebuffer;
    bool bind() override { return true; }
    void unbind() override {}
};

TEST(IRenderTarget, ViewportIsClampedToTheTarget)
{
    struct SCase
    {
        rect<int> requested;
        rect<int> expected;
    };
    // The lower right corner is cut to the target size and the upper left raised to 0, then pulled
    // back where it passes the lower right: x 400..500 on width 320 becomes 320..320. A negative
    // lower right is kept, so y 10..-20 becomes -20..-20.
    const SCase cases[] = {
        {rect<int>(10, 20, 100, 50), rect<int>(10, 20, 100, 50)},
        {rect<int>(0, 0, 500, 400), rect<int>(0, 0, 320, 240)},
        {rect<int>(-10, -5, 50, 60), rect<int>(0, 0, 50, 60)},
        {rect<int>(400, 10, 500, 20), rect<int>(320, 10, 320, 20)},
        {rect<int>(10, 10, 50, -20), rect<int>(10, -20, 50, -20)},
        {rect<int>(60, 70, 50, 40), rect<int>(50, 40, 50, 40)},
    };
    intrusive_ptr<CRecordingDriver> driver(new CRecordingDriver);
    intrusive_ptr<CTarget> target(new CTarget(driver.get(), core::dimension2d<int>(320, 240)));
    EXPECT_EQ(rect<int>(0, 0, 320, 240), target->getViewport());
    // The target takes no counted reference on its driver; the test's own pointer is the only one.
    EXPECT_EQ(1, driver->getReferenceCount());
    driver->push(target);
    for (const SCase& c : cases)
    {
        target->setViewport(c.requested);
        EXPECT_EQ(c.expected, target->getViewport());
        ASSERT_FALSE(driver->applied.empty());
        EXPECT_EQ(c.expected, driver->applied.back());
    }
}

TEST(IRenderTarget, OnlyTheCurrentTargetReachesTheDriver)
{
    intrusive_ptr<CRecordingDriver> driver(new CRecordingDriver);
    intrusive_ptr<CTarget> screen(new CTarget(driver.get(), core::dimension2d<int>(64, 64)));
    intrusive_ptr<CTarget> offscreen(new CTarget(driver.get(), core::dimension2d<int>(16, 16)));
    driver->push(screen);
    driver->push(offscreen);
    screen->setViewport(rect<int>(1, 1, 8, 8));
    EXPECT_TRUE(driver->applied.empty());
    EXPECT_EQ(rect<int>(1, 1, 8, 8), screen->getViewport());
    offscreen->setViewport(rect<int>(0, 0, 8, 8));
    EXPECT_EQ(1u, driver->applied.size());
}

} // namespace

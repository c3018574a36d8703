// Render-to-texture targets and screenshots of the OpenGL ES 2 driver, on Mesa's software renderer.
#include "GLDriverTestUtil.h"
#include "GLTestMaterials.h"

#include "engine/video/CImage.h"
#include "engine/video/CMaterial.h"
#include "engine/video/IMultipleRenderTarget.h"
#include "engine/video/IRenderBuffer.h"
#include "engine/video/SRenderPass.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace vitrel;
using namespace vitrel::video;
using test::GLCallLog;

using test::SPictureVertex;

/// See GLDrawTest.cpp: the software renderer runs on the test's own thread.
struct SSingleThreadedRenderer
{
    // The last argument replaces a value that is already set in the environment.
    SSingleThreadedRenderer() { setenv("LP_NUM_THREADS", "0", 1); }
};

// Base classes are constructed in the order listed, so the environment variable is set before any
// part of GLDriverTest is constructed. Swapping the two bases could let the renderer start with
// its own thread count.
class GLRenderTarget : private SSingleThreadedRenderer, public test::GLDriverTest
{
protected:
    // Waits for outstanding OpenGL work before the fixture is destroyed. It calls OpenGL directly
    // and not through `driver`, which some tests have already reset by this point.
    void TearDown() override { glFinish(); }

    boost::intrusive_ptr<CMaterial> material(const char* fragment, bool textured,
                                             const detail::renderpass::SRenderState& state = {})
    {
        return test::makeMaterial(driver.get(), fragment, textured, state);
    }
    void tint(const boost::intrusive_ptr<CMaterial>& m, float r, float g, float b)
    {
        test::setTint(m, r, g, b);
    }
    void draw(const boost::intrusive_ptr<CMaterial>& m, std::vector<SPictureVertex> vertices)
    {
        test::drawTriangles(driver.get(), m, std::move(vertices));
    }
    void clear(SColor colour) { test::clearTo(driver.get(), colour); }

    /// An empty RGBA texture of `width` x `height` to draw into.
    boost::intrusive_ptr<ITexture> targetTexture(const char* name, std::uint32_t width, std::uint32_t height)
    {
        STextureDesc desc;
        desc.PixelFormat = R8G8B8A8;
        desc.Width = width;
        desc.Height = height;
        desc.HasMipmaps = false;
        return driver->createTexture(name, desc);
    }

    /// RGB of pixel (x, y) of `image`, top-left origin.
    static std::vector<int> at(const CImage& image, int x, int y)
    {
        // The pitch is the length of a row in bytes, and a pixel takes 3 bytes, so the image must
        // be R8G8B8. Pixel (50, 17) lies 17 pitches and 150 bytes into the data. Coordinates are
        // not checked against the image size.
        const std::uint8_t* p = image.getData() + y * image.getPitch() + x * 3;
        return {p[0], p[1], p[2]};
    }
};

/// Whether a message containing `text` was logged.
bool logged(const test::LogCapture& logs, const char* text)
{
    // Entries are searched for a substring, so a test can give just the telling part of a longer
    // message. Entries stay until a test clears them, so an old message also counts as a match.
    for (const auto& entry : logs.entries)
        if (entry.text.find(text) != std::string::npos)
            return true;
    return false;
}

// Allows a difference of 1 per component for rounding in the renderer. The ASSERT leaves only this
// helper, not the calling test, but it does keep the loop from reading past a short vector.
void expectRgb(const std::vector<int>& actual, const std::vector<int>& expected)
{
    ASSERT_EQ(actual.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1) << "component " << i;
}

// Draws in two passes: red over the upper half of a blue texture, then that texture over the whole
// screen. A vertical flip in either pass alone would swap the two colours on screen.
TEST_F(GLRenderTarget, DrawnIntoATextureThenSampledOnScreenTheRightWayUp)
{
    boost::intrusive_ptr<ITexture> texture = targetTexture("picture", 64, 64);
    boost::intrusive_ptr<IRenderTarget> target = driver->createRenderTarget(texture, 0);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->getSize(), core::dimension2d<int>(64, 64));

    auto red = material(test::TintFragmentShader, false);
    tint(red, 1, 0, 0);
    ASSERT_TRUE(driver->pushRenderTarget(target));
    clear(SColor(0, 0, 255, 255));
    draw(red, test::upperHalf());
    // The texture must stop being the render target before it is sampled, since OpenGL leaves
    // reading from the texture being drawn into undefined.
    driver->popRenderTarget();

    // On screen the picture's upper half (red) is on top, its lower half (blue) below.
    auto sampled = material(test::TextureFragmentShader, true);
    ASSERT_TRUE(sampled->setParameter(0, 0u, texture));
    clear(SColor(0, 0, 0, 255));
    draw(sampled, test::wholePicture());
    boost::intrusive_ptr<CImage> shot = driver->createScreenShot();
    ASSERT_NE(shot, nullptr);
    // The screen is 600 rows high, so row 100 lies in the upper half and row 500 in the lower.
    expectRgb(at(*shot, 512, 100), {255, 0, 0});
    expectRgb(at(*shot, 512, 500), {0, 0, 255});
}

TEST_F(GLRenderTarget, CullingKeepsTheSameFacesOnScreenAndInATarget)
{
    detail::renderpass::SRenderState culling;
    culling.setBits(1, 17, 1, 1); // cull back faces, counter-clockwise front
    auto green = material(test::TintFragmentShader, false, culling);
    tint(green, 0, 1, 0);
    // Left: counter-clockwise (front, kept); right: clockwise (back, culled).
    const std::vector<SPictureVertex> triangles = {{-1, -1, 0.5f, 0, 0}, {0, -1, 0.5f, 0, 0},
                                                   {-1, 1, 0.5f, 0, 0},  {0, -1, 0.5f, 0, 0},
                                                   {1, 1, 0.5f, 0, 0},   {1, -1, 0.5f, 0, 0}};
    // Both passes use the same vertices and material, so a difference between the two pictures can
    // come only from how the driver handles the target.
    const std::vector<SPictureVertex> screenTriangles = triangles;

    boost::intrusive_ptr<ITexture> texture = targetTexture("culled", 64, 64);
    boost::intrusive_ptr<IRenderTarget> target = driver->createRenderTarget(texture, 0);
    ASSERT_TRUE(driver->pushRenderTarget(target));
    clear(SColor(0, 0, 0, 255));
    draw(green, triangles);
    boost::intrusive_ptr<CImage> inTarget = driver->createScreenShot();
    driver->popRenderTarget();

    clear(SColor(0, 0, 0, 255));
    draw(green, screenTriangles);
    boost::intrusive_ptr<CImage> onScreen = driver->createScreenShot();
    ASSERT_NE(inTarget, nullptr);
    ASSERT_NE(onScreen, nullptr);
    // In a 64-pixel target, column 8 is at about x = -0.73 and row 32 at about y = 0, where the
    // left triangle reaches from -1 to -0.5. Column 56 is at about 0.77, inside the right
    // triangle, so black there means that the triangle was culled and not that the sample missed
    // it. Columns 128 and 896 are the matching places on the 1024-pixel screen.
    expectRgb(at(*inTarget, 8, 32), {0, 255, 0});
    expectRgb(at(*inTarget, 56, 32), {0, 0, 0});
    expectRgb(at(*onScreen, 128, 300), {0, 255, 0});
    expectRgb(at(*onScreen, 896, 300), {0, 0, 0});
}

// Turning a picture upside down for a texture target also reverses the winding of its triangles,
// so the projection and the front face have to change together. The test checks both when the
// target is bound and again when the screen returns.
TEST_F(GLRenderTarget, BindingFlipsWindingAndProjectionAndTheScreenRestoresBoth)
{
    driver->setFrontFace(EFW_COUNTERCLOCKWISE);
    core::CMatrix4<float> projection;
    projection.pointer()[5] = 2.0f;
    driver->setTransform(ETS_PROJECTION, projection);
    // The screen's value is read back and used as the reference, so the test relies only on the
    // sign change and not on what the driver does to the matrix for the screen.
    const float screenY = driver->getTransformForShader(ETS_PROJECTION).pointer()[5];

    std::vector<GLenum> sent;
    // A lambda must capture nothing to convert to a plain function pointer, so it reaches the
    // local vector through this static pointer.
    static std::vector<GLenum>* log = nullptr;
    log = &sent;
    // Replaces the driver's table entry: calls are recorded and do not reach OpenGL.
    driver->GL.glFrontFace = [](GLenum mode) { log->push_back(mode); };

    boost::intrusive_ptr<IRenderTarget> target = driver->createRenderTarget(targetTexture("flip", 16, 16), 0);
    ASSERT_TRUE(driver->pushRenderTarget(target));
    EXPECT_TRUE(driver->getFlipWinding());
    EXPECT_FLOAT_EQ(driver->getTransformForShader(ETS_PROJECTION).pointer()[5], -screenY);
    driver->popRenderTarget();
    EXPECT_FALSE(driver->getFlipWinding());
    EXPECT_FLOAT_EQ(driver->getTransformForShader(ETS_PROJECTION).pointer()[5], screenY);
    // Exactly two calls are expected, clockwise when the target is bound and counter-clockwise
    // when the screen returns. The front face that the caller asked for stays as it was set.
    EXPECT_EQ(sent, (std::vector<GLenum>{GL_CW, GL_CCW}));
    EXPECT_EQ(driver->getFrontFace(), EFW_COUNTERCLOCKWISE);
    // The real function goes back in because `sent` ends with this test while the driver lives on
    // in the fixture; a later call would write through a dangling pointer.
    driver->GL.glFrontFace = &::glFrontFace;
}

// Checks row order and row packing of screenshots. A row of 101 pixels takes 303 bytes, and
// OpenGL's default pack alignment of 4 would pad it to 304, which shifts every following row if
// the reader does not allow for it.
TEST_F(GLRenderTarget, ScreenshotsComeTopRowFirstAtOddWidths)
{
    auto tinted = material(test::TintFragmentShader, false);
    // A 101 x 37 target: rows 3 bytes x 101 wide are not a multiple of 4.
    boost::intrusive_ptr<IRenderTarget> target = driver->createRenderTarget(targetTexture("odd", 101, 37), 0);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(driver->pushRenderTarget(target));
    clear(SColor(0, 0, 255, 255));
    tint(tinted, 1, 1, 0);
    draw(tinted, test::upperHalf());
    boost::intrusive_ptr<CImage> shot = driver->createScreenShot();
    driver->popRenderTarget();
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->getDimension(), core::dimension2d<int>(101, 37));
    EXPECT_EQ(shot->getFormat(), R8G8B8);
    // The middle of 37 rows is at 18.5, which is the centre of row 18, so that row is left out and
    // rows 17 and 19 test the edge from either side. The first, middle and last columns would show
    // rows that drift sideways.
    for (int y : {0, 17})
        for (int x : {0, 50, 100})
            expectRgb(at(*shot, x, y), {255, 255, 0});
    for (int y : {19, 36})
        for (int x : {0, 50, 100})
            expectRgb(at(*shot, x, y), {0, 0, 255});

    // The screen: 600 rows, the top one first.
    clear(SColor(0, 0, 255, 255));
    tint(tinted, 1, 0, 1);
    draw(tinted, test::upperHalf());
    shot = driver->createScreenShot();
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->getDimension(), core::dimension2d<int>(1024, 600));
    // The edge on the screen falls exactly between rows 299 and 300, so both neighbours can be
    // tested, here at the outermost columns.
    expectRgb(at(*shot, 0, 0), {255, 0, 255});
    expectRgb(at(*shot, 1023, 299), {255, 0, 255});
    expectRgb(at(*shot, 0, 300), {0, 0, 255});
    expectRgb(at(*shot, 1023, 599), {0, 0, 255});
}

// Clearing drops the OpenGL objects but keeps the engine's render buffers, which can be compiled
// again. One buffer is compiled first and the other never is, so clearing must cope with both.
TEST_F(GLRenderTarget, ClearedRenderBuffersAreMadeAgainAtTheirNextUse)
{
    boost::intrusive_ptr<IRenderBuffer> depth = driver->createRenderBuffer({64, 64}, DEPTH16);
    boost::intrusive_ptr<IRenderBuffer> unused = driver->createRenderBuffer({64, 64}, DEPTH16);
    ASSERT_TRUE(depth && unused);
    // The OpenGL name and compile() are reached through the driver's own base class; the cast is
    // unchecked and holds only for buffers made by this driver.
    auto* buffer = static_cast<CCommonGLDriverBase::CRenderBufferBase*>(depth.get());
    buffer->compile();
    const GLuint name = buffer->getGLName();
    ASSERT_NE(name, 0u);
    ASSERT_TRUE(glIsRenderbuffer(name));

    driver->clearRenderBuffers();
    EXPECT_EQ(buffer->getGLName(), 0u);
    EXPECT_FALSE(glIsRenderbuffer(name));
    EXPECT_EQ(static_cast<CCommonGLDriverBase::CRenderBufferBase*>(unused.get())->getGLName(), 0u);
    // Both buffers are still listed, which lets the driver find them after the clear.
    EXPECT_EQ(driver->getRenderBuffers().size(), 2u);
    buffer->compile();
    EXPECT_NE(buffer->getGLName(), 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Runs a table of attachment sequences, each on a new target, and checks the result of each step
// and the message of each refusal. The closing part checks how a packed buffer is counted and
// referenced.
TEST_F(GLRenderTarget, AttachmentRules)
{
    test::LogCapture logs;
    auto depth256 = driver->createRenderBuffer({256, 256}, DEPTH16);
    auto depth128 = driver->createRenderBuffer({128, 128}, DEPTH16);
    auto stencil256 = driver->createRenderBuffer({256, 256}, STENCIL8);
    auto packed256 = driver->createRenderBuffer({256, 256}, DEPTH24_STENCIL8);
    auto otherPacked256 = driver->createRenderBuffer({256, 256}, DEPTH24_STENCIL8);
    ASSERT_TRUE(depth256 && depth128 && stencil256 && packed256 && otherPacked256);
    auto colour = targetTexture("colour", 256, 256);
    auto secondColour = targetTexture("colour2", 256, 256);

    using A = IRenderTarget;
    struct SStep
    {
        bool expected;
        // Null means that only the result of the step is checked, not the log.
        const char* message;
        // The steps capture the buffers and textures by reference, so they take no references of
        // their own. Capturing by value would upset the reference counts checked at the end.
        std::function<bool(IMultipleRenderTarget&)> step;
    };
    struct SCase
    {
        const char* name;
        std::vector<SStep> steps;
    };
    // Steps within a case build on each other: the earlier ones set up the attachment that the
    // last one collides with. The mixed cases try packed and plain buffers in both orders, as the
    // message depends on which was there first. In the last case setTarget replaces what addTarget
    // refuses to touch.
    const std::vector<SCase> cases = {
        {"a second colour attachment overflows",
         {{true, nullptr,
           [&](IMultipleRenderTarget& t) { return t.addTarget(A::EAT_COLOR, colour, ETCMF_POSITIVE_X, 0); }},
          {false, "Color attachment overflow!",
           [&](IMultipleRenderTarget& t)
           { return t.addTarget(A::EAT_COLOR, secondColour, ETCMF_POSITIVE_X, 0); }}}},
        {"a colour index beyond the count",
         {{false, "color attachment index out of bounds",
           [&](IMultipleRenderTarget& t)
           { return t.setTarget(A::EAT_COLOR, colour, ETCMF_POSITIVE_X, 0, 0); }}}},
        {"a 256 x 256 target refuses a 128 x 128 depth buffer",
         {{true, nullptr,
           [&](IMultipleRenderTarget& t) { return t.addTarget(A::EAT_COLOR, colour, ETCMF_POSITIVE_X, 0); }},
          {false, "does not match",
           [&](IMultipleRenderTarget& t) { return t.addTarget(A::EAT_DEPTH, depth128); }}}},
        {"a second depth attachment",
         {{true, nullptr, [&](IMultipleRenderTarget& t) { return t.addTarget(A::EAT_DEPTH, depth256); }},
          {false, "depth attachement already added",
           [&](IMultipleRenderTarget& t) { return t.addTarget(A::EAT_DEPTH, depth256); }}}},
        {"a second stencil attachment",
         {{true, nullptr, [&](IMultipleRenderTarget& t) { return t.addTarget(A::EAT_STENCIL, stencil256); }},
          {false, "depth attachement already added",
           [&](IMultipleRenderTarget& t) { return t.addTarget(A::EAT_STENCIL, stencil256); }}}},
        {"a packed depth beside another stencil object",
         {{true, nullptr, [&](IMultipleRenderTarget& t) { return t.addTarget(A::EAT_STENCIL, stencil256); }},
          {false, "invalid packed depth stencil attachment (does not match added stencil attachment)",
           [&](IMultipleRenderTarget& t) { return t.addTarget(A::EAT_DEPTH, packed256); }}}},
        {"a plain depth beside a packed stencil",
         {{true, nullptr, [&](IMultipleRenderTarget& t) { return t.addTarget(A::EAT_STENCIL, packed256); }},
          {false, "invalid depth attachment (does not match added packed depth stencil attachment)",
           [&](IMultipleRenderTarget& t) { return t.addTarget(A::EAT_DEPTH, depth256); }}}},
        {"a packed stencil beside another depth object",
         {{true, nullptr, [&](IMultipleRenderTarget& t) { return t.addTarget(A::EAT_DEPTH, depth256); }},
          {false, "invalid packed depth stencil attachment (does not match added depth attachment)",
           [&](IMultipleRenderTarget& t) { return t.addTarget(A::EAT_STENCIL, packed256); }}}},
        {"a plain stencil beside a packed depth",
         {{true, nullptr, [&](IMultipleRenderTarget& t) { return t.addTarget(A::EAT_DEPTH, packed256); }},
          {false, "invalid stencil attachment (does not match added packed depth stencil attachment)",
           [&](IMultipleRenderTarget& t) { return t.addTarget(A::EAT_STENCIL, stencil256); }}}},
        {"depth-stencil needs a packed format",
         {{false, "invalid depth stencil pixel format",
           [&](IMultipleRenderTarget& t) { return t.addTarget(A::EAT_DEPTH_STENCIL, depth256); }}}},
        {"depth-stencil added beside a depth attachment",
         {{true, nullptr, [&](IMultipleRenderTarget& t) { return t.addTarget(A::EAT_DEPTH, depth256); }},
          {false, "depth or stencil attachment already added",
           [&](IMultipleRenderTarget& t) { return t.addTarget(A::EAT_DEPTH_STENCIL, packed256); }}}},
        {"depth-stencil set over depth and stencil replaces both",
         {{true, nullptr, [&](IMultipleRenderTarget& t) { return t.addTarget(A::EAT_DEPTH, depth256); }},
          {true, nullptr, [&](IMultipleRenderTarget& t) { return t.addTarget(A::EAT_STENCIL, stencil256); }},
          {true, nullptr,
           [&](IMultipleRenderTarget& t) { return t.setTarget(A::EAT_DEPTH_STENCIL, otherPacked256, 0); }}}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new target per case keeps attachments from one case out of the next, and its release
        // drops the references it took.
        boost::intrusive_ptr<IMultipleRenderTarget> target = driver->createMultipleRenderTarget();
        for (const SStep& step : c.steps)
        {
            // Clearing before the step means that a message found afterwards was logged by this
            // step.
            logs.entries.clear();
            EXPECT_EQ(step.step(*target), step.expected);
            if (step.message)
            {
                EXPECT_TRUE(logged(logs, step.message)) << step.message;
            }
        }
    }

    // One packed object fills both slots and counts once as depth-stencil.
    boost::intrusive_ptr<IMultipleRenderTarget> target = driver->createMultipleRenderTarget();
    ASSERT_TRUE(target->addTarget(A::EAT_DEPTH_STENCIL, packed256));
    EXPECT_EQ(target->getTargetCount(A::EAT_DEPTH_STENCIL), 1u);
    EXPECT_EQ(target->getTargetCount(A::EAT_DEPTH), 1u);
    EXPECT_EQ(target->getTargetCount(A::EAT_STENCIL), 1u);
    // One reference is held by `packed256` and one by each of the depth and stencil slots.
    EXPECT_EQ(packed256->getReferenceCount(), 3);
    EXPECT_TRUE(target->removeTarget(A::EAT_DEPTH_STENCIL, 0));
    EXPECT_EQ(target->getTargetCount(A::EAT_STENCIL), 0u);
    // Removing the pair empties both slots, which leaves the test's own reference. A second
    // removal finds nothing and returns false.
    EXPECT_EQ(packed256->getReferenceCount(), 1);
    EXPECT_FALSE(target->removeTarget(A::EAT_DEPTH_STENCIL, 0));
}

TEST_F(GLRenderTarget, RefusedFormatsAndTheDepthBufferThatMakesDepthTestsWork)
{
    test::LogCapture logs;
    // A format without render buffers is refused; one with a stand-in gets it, with a line.
    EXPECT_EQ(driver->createRenderBuffer({16, 16}, UNKNOWN), nullptr);
    EXPECT_TRUE(logged(logs, "Render buffer format not supported: unknown"));
    boost::intrusive_ptr<IRenderBuffer> standIn = driver->createRenderBuffer({16, 16}, A8);
    ASSERT_NE(standIn, nullptr);
    EXPECT_EQ(standIn->getPixelFormat(), R8G8B8A8);
    EXPECT_TRUE(logged(logs, "Render buffer format not supported: using R8G8B8A8 instead of A8"));
    // A texture whose render buffers would be made in another format cannot be drawn into.
    STextureDesc alphaDesc;
    alphaDesc.PixelFormat = A8;
    alphaDesc.Width = alphaDesc.Height = 16;
    alphaDesc.HasMipmaps = false;
    // Unlike createRenderBuffer, which swaps A8 for R8G8B8A8, a texture already has its format, so
    // the target is refused and null is returned.
    EXPECT_EQ(driver->createRenderTarget(driver->createTexture("alpha", alphaDesc), 0), nullptr);
    EXPECT_TRUE(logged(
        logs, "Texture has an unsupported render target pixel format: A8 (R8G8B8A8 is suggested instead)"));

    // A target with a colour texture and a depth buffer: the nearer of two quads wins.
    auto texture = targetTexture("deep", 32, 32);
    boost::intrusive_ptr<IMultipleRenderTarget> target = driver->createMultipleRenderTarget();
    ASSERT_TRUE(target->addTarget(IRenderTarget::EAT_COLOR, texture, ETCMF_POSITIVE_X, 0));
    ASSERT_TRUE(target->addTarget(IRenderTarget::EAT_DEPTH, driver->createRenderBuffer({32, 32}, DEPTH16)));
    EXPECT_EQ(target->getColorFormat(), R8G8B8A8);
    // Drops the messages of the refusals above so that the next check sees only what binding this
    // target logs.
    logs.entries.clear();
    ASSERT_TRUE(driver->pushRenderTarget(target));
    EXPECT_FALSE(logged(logs, "attachments")) << "the framebuffer is complete";
    auto near = material(test::TintFragmentShader, false);
    auto far = material(test::TintFragmentShader, false);
    tint(near, 1, 0, 0);
    tint(far, 0, 1, 0);
    clear(SColor(0, 0, 0, 255));
    // Each list is one triangle over the lower-left half of the target, at depth 0.2 and 0.8.
    std::vector<SPictureVertex> front = {{-1, -1, 0.2f, 0, 0}, {1, -1, 0.2f, 0, 0}, {-1, 1, 0.2f, 0, 0}};
    std::vector<SPictureVertex> back = {{-1, -1, 0.8f, 0, 0}, {1, -1, 0.8f, 0, 0}, {-1, 1, 0.8f, 0, 0}};
    // The nearer triangle is drawn first. Without a working depth test the later green one would
    // cover it, so red proves that the depth buffer is in use.
    draw(near, front);
    draw(far, back);
    boost::intrusive_ptr<CImage> shot = driver->createScreenShot();
    driver->popRenderTarget();
    ASSERT_NE(shot, nullptr);
    // Pixel (4, 28) counts from the top left, so it lies near the lower-left corner, inside both
    // triangles.
    expectRgb(at(*shot, 4, 28), {255, 0, 0});
}

} // namespace

namespace
{
// Destroys the driver while the test still holds one of its render buffers. The driver must clear
// the buffer's OpenGL name, and the later release must not reach back into the destroyed driver.
TEST_F(GLRenderTarget, ARenderBufferMayOutliveItsDriver)
{
    boost::intrusive_ptr<IRenderBuffer> depth = driver->createRenderBuffer({16, 16}, DEPTH16);
    {
        // The inner scope ends the target and its texture first, so that only the depth buffer
        // outlives the driver.
        boost::intrusive_ptr<IMultipleRenderTarget> target = driver->createMultipleRenderTarget();
        ASSERT_TRUE(target->addTarget(IRenderTarget::EAT_COLOR, targetTexture("outlived", 16, 16),
                                      ETCMF_POSITIVE_X, 0));
        ASSERT_TRUE(target->addTarget(IRenderTarget::EAT_DEPTH, depth));
        ASSERT_TRUE(driver->pushRenderTarget(target));
        driver->popRenderTarget();
    }
    auto* buffer = static_cast<CCommonGLDriverBase::CRenderBufferBase*>(depth.get());
    // Nobody called compile() here: binding the target gave the buffer its OpenGL object.
    ASSERT_NE(buffer->getGLName(), 0u);
    EXPECT_EQ(driver->getRenderBuffers().size(), 1u);
    driver.reset();
    EXPECT_EQ(buffer->getGLName(), 0u);
    // `buffer` is a plain pointer kept valid by `depth`, so its name has to be read before this
    // release.
    depth.reset();
}

// The same for a render target, which here also holds the last reference to its depth buffer, so
// both outlive the driver.
TEST_F(GLRenderTarget, ARenderTargetMayOutliveItsDriver)
{
    boost::intrusive_ptr<IMultipleRenderTarget> target = driver->createMultipleRenderTarget();
    ASSERT_TRUE(target->addTarget(IRenderTarget::EAT_DEPTH, driver->createRenderBuffer({16, 16}, DEPTH16)));
    driver->pushRenderTarget(target);
    driver->popRenderTarget();
    driver.reset();
    auto* base = static_cast<CCommonGLDriverBase::CRenderTargetBase*>(target.get());
    EXPECT_EQ(base->getGLName(), 0u) << "the framebuffer went with the driver";
    // Binding without a driver has to fail with false instead of using the driver that is gone.
    EXPECT_FALSE(target->bind());
    target.reset();
}

// A rectangle sent for the screen maps to other OpenGL coordinates than the same rectangle in a
// texture target (the screen is flipped to OpenGL's bottom-up rows), so each change of target
// must send it again. Pixels are picked inside (or outside) the rectangle whichever way a target
// counts its rows.
TEST_F(GLRenderTarget, ScissorIsSentAgainOnEachChangeBetweenScreenAndTarget)
{
    const core::rect<int> area(10, 20, 110, 70);
    boost::intrusive_ptr<IRenderTarget> target =
        driver->createRenderTarget(targetTexture("scissored", 128, 128), 0);
    ASSERT_NE(target, nullptr);
    // The first clear runs without scissor and covers the whole target, the second is limited to
    // `area`. The same rectangle is set each time, so a driver that compared only the rectangle
    // would take it as unchanged and keep the old coordinates.
    auto clearInside = [&](SColor outside, SColor inside)
    {
        driver->setScissorEnable(false);
        clear(outside);
        driver->setScissorEnable(true);
        driver->setScissor(area);
        clear(inside);
        driver->setScissorEnable(false);
    };

    // This first round on the screen leaves the screen's coordinates in OpenGL, which would be
    // wrong for the target that follows.
    clearInside(SColor(0, 0, 0, 255), SColor(0, 0, 255, 255));
    ASSERT_TRUE(driver->pushRenderTarget(target));
    clearInside(SColor(0, 0, 0, 255), SColor(255, 0, 0, 255));
    boost::intrusive_ptr<CImage> inTarget = driver->createScreenShot();
    driver->popRenderTarget();
    clearInside(SColor(0, 0, 0, 255), SColor(0, 255, 0, 255));
    boost::intrusive_ptr<CImage> onScreen = driver->createScreenShot();

    ASSERT_NE(inTarget, nullptr);
    ASSERT_NE(onScreen, nullptr);
    // The area covers rows 20 to 69 of the 128, or 58 to 107 if counted from the other end. Row 64
    // is in both ranges and row 120 in neither; column 120 is right of the area.
    expectRgb(at(*inTarget, 50, 64), {255, 0, 0});
    expectRgb(at(*inTarget, 120, 64), {0, 0, 0});
    expectRgb(at(*inTarget, 50, 120), {0, 0, 0});
    // On the screen the area must be at rows 20 to 69. Coordinates left over from the target would
    // put it at rows 530 to 579, where row 555 would turn green.
    expectRgb(at(*onScreen, 60, 45), {0, 255, 0});
    expectRgb(at(*onScreen, 60, 555), {0, 0, 0});
}

// Does for the viewport what the previous test does for the scissor, with the same area and sample
// points. The viewport belongs to each target, so it is set once on both and must be sent again by
// the change of target alone.
TEST_F(GLRenderTarget, ViewportWithAnOriginIsSentAgainOnEachChangeBetweenScreenAndTarget)
{
    const core::rect<int> area(10, 20, 110, 70);
    auto tinted = material(test::TintFragmentShader, false);
    boost::intrusive_ptr<IRenderTarget> target =
        driver->createRenderTarget(targetTexture("viewed", 128, 128), 0);
    ASSERT_NE(target, nullptr);
    target->setViewport(area);
    // No target has been pushed yet, so the current one is the screen.
    boost::intrusive_ptr<IRenderTarget> screen = driver->getCurrentRenderTarget();
    screen->setViewport(area);

    ASSERT_TRUE(driver->pushRenderTarget(target));
    // An OpenGL clear is not limited by the viewport, so the whole target turns black and only the
    // drawing that follows shows where the viewport lies.
    clear(SColor(0, 0, 0, 255));
    tint(tinted, 1, 0, 0);
    draw(tinted, test::wholePicture());
    boost::intrusive_ptr<CImage> inTarget = driver->createScreenShot();
    driver->popRenderTarget();
    clear(SColor(0, 0, 0, 255));
    tint(tinted, 0, 1, 0);
    draw(tinted, test::wholePicture());
    boost::intrusive_ptr<CImage> onScreen = driver->createScreenShot();

    ASSERT_NE(inTarget, nullptr);
    ASSERT_NE(onScreen, nullptr);
    expectRgb(at(*inTarget, 50, 64), {255, 0, 0});
    expectRgb(at(*inTarget, 120, 64), {0, 0, 0});
    expectRgb(at(*inTarget, 50, 120), {0, 0, 0});
    expectRgb(at(*onScreen, 60, 45), {0, 255, 0});
    expectRgb(at(*onScreen, 60, 555), {0, 0, 0});
}

TEST_F(GLRenderTarget, AWindowFitDrawsTheWholeScreenScaledInsideBlackBars)
{
    // The drawable stands for a 512 x 400 window (its lower-left part): the 1024 x 600 screen is
    // shown at half size 50 pixels below the window's top, with 50-pixel bars above and below.
    {
        test::ScopedMesaLeakIgnore ignore;
        // Grey is painted over the drawable first, so black bars can only come from the driver.
        // The scissor test is off because it would limit this clear.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    driver->setWindowFit({512, 400}, core::rect<int>(0, 50, 512, 350));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The fitted area ends at window row 350, so its lower edge is 400 - 350 = 50 rows up in
    // OpenGL, and its height is 350 - 50 = 300. The values are read before anything is drawn, so
    // setWindowFit must send them itself.
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 50, 512, 300}));

    clear(SColor(255, 0, 0, 255));
    // The screen's upper-left quarter, scissored: window (0, 50) to (256, 200), OpenGL rows 200..349.
    driver->setScissorEnable(true);
    driver->setScissor(core::rect<int>(0, 0, 512, 300));
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    // At half size, 512 x 300 becomes 256 x 150. The box ends at window row 50 + 150 = 200, which
    // is OpenGL row 400 - 200 = 200.
    EXPECT_EQ(std::vector<GLint>(box, box + 4), (std::vector<GLint>{0, 200, 256, 150}));
    clear(SColor(0, 255, 0, 255));
    driver->setScissorEnable(false);
    // The pixels are read next with direct OpenGL calls, so the driver's work is flushed first.
    driver->flush();

    auto window = [](int x, int y)
    {
        // Window pixel (x, y), origin top left, of the 400-row window.
        std::uint8_t p[4] = {};
        // OpenGL counts rows from the bottom, so window row 0 is row 399 and window row 399 is row
        // 0.
        glReadPixels(x, 399 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return std::vector<int>{p[0], p[1], p[2]};
    };
    // The bars cover window rows 0 to 49 and 350 to 399; rows 49 and 350 are the ones that touch
    // the picture.
    expectRgb(window(256, 25), {0, 0, 0});
    expectRgb(window(0, 49), {0, 0, 0});
    expectRgb(window(511, 350), {0, 0, 0});
    expectRgb(window(256, 390), {0, 0, 0});
    // Green fills columns 0 to 255 and rows 50 to 199. The samples on either side of both edges
    // would show a box that is off by one pixel.
    expectRgb(window(0, 50), {0, 255, 0});
    expectRgb(window(255, 199), {0, 255, 0});
    expectRgb(window(256, 199), {255, 0, 0});
    expectRgb(window(255, 200), {255, 0, 0});
    expectRgb(window(511, 349), {255, 0, 0});

    // A screenshot is of the screen at its own size, each pixel read under its centre.
    boost::intrusive_ptr<CImage> shot = driver->createScreenShot();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->getDimension(), core::dimension2d<int>(1024, 600));
    expectRgb(at(*shot, 0, 0), {0, 255, 0});
    // The centre of screen pixel (511, 299) is at 511.5 / 2 = 255.75 and 50 + 299.5 / 2 = 199.75,
    // in window pixel (255, 199), which is green. Column 512 gives 256.25 and row 300 gives
    // 200.25, both just past the edge and red.
    expectRgb(at(*shot, 511, 299), {0, 255, 0});
    expectRgb(at(*shot, 512, 299), {255, 0, 0});
    expectRgb(at(*shot, 511, 300), {255, 0, 0});
    expectRgb(at(*shot, 1023, 599), {255, 0, 0});

    // The window at the screen's own size is no fit: the screen is the whole drawable again.
    driver->setWindowFit({1024, 600}, core::rect<int>(0, 0, 1024, 600));
    EXPECT_FALSE(driver->getScreenFramebuffer()->isFitted());
    // The full viewport must be back as soon as the fit ends, without a draw in between.
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, 1024, 600}));
}
} // namespace

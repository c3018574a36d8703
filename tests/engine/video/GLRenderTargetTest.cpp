// Render-to-texture targets and screenshots of the OpenGL ES 2 driver, on Mesa's software renderer.
#include "GLDriverTestUtil.h"

#include "engine/core/vector4d.h"
#include "engine/video/CGLSLShader.h"
#include "engine/video/CGLSLShaderCode.h"
#include "engine/video/CImage.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CPrimitiveStream.h"
#include "engine/video/CVertexStreams.h"
#include "engine/video/IMultipleRenderTarget.h"
#include "engine/video/IRenderBuffer.h"
#include "engine/video/SRenderPass.h"
#include "tests/support/video/MaterialRendererBuilder.h"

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

// Texture coordinates follow image rows: v = 0 is the top of a picture.
const char* const Vertex = "attribute vec3 Position;\n"
                           "attribute vec2 TexCoord0;\n"
                           "uniform mat4 WorldViewProjectionMatrix;\n"
                           "varying vec2 uv;\n"
                           "void main() { uv = TexCoord0; gl_Position = WorldViewProjectionMatrix * "
                           "vec4(Position, 1.0); }\n";
const char* const TintFragment = "precision mediump float;\n"
                                 "uniform vec4 Tint;\n"
                                 "void main() { gl_FragColor = Tint; }\n";
const char* const TextureFragment = "precision mediump float;\n"
                                    "uniform sampler2D Texture;\n"
                                    "varying vec2 uv;\n"
                                    "void main() { gl_FragColor = texture2D(Texture, uv); }\n";

struct SVertex
{
    float X, Y, Z, U, V;
};

/// See GLDrawTest.cpp: the software renderer runs on the test's own thread.
struct SSingleThreadedRenderer
{
    SSingleThreadedRenderer() { setenv("LP_NUM_THREADS", "0", 1); }
};

class GLRenderTarget : private SSingleThreadedRenderer, public test::GLDriverTest
{
protected:
    void TearDown() override { glFinish(); }

    /// A one-pass material over `fragment` whose only parameter is `parameter` (Tint or Texture).
    boost::intrusive_ptr<CMaterial> material(const char* fragment, bool textured,
                                             const detail::renderpass::SRenderState& state = {})
    {
        const char* vs[] = {Vertex, nullptr};
        const char* fs[] = {fragment, nullptr};
        boost::intrusive_ptr<CGLSLShaderCode> vertex(
            new CGLSLShaderCode("rt.vs", vs, EST_VERTEX, driver.get(), true));
        boost::intrusive_ptr<CGLSLShaderCode> pixels(
            new CGLSLShaderCode("rt.fs", fs, EST_FRAGMENT, driver.get(), true));
        boost::intrusive_ptr<CGLSLShader> shader(
            new CGLSLShader(1, "rt", vertex, pixels, driver.get(), true));
        EXPECT_NE(shader->getProgram(), 0u);
        test::CMaterialRendererBuilder builder;
        const char* name = textured ? "Texture" : "Tint";
        builder.parameter(name, textured ? ESPT_TEXTURE : ESPT_CONSTANT,
                          textured ? ESPVT_SAMPLER2D : ESPVT_FLOAT4, 1);
        builder.technique("main");
        std::vector<std::uint16_t> bindings;
        for (std::uint16_t i = 0; i < shader->getParameterCount(ESS_VERTEX); ++i)
            bindings.push_back(
                std::string(shader->getParameter(ESS_VERTEX, i).Name.c_str()) == name ? 0 : 0xFFFF);
        builder.pass(shader, bindings, state);
        boost::intrusive_ptr<CMaterialRenderer> renderer = builder.build(driver.get());
        return CMaterial::allocate(renderer, "rt", 0);
    }

    void tint(const boost::intrusive_ptr<CMaterial>& m, float r, float g, float b)
    {
        ASSERT_TRUE(m->setParameter(0, 0u, core::vector4d<float>(r, g, b, 1.0f)));
    }

    /// Draws the triangles of `vertices` with `m`.
    void draw(const boost::intrusive_ptr<CMaterial>& m, std::vector<SVertex> vertices)
    {
        driver->setMaterial(m, 0, nullptr);
        boost::intrusive_ptr<CVertexStreams> s = CVertexStreams::allocate(1u << EVA_TEXCOORD0);
        boost::intrusive_ptr<IBuffer> buffer = driver->createBuffer(
            EBT_VERTEX, EBU_CLIENT_MEMORY, static_cast<std::uint32_t>(vertices.size() * sizeof(SVertex)),
            vertices.data(), false);
        SVertexStream* position = s->getStream(EVA_POSITION);
        *position = SVertexStream();
        position->Buffer = buffer;
        position->ValueType = EVAVT_FLOAT;
        position->ComponentCount = 3;
        position->Stride = sizeof(SVertex);
        SVertexStream* uv = s->getStream(EVA_TEXCOORD0);
        uv->Buffer = buffer;
        uv->Offset = 12;
        uv->ValueType = EVAVT_FLOAT;
        uv->ComponentCount = 2;
        uv->Stride = sizeof(SVertex);
        const auto count = static_cast<std::uint32_t>(vertices.size());
        s->setVertexCount(count);
        test::ScopedMesaLeakIgnore ignore;
        ASSERT_TRUE(driver->drawImpl(
            s, CPrimitiveStream(nullptr, 0, count, 0, count, EIT_NONE, EPT_TRIANGLES), nullptr));
    }

    void clear(SColor colour)
    {
        test::ScopedMesaLeakIgnore ignore;
        driver->setClearColor(colour);
        driver->clearBuffers(3);
    }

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
        const std::uint8_t* p = image.getData() + y * image.getPitch() + x * 3;
        return {p[0], p[1], p[2]};
    }

    /// Upper half of clip space (y > 0) and the whole of it; u, v from the top left.
    static std::vector<SVertex> upperHalf()
    {
        return {{-1, 0, 0.5f, 0, 0}, {1, 0, 0.5f, 0, 0}, {-1, 1, 0.5f, 0, 0},
                {1, 0, 0.5f, 0, 0},  {1, 1, 0.5f, 0, 0}, {-1, 1, 0.5f, 0, 0}};
    }
    static std::vector<SVertex> wholeWithPictureUv()
    {
        return {{-1, -1, 0.5f, 0, 1}, {1, -1, 0.5f, 1, 1}, {-1, 1, 0.5f, 0, 0},
                {1, -1, 0.5f, 1, 1},  {1, 1, 0.5f, 1, 0},  {-1, 1, 0.5f, 0, 0}};
    }
};

/// Whether a message containing `text` was logged.
bool logged(const test::LogCapture& logs, const char* text)
{
    for (const auto& entry : logs.entries)
        if (entry.text.find(text) != std::string::npos)
            return true;
    return false;
}

void expectRgb(const std::vector<int>& actual, const std::vector<int>& expected)
{
    ASSERT_EQ(actual.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1) << "component " << i;
}

TEST_F(GLRenderTarget, DrawnIntoATextureThenSampledOnScreenTheRightWayUp)
{
    boost::intrusive_ptr<ITexture> texture = targetTexture("picture", 64, 64);
    boost::intrusive_ptr<IRenderTarget> target = driver->createRenderTarget(texture, 0);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->getSize(), core::dimension2d<int>(64, 64));

    auto red = material(TintFragment, false);
    tint(red, 1, 0, 0);
    ASSERT_TRUE(driver->pushRenderTarget(target));
    clear(SColor(0, 0, 255, 255));
    draw(red, upperHalf());
    driver->popRenderTarget();

    // On screen the picture's upper half (red) is on top, its lower half (blue) below.
    auto sampled = material(TextureFragment, true);
    ASSERT_TRUE(sampled->setParameter(0, 0u, texture));
    clear(SColor(0, 0, 0, 255));
    draw(sampled, wholeWithPictureUv());
    boost::intrusive_ptr<CImage> shot = driver->createScreenShot();
    ASSERT_NE(shot, nullptr);
    expectRgb(at(*shot, 512, 100), {255, 0, 0});
    expectRgb(at(*shot, 512, 500), {0, 0, 255});
}

TEST_F(GLRenderTarget, CullingKeepsTheSameFacesOnScreenAndInATarget)
{
    detail::renderpass::SRenderState culling;
    culling.setBits(1, 17, 1, 1); // cull back faces, counter-clockwise front
    auto green = material(TintFragment, false, culling);
    tint(green, 0, 1, 0);
    // Left: counter-clockwise (front, kept); right: clockwise (back, culled).
    const std::vector<SVertex> triangles = {{-1, -1, 0.5f, 0, 0}, {0, -1, 0.5f, 0, 0}, {-1, 1, 0.5f, 0, 0},
                                            {0, -1, 0.5f, 0, 0},  {1, 1, 0.5f, 0, 0},  {1, -1, 0.5f, 0, 0}};
    const std::vector<SVertex> screenTriangles = triangles;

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
    expectRgb(at(*inTarget, 8, 32), {0, 255, 0});
    expectRgb(at(*inTarget, 56, 32), {0, 0, 0});
    expectRgb(at(*onScreen, 128, 300), {0, 255, 0});
    expectRgb(at(*onScreen, 896, 300), {0, 0, 0});
}

TEST_F(GLRenderTarget, BindingFlipsWindingAndProjectionAndTheScreenRestoresBoth)
{
    driver->setFrontFace(EFW_COUNTERCLOCKWISE);
    core::CMatrix4<float> projection;
    projection.pointer()[5] = 2.0f;
    driver->setTransform(ETS_PROJECTION, projection);
    const float screenY = driver->getTransformForShader(ETS_PROJECTION).pointer()[5];

    std::vector<GLenum> sent;
    static std::vector<GLenum>* log = nullptr;
    log = &sent;
    driver->GL.glFrontFace = [](GLenum mode) { log->push_back(mode); };

    boost::intrusive_ptr<IRenderTarget> target = driver->createRenderTarget(targetTexture("flip", 16, 16), 0);
    ASSERT_TRUE(driver->pushRenderTarget(target));
    EXPECT_TRUE(driver->getFlipWinding());
    EXPECT_FLOAT_EQ(driver->getTransformForShader(ETS_PROJECTION).pointer()[5], -screenY);
    driver->popRenderTarget();
    EXPECT_FALSE(driver->getFlipWinding());
    EXPECT_FLOAT_EQ(driver->getTransformForShader(ETS_PROJECTION).pointer()[5], screenY);
    EXPECT_EQ(sent, (std::vector<GLenum>{GL_CW, GL_CCW}));
    EXPECT_EQ(driver->getFrontFace(), EFW_COUNTERCLOCKWISE);
    driver->GL.glFrontFace = &::glFrontFace;
}

TEST_F(GLRenderTarget, ScreenshotsComeTopRowFirstAtOddWidths)
{
    auto tinted = material(TintFragment, false);
    // A 101 x 37 target: rows 3 bytes x 101 wide are not a multiple of 4.
    boost::intrusive_ptr<IRenderTarget> target = driver->createRenderTarget(targetTexture("odd", 101, 37), 0);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(driver->pushRenderTarget(target));
    clear(SColor(0, 0, 255, 255));
    tint(tinted, 1, 1, 0);
    draw(tinted, upperHalf());
    boost::intrusive_ptr<CImage> shot = driver->createScreenShot();
    driver->popRenderTarget();
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->getDimension(), core::dimension2d<int>(101, 37));
    EXPECT_EQ(shot->getFormat(), R8G8B8);
    for (int y : {0, 17})
        for (int x : {0, 50, 100})
            expectRgb(at(*shot, x, y), {255, 255, 0});
    for (int y : {19, 36})
        for (int x : {0, 50, 100})
            expectRgb(at(*shot, x, y), {0, 0, 255});

    // The screen: 600 rows, the top one first.
    clear(SColor(0, 0, 255, 255));
    tint(tinted, 1, 0, 1);
    draw(tinted, upperHalf());
    shot = driver->createScreenShot();
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->getDimension(), core::dimension2d<int>(1024, 600));
    expectRgb(at(*shot, 0, 0), {255, 0, 255});
    expectRgb(at(*shot, 1023, 299), {255, 0, 255});
    expectRgb(at(*shot, 0, 300), {0, 0, 255});
    expectRgb(at(*shot, 1023, 599), {0, 0, 255});
}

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
        const char* message;
        std::function<bool(IMultipleRenderTarget&)> step;
    };
    struct SCase
    {
        const char* name;
        std::vector<SStep> steps;
    };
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
        boost::intrusive_ptr<IMultipleRenderTarget> target = driver->createMultipleRenderTarget();
        for (const SStep& step : c.steps)
        {
            logs.entries.clear();
            EXPECT_EQ(step.step(*target), step.expected);
            if (step.message)
                EXPECT_TRUE(logged(logs, step.message)) << step.message;
        }
    }

    // One packed object fills both slots and counts once as depth-stencil.
    boost::intrusive_ptr<IMultipleRenderTarget> target = driver->createMultipleRenderTarget();
    ASSERT_TRUE(target->addTarget(A::EAT_DEPTH_STENCIL, packed256));
    EXPECT_EQ(target->getTargetCount(A::EAT_DEPTH_STENCIL), 1u);
    EXPECT_EQ(target->getTargetCount(A::EAT_DEPTH), 1u);
    EXPECT_EQ(target->getTargetCount(A::EAT_STENCIL), 1u);
    EXPECT_EQ(packed256->getReferenceCount(), 3);
    EXPECT_TRUE(target->removeTarget(A::EAT_DEPTH_STENCIL, 0));
    EXPECT_EQ(target->getTargetCount(A::EAT_STENCIL), 0u);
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
    EXPECT_EQ(driver->createRenderTarget(driver->createTexture("alpha", alphaDesc), 0), nullptr);
    EXPECT_TRUE(logged(
        logs, "Texture has an unsupported render target pixel format: A8 (R8G8B8A8 is suggested instead)"));

    // A target with a colour texture and a depth buffer: the nearer of two quads wins.
    auto texture = targetTexture("deep", 32, 32);
    boost::intrusive_ptr<IMultipleRenderTarget> target = driver->createMultipleRenderTarget();
    ASSERT_TRUE(target->addTarget(IRenderTarget::EAT_COLOR, texture, ETCMF_POSITIVE_X, 0));
    ASSERT_TRUE(target->addTarget(IRenderTarget::EAT_DEPTH, driver->createRenderBuffer({32, 32}, DEPTH16)));
    EXPECT_EQ(target->getColorFormat(), R8G8B8A8);
    logs.entries.clear();
    ASSERT_TRUE(driver->pushRenderTarget(target));
    EXPECT_FALSE(logged(logs, "attachments")) << "the framebuffer is complete";
    auto near = material(TintFragment, false);
    auto far = material(TintFragment, false);
    tint(near, 1, 0, 0);
    tint(far, 0, 1, 0);
    clear(SColor(0, 0, 0, 255));
    std::vector<SVertex> front = {{-1, -1, 0.2f, 0, 0}, {1, -1, 0.2f, 0, 0}, {-1, 1, 0.2f, 0, 0}};
    std::vector<SVertex> back = {{-1, -1, 0.8f, 0, 0}, {1, -1, 0.8f, 0, 0}, {-1, 1, 0.8f, 0, 0}};
    draw(near, front);
    draw(far, back);
    boost::intrusive_ptr<CImage> shot = driver->createScreenShot();
    driver->popRenderTarget();
    ASSERT_NE(shot, nullptr);
    expectRgb(at(*shot, 4, 28), {255, 0, 0});
}

} // namespace

namespace
{
TEST_F(GLRenderTarget, ARenderBufferMayOutliveItsDriver)
{
    boost::intrusive_ptr<IRenderBuffer> depth = driver->createRenderBuffer({16, 16}, DEPTH16);
    {
        boost::intrusive_ptr<IMultipleRenderTarget> target = driver->createMultipleRenderTarget();
        ASSERT_TRUE(target->addTarget(IRenderTarget::EAT_COLOR, targetTexture("outlived", 16, 16),
                                      ETCMF_POSITIVE_X, 0));
        ASSERT_TRUE(target->addTarget(IRenderTarget::EAT_DEPTH, depth));
        ASSERT_TRUE(driver->pushRenderTarget(target));
        driver->popRenderTarget();
    }
    auto* buffer = static_cast<CCommonGLDriverBase::CRenderBufferBase*>(depth.get());
    ASSERT_NE(buffer->getGLName(), 0u);
    EXPECT_EQ(driver->getRenderBuffers().size(), 1u);
    driver.reset();
    EXPECT_EQ(buffer->getGLName(), 0u);
    depth.reset();
}
} // namespace

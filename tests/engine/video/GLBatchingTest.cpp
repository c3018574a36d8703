// Batching on the OpenGL ES 2 driver, rendered by Mesa's software renderer: the same draws with
// batching on and off give the same pixels, batching in fewer draw calls.
#include "GLDriverTestUtil.h"

#include "engine/core/vector4d.h"
#include "engine/video/CGLSLShader.h"
#include "engine/video/CGLSLShaderCode.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CMaterialRendererManager.h"
#include "engine/video/CPrimitiveStream.h"
#include "engine/video/CVertexStreams.h"
#include "engine/video/IShaderManager.h"
#include "tools/video/GLDrawPrograms.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
using namespace vitrel;
using namespace vitrel::video;
using test::GLCallLog;

using test::ColouredFragment;
using test::ColouredVertex;
using test::TexturedColouredFragment;
using test::TexturedColouredVertex;

/// Runs the software renderer on the test's own thread (see GLDrawTest.cpp).
struct SSingleThreadedRenderer
{
    // The final 1 overwrites a value already in the environment. The fixture lists this struct as
    // its first base, so the variable is set before the GL driver fixture is constructed.
    SSingleThreadedRenderer() { setenv("LP_NUM_THREADS", "0", 1); }
};

/// Side of the shapes' unit square in clip space.
constexpr float Q = 0.125f;

/// The shapes of the sequence, back to back in one vertex buffer: position (x, y, 0.5) and
/// texture coordinates, with a colour stream beside.
struct SVertex
{
    // Five packed floats, 20 bytes. `streams` relies on this layout when it places the texture
    // coordinates at byte 12.
    float X, Y, Z, U, V;
};

// The values index both `ranges` and the primitive type table in `shape`, so a new shape needs an
// entry in each, in the same order.
enum EShape
{
    LIST_QUAD,    ///< 6 vertices, two triangles
    STRIP_QUAD,   ///< 4 vertices
    FAN_SQUARE,   ///< 6 vertices: centre, then the corners round and back to the first
    INDEXED_QUAD, ///< 4 vertices, 6 indices
    BAND,         ///< 66 vertices: 11 squares side by side as a triangle list
    SHAPE_COUNT
};

struct SShapeRange
{
    // Half-open: `End` is one past the shape's last vertex, so `End - First` is the vertex count.
    std::uint32_t First, End;
};

// Keeps one set of shapes in shared buffers for every test. A test makes renderers and materials,
// draws shapes or rectangles once with batching off and once with it on, and compares the frames
// and the logged GL draw calls.
class GLBatching : private SSingleThreadedRenderer, public test::GLDriverTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because `buildGeometry` creates its buffers through
        // the driver.
        test::GLDriverTest::SetUp();
        buildGeometry();
    }
    // Waits for queued GL work to complete before the fixture's buffers and streams are destroyed.
    void TearDown() override { glFinish(); }

    /// A program registered with the driver's shader manager (so it has a batch baker), and a
    /// one-pass renderer around it built with automatic binding.
    boost::intrusive_ptr<CMaterialRenderer> renderer(const char* name, const char* vertexSource,
                                                     const char* fragmentSource)
    {
        const char* vs[] = {vertexSource, nullptr};
        const char* fs[] = {fragmentSource, nullptr};
        boost::intrusive_ptr<CGLSLShader> shader(new CGLSLShader(
            0, name, new CGLSLShaderCode("batch.vs", vs, EST_VERTEX, driver.get(), true),
            new CGLSLShaderCode("batch.fs", fs, EST_FRAGMENT, driver.get(), true), driver.get(), true));
        // `ASSERT_` macros need a void function, and this one returns a value. The checks
        // therefore only record a failure, and a caller may test the result for null itself.
        EXPECT_NE(shader->getProgram(), 0u);
        EXPECT_TRUE(driver->getShaderManager()->addShader(shader));
        CMaterialRendererManager& manager = *driver->getMaterialRendererManager();
        // The calls nest: the pass goes into the open technique and the technique into the open
        // renderer. Only closing the renderer yields the id by which it can be fetched, with
        // 0xFFFF standing for failure.
        manager.beginMaterialRenderer(name, true);
        manager.beginTechnique("t", true);
        manager.addRenderPass(shader, detail::renderpass::SRenderState());
        manager.endTechnique(true, 0);
        const std::uint16_t id = manager.endMaterialRenderer();
        EXPECT_NE(id, 0xFFFF);
        return manager.get(id);
    }

    boost::intrusive_ptr<CMaterial> tinted(const boost::intrusive_ptr<CMaterialRenderer>& r, const char* name,
                                           float red, float green, float blue)
    {
        // Each call makes a separate material object, even for equal colours. The tests use that
        // to tell equal values from the same object.
        auto material = CMaterial::allocate(r, name, 0);
        EXPECT_TRUE(material->setParameter(r->getParameterID("Tint"), 0u,
                                           core::vector4d<float>(red, green, blue, 1.0f)));
        return material;
    }

    boost::intrusive_ptr<CMaterial> textured(const boost::intrusive_ptr<CMaterialRenderer>& r,
                                             const char* name, const boost::intrusive_ptr<ITexture>& texture)
    {
        auto material = CMaterial::allocate(r, name, 0);
        EXPECT_TRUE(material->setParameter(r->getParameterID("Texture"), 0u, texture));
        return material;
    }

    /// A 2 x 2 texture of four colours, one per texel.
    boost::intrusive_ptr<ITexture> texture(const char* name, std::uint8_t shade)
    {
        STextureDesc desc;
        desc.PixelFormat = R8G8B8A8;
        desc.Width = 2;
        desc.Height = 2;
        // Only one level of texels is supplied below.
        desc.HasMipmaps = false;
        boost::intrusive_ptr<ITexture> t = driver->createTexture(name, desc);
        // Red, green, blue and grey texels, all at strength `shade` and opaque. Two textures with
        // different shades thus differ in every texel, and a draw made with the wrong one shows up
        // in the pixels.
        std::uint8_t* data = new std::uint8_t[16]{shade, 0, 0,     255, 0,     shade, 0,     255,
                                                  0,     0, shade, 255, shade, shade, shade, 255};
        t->setData(data, true, true);
        return t;
    }

    // Collects all vertices in memory first, noting each shape's range, then uploads them and
    // describes the streams. The order matters: `streams` uses the finished buffers and the final
    // vertex count.
    void buildGeometry()
    {
        auto square = [&](float x, float y)
        {
            // Two triangles, counter-clockwise.
            const SVertex v[6] = {{x, y, 0.5f, 0, 0},     {x + Q, y, 0.5f, 1, 0},     {x, y + Q, 0.5f, 0, 1},
                                  {x + Q, y, 0.5f, 1, 0}, {x + Q, y + Q, 0.5f, 1, 1}, {x, y + Q, 0.5f, 0, 1}};
            vertices.insert(vertices.end(), v, v + 6);
        };
        // `begin` and `end` bracket a shape by taking the vertex count before and after it is
        // appended. Everything added between them belongs to that shape.
        auto begin = [&](EShape shape) { ranges[shape].First = static_cast<std::uint32_t>(vertices.size()); };
        auto end = [&](EShape shape) { ranges[shape].End = static_cast<std::uint32_t>(vertices.size()); };

        begin(LIST_QUAD);
        square(0, 0);
        end(LIST_QUAD);
        begin(STRIP_QUAD);
        // Strip order zigzags: lower left, lower right, upper left, upper right. The second
        // triangle reuses the last two corners of the first.
        vertices.insert(vertices.end(),
                        {{0, 0, 0.5f, 0, 0}, {Q, 0, 0.5f, 1, 0}, {0, Q, 0.5f, 0, 1}, {Q, Q, 0.5f, 1, 1}});
        end(STRIP_QUAD);
        begin(FAN_SQUARE);
        // Centre plus five rim points gives four triangles. Repeating the first corner closes the
        // square.
        vertices.insert(vertices.end(), {{Q / 2, Q / 2, 0.5f, 0.5f, 0.5f},
                                         {0, 0, 0.5f, 0, 0},
                                         {Q, 0, 0.5f, 1, 0},
                                         {Q, Q, 0.5f, 1, 1},
                                         {0, Q, 0.5f, 0, 1},
                                         {0, 0, 0.5f, 0, 0}});
        end(FAN_SQUARE);
        begin(INDEXED_QUAD);
        vertices.insert(vertices.end(),
                        {{0, 0, 0.5f, 0, 0}, {Q, 0, 0.5f, 1, 0}, {Q, Q, 0.5f, 1, 1}, {0, Q, 0.5f, 0, 1}});
        end(INDEXED_QUAD);
        begin(BAND);
        // The squares are `Q` wide but start `Q / 2` apart, so neighbours overlap by half and the
        // band spans 10 × Q / 2 + Q = 6 Q.
        for (int k = 0; k < 11; ++k)
            square(k * Q / 2, 0);
        end(BAND);

        // A colour per vertex, from its number.
        for (std::uint32_t v = 0; v < vertices.size(); ++v)
            colours.push_back(SColor(static_cast<std::uint8_t>(64 + (v * 37) % 192),
                                     static_cast<std::uint8_t>(64 + (v * 91) % 192), 200, 255));
        // Indices count from the start of the shared vertex buffer, not from the shape. The shapes
        // before this one take 6 + 4 + 6 vertices, so the first index is 16 and the list reads 16,
        // 17, 18, 16, 18, 19.
        const std::uint32_t i = ranges[INDEXED_QUAD].First;
        indices = {static_cast<std::uint16_t>(i),     static_cast<std::uint16_t>(i + 1),
                   static_cast<std::uint16_t>(i + 2), static_cast<std::uint16_t>(i),
                   static_cast<std::uint16_t>(i + 2), static_cast<std::uint16_t>(i + 3)};

        vertexBuffer = driver->createBuffer(EBT_VERTEX, EBU_STATIC,
                                            static_cast<std::uint32_t>(vertices.size() * sizeof(SVertex)),
                                            vertices.data(), false);
        colourBuffer = driver->createBuffer(
            EBT_VERTEX, EBU_STATIC, static_cast<std::uint32_t>(colours.size() * 4), colours.data(), false);
        // Six 16-bit indices make the 12 bytes.
        indexBuffer = driver->createBuffer(EBT_INDEX, EBU_CLIENT_MEMORY, 12, indices.data(), false);
        // Both stream sets refer to the same vertex buffer, and they differ only in whether a
        // colour stream is present.
        withColour = streams(true);
        withoutColour = streams(false);
    }

    boost::intrusive_ptr<CVertexStreams> streams(bool colour)
    {
        // The position bit is left out because `allocate` adds that stream anyway.
        std::uint32_t mask = 1u << EVA_TEXCOORD0;
        if (colour)
            mask |= 1u << EVA_COLOR0;
        boost::intrusive_ptr<CVertexStreams> s = CVertexStreams::allocate(mask);
        EXPECT_TRUE(test::describeStream(*s, EVA_POSITION, vertexBuffer, 0, EVAVT_FLOAT, 3, sizeof(SVertex)));
        EXPECT_TRUE(
            test::describeStream(*s, EVA_TEXCOORD0, vertexBuffer, 12, EVAVT_FLOAT, 2, sizeof(SVertex)));
        if (colour)
        {
            // Colours live in a buffer of their own, so they step by 4 bytes while the other
            // streams step by `sizeof(SVertex)`.
            EXPECT_TRUE(test::describeStream(*s, EVA_COLOR0, colourBuffer, 0, EVAVT_UBYTE, 4, 4));
        }
        // The count covers the whole buffer, not one shape; each draw narrows it with its own
        // vertex range.
        s->setVertexCount(static_cast<std::uint32_t>(vertices.size()));
        return s;
    }

    /// Draws `shape` with its lower-left corner at (x, y), scaled by `scale`, through the
    /// driver's draw dispatch.
    void shape(EShape which, float x, float y, float scale = 1.0f, bool colour = true)
    {
        core::CMatrix4<float> world;
        // The shapes start at the origin, so scaling keeps the lower-left corner in place and the
        // translation then puts it at (x, y). Depth keeps a scale of 1.
        world.setScale(core::vector3d<float>(scale, scale, 1.0f));
        world.setTranslation(core::vector3d<float>(x, y, 0.0f));
        driver->setTransform(ETS_WORLD, world);
        const SShapeRange r = ranges[which];
        const std::uint32_t n = r.End - r.First;
        // Indexed by `EShape`. The entry for `INDEXED_QUAD` only keeps the positions aligned,
        // since that shape takes the other branch below.
        static const E_PRIMITIVE_TYPE types[SHAPE_COUNT] = {EPT_TRIANGLES, EPT_TRIANGLE_STRIP,
                                                            EPT_TRIANGLE_FAN, EPT_TRIANGLES, EPT_TRIANGLES};
        // The indexed quad passes 6 indices but a range of 4 vertices. The other shapes have no
        // index buffer, so their count is the length of the range.
        const CPrimitiveStream primitives =
            which == INDEXED_QUAD
                ? CPrimitiveStream(indexBuffer, 0, 6, r.First, r.End, EIT_16BIT, EPT_TRIANGLES)
                : CPrimitiveStream(nullptr, 0, n, r.First, r.End, EIT_NONE, types[which]);
        driver->draw(colour ? withColour : withoutColour, primitives);
    }

    /// The whole window, RGBA rows from the bottom.
    std::vector<std::uint8_t> frame()
    {
        std::vector<std::uint8_t> pixels(1024 * 600 * 4);
        // GL returns the bottom row first, so row 0 of the result is the lowest row of the window.
        glReadPixels(0, 0, 1024, 600, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    // `y` counts from the bottom, as in `frame`. The channels come back as ints, so they can be
    // compared with a tolerance and print as numbers.
    std::vector<int> pixel(const std::vector<std::uint8_t>& f, int x, int y)
    {
        const std::uint8_t* p = &f[(static_cast<std::size_t>(y) * 1024 + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

    void clear()
    {
        test::ScopedMesaLeakIgnore ignore;
        driver->setClearColor(SColor(0, 0, 0, 255));
        driver->clearBuffers(3);
    }

    // Adds up both kinds of GL draw call, so the total does not depend on whether a draw goes out
    // with or without indices.
    static int drawCalls() { return GLCallLog::of("glDrawElements") + GLCallLog::of("glDrawArrays"); }

    std::vector<SVertex> vertices;
    std::vector<SColor> colours;
    std::vector<std::uint16_t> indices;
    // Filled by `buildGeometry` and read by `shape`.
    SShapeRange ranges[SHAPE_COUNT] = {};
    boost::intrusive_ptr<IBuffer> vertexBuffer, colourBuffer, indexBuffer;
    boost::intrusive_ptr<CVertexStreams> withColour, withoutColour;
};

TEST_F(GLBatching, SameSequenceGivesTheSamePixelsWithBatchingOnAndOff)
{
    auto coloured = renderer("coloured", ColouredVertex, ColouredFragment);
    auto texturedRenderer = renderer("textured", TexturedColouredVertex, TexturedColouredFragment);
    // Stops the test here if a renderer is missing, because the material helpers below use it at
    // once.
    ASSERT_NE(coloured, nullptr);
    ASSERT_NE(texturedRenderer, nullptr);
    auto warm = tinted(coloured, "warm", 1.0f, 0.5f, 0.25f);
    // A different object with the same tint as `warm`: the expected count holds only if runs are
    // compared by value rather than by identity.
    auto warmAgain = tinted(coloured, "warm again", 1.0f, 0.5f, 0.25f);
    auto cool = tinted(coloured, "cool", 0.25f, 0.5f, 1.0f);
    auto bright = texture("bright", 255);
    auto dim = texture("dim", 128);
    auto brightMaterial = textured(texturedRenderer, "bright", bright);
    auto dimMaterial = textured(texturedRenderer, "dim", dim);

    auto sequence = [&]
    {
        test::ScopedMesaLeakIgnore ignore;
        // Each pass starts from a cleared window, so nothing from the direct pass can hide a shape
        // missing from the batched one.
        clear();
        driver->setMaterial(warm, 0, nullptr);
        shape(LIST_QUAD, -0.875f, 0.625f);
        // List, strip, fan and indexed shapes share a material on purpose, with varying scales.
        // Putting them into one draw needs a common primitive type and each shape's own world
        // transform applied to its vertices.
        shape(STRIP_QUAD, -0.625f, 0.625f, 2.0f);
        shape(FAN_SQUARE, -0.25f, 0.625f);
        driver->setMaterial(warmAgain, 0, nullptr); // equal values: the same run
        shape(INDEXED_QUAD, 0.0f, 0.625f, 0.5f);
        shape(LIST_QUAD, 0.25f, 0.625f, 1.0f, false); // no colour stream: white
        driver->setMaterial(cool, 0, nullptr);
        shape(STRIP_QUAD, -0.875f, 0.25f);
        shape(FAN_SQUARE, -0.625f, 0.25f, 2.0f);
        driver->setMaterial(warm, 0, nullptr);
        shape(LIST_QUAD, -0.25f, 0.25f);
        shape(BAND, -0.875f, -0.25f); // over 64 vertices: drawn alone, between runs
        shape(STRIP_QUAD, 0.25f, 0.25f);
        driver->setMaterial(brightMaterial, 0, nullptr);
        shape(STRIP_QUAD, -0.875f, -0.625f, 2.0f);
        shape(FAN_SQUARE, -0.5f, -0.625f, 2.0f, false);
        driver->setMaterial(dimMaterial, 0, nullptr); // another texture: another run
        shape(INDEXED_QUAD, -0.125f, -0.625f, 2.0f);
        // A batch still being collected has to be sent before the calls are counted and the pixels
        // read; otherwise the last run could be absent from both.
        driver->flush();
        glFinish();
    };

    driver->setOption(EVDO_BATCHING, false);
    // Both passes add to the same log, so it is emptied before each to count that pass alone.
    GLCallLog::counts().clear();
    sequence();
    const int directCalls = drawCalls();
    const std::vector<std::uint8_t> direct = frame();

    driver->setOption(EVDO_BATCHING, true);
    GLCallLog::counts().clear();
    sequence();
    const int batchedCalls = drawCalls();
    const std::vector<std::uint8_t> batched = frame();
    driver->setOption(EVDO_BATCHING, false);

    // One GL call per `shape` call in the sequence.
    EXPECT_EQ(directCalls, 13);
    // warm (5 draws), cool (2), warm (1), the band alone, warm (1), bright (2), dim (1).
    EXPECT_EQ(batchedCalls, 7);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < direct.size(); i += 4)
        if (std::memcmp(&direct[i], &batched[i], 4) != 0)
            ++differing;
    // The frames must agree exactly in all four channels, with no tolerance.
    EXPECT_EQ(differing, 0u);

    // Something was drawn where the shapes are, nothing elsewhere (window row = 300 + 300 y).
    auto at = [&](float x, float y)
    { return pixel(batched, static_cast<int>(512 + 512 * x), static_cast<int>(300 + 300 * y)); };
    // The clear colour set in `clear`.
    const std::vector<int> black = {0, 0, 0, 255};
    // The uncoloured quad: white, tinted warm.
    const std::vector<int> white = at(0.25f + Q / 2, 0.625f + Q / 2);
    // The tint is (1, 0.5, 0.25): 255 × 0.5 = 127.5 and 255 × 0.25 = 63.75. The tolerance of 1 on
    // the two fractional channels allows for rounding either way.
    EXPECT_EQ(white[0], 255);
    EXPECT_NEAR(white[1], 128, 1);
    EXPECT_NEAR(white[2], 64, 1);
    // The band's last square, the indexed quad drawn at half size, the dim texture's quad.
    EXPECT_NE(at(-0.875f + 5.25f * Q, -0.25f + Q / 2), black);
    // At half scale the quad is `Q / 2` wide, so `Q / 4` from its corner is its centre.
    EXPECT_NE(at(0.0f + Q / 4, 0.625f + Q / 4), black);
    EXPECT_NE(at(-0.125f + Q, -0.625f + Q), black);
    // Pixel (896, 37): below the lowest row of shapes, which starts at y = -0.625, and right of
    // its last quad, which ends at x = 0.125.
    EXPECT_EQ(at(0.75f, -0.875f), black);
}

TEST_F(GLBatching, TwoDimensionalRectanglesBatchThroughTheBaker)
{
    auto coloured = renderer("coloured", ColouredVertex, ColouredFragment);
    auto texturedRenderer = renderer("textured", TexturedColouredVertex, TexturedColouredFragment);
    auto warm = tinted(coloured, "warm", 1.0f, 0.5f, 0.25f);
    auto bright = texture("bright", 255);
    auto dim = texture("dim", 128);
    auto brightMaterial = textured(texturedRenderer, "bright", bright);
    auto dimMaterial = textured(texturedRenderer, "dim", dim);
    const SColor white(255, 255, 255, 255);
    // One colour per corner, all different, so corners mixed up while batching would change the
    // blend across the rectangle.
    const SColor shaded[4] = {SColor(255, 255, 255, 255), SColor(255, 128, 128, 255),
                              SColor(128, 255, 128, 255), SColor(128, 128, 255, 255)};
    // The whole 2 x 2 texture.
    const core::rect<int> texels(0, 0, 2, 2);

    // 2D mode batches: runs of rectangles with one material leave as one draw. The same with
    // batching switched off inside 2D mode draws each rectangle on its own.
    auto sequence = [&](bool batching)
    {
        test::ScopedMesaLeakIgnore ignore;
        clear();
        driver->beginScene();
        // Entering 2D mode turns batching on. The direct pass must therefore switch it off after
        // this call, since an earlier setting would be overridden.
        driver->beginScene2D();
        if (!batching)
            driver->setOption(EVDO_BATCHING, false);
        driver->setMaterial(brightMaterial, 0, nullptr);
        driver->draw2DRectangle(core::rect<int>(10, 10, 74, 74), texels, nullptr, nullptr);
        driver->draw2DRectangle(core::rect<int>(100, 10, 228, 74), texels, shaded, nullptr);
        // Lies inside the 64-pixel square at (250, 10) and trims it on all four sides. The clipped
        // rectangle still shares a run with the two before it.
        const core::rect<int> clip(260, 20, 300, 60);
        driver->draw2DRectangle(core::rect<int>(250, 10, 314, 74), texels, shaded, &clip);
        driver->setMaterial(dimMaterial, 0, nullptr);
        driver->draw2DRectangle(core::rect<int>(10, 100, 74, 164), texels, nullptr, nullptr);
        // The source rectangle covers a single texel, the one from (1, 1) to (2, 2).
        driver->draw2DRectangle(core::rect<int>(100, 100, 164, 164), core::rect<int>(1, 1, 2, 2), shaded,
                                nullptr);
        driver->setMaterial(warm, 0, nullptr);
        // White at every corner leaves the material's tint as the only colour, which makes the
        // pixel check below predictable.
        const SColor flat[4] = {white, white, white, white};
        driver->draw2DRectangle(core::rect<int>(200, 100, 264, 164), texels, flat, nullptr);
        // `bright` was used before, but the dim and warm runs lie between. This rectangle cannot
        // join the first run without changing the draw order, so it counts as a fourth run.
        driver->setMaterial(brightMaterial, 0, nullptr);
        driver->draw2DRectangle(core::rect<int>(300, 100, 364, 164), texels, nullptr, nullptr);
        driver->endScene2D();
        driver->endScene();
        glFinish();
        // The driver's own count of 2D draws, read once the scene has ended. It is checked beside
        // the logged GL calls, so the two have to agree.
        return driver->getDrawCall2DCount();
    };

    GLCallLog::counts().clear();
    const std::uint32_t direct = sequence(false);
    const int directCalls = drawCalls();
    const std::vector<std::uint8_t> directFrame = frame();
    GLCallLog::counts().clear();
    const std::uint32_t batched = sequence(true);
    const int batchedCalls = drawCalls();
    const std::vector<std::uint8_t> batchedFrame = frame();
    EXPECT_FALSE(driver->getOption(EVDO_BATCHING)) << "2D mode gives batching back as it found it";

    // One draw for each of the seven rectangles.
    EXPECT_EQ(direct, 7u);
    EXPECT_EQ(directCalls, 7);
    // bright (3 rectangles), dim (2), warm (1), bright (1).
    EXPECT_EQ(batched, 4u);
    EXPECT_EQ(batchedCalls, 4);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < directFrame.size(); i += 4)
        if (std::memcmp(&directFrame[i], &batchedFrame[i], 4) != 0)
            ++differing;
    EXPECT_EQ(differing, 0u);

    // Screen row y is window row 599 - y. The flat warm rectangle: white tinted warm; the clip
    // leaves nothing left of x 260.
    const std::vector<int> warmPixel = pixel(batchedFrame, 230, 599 - 130);
    EXPECT_EQ(warmPixel[0], 255);
    EXPECT_NEAR(warmPixel[1], 128, 1);
    EXPECT_NEAR(warmPixel[2], 64, 1);
    // Inside both the rectangle and the clip, so something must have been drawn.
    EXPECT_NE(pixel(batchedFrame, 270, 599 - 40), (std::vector<int>{0, 0, 0, 255}));
    // x = 255 is inside the rectangle, which starts at 250, but left of the clip, so the
    // background must still show.
    EXPECT_EQ(pixel(batchedFrame, 255, 599 - 40), (std::vector<int>{0, 0, 0, 255}));
}

} // namespace

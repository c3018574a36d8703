/*
 * Draws small shapes through the OpenGL ES 2 driver in a headless window and checks either the
 * pixels read back, the counted OpenGL calls or the driver's matrix state. The fixture builds what
 * a draw needs in order: a linked program, a renderer that binds its uniforms to named parameters,
 * a material holding the values, then vertex streams. A test makes the material current, draws and
 * inspects the result. The driver keeps its state between draws, so tests that compare several
 * draws clear the target or the call counts in between.
 */
#include "GLDriverTestUtil.h"

#include "engine/core/vector4d.h"
#include "engine/video/CGLSLShader.h"
#include "engine/video/CGLSLShaderCode.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CPrimitiveStream.h"
#include "engine/video/CVertexStreams.h"
#include "tools/video/GLDrawPrograms.h"
#include "tools/video/MaterialRendererBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace vitrel;
using namespace vitrel::video;
using test::GLCallLog;

using test::ColouredFragment;
using test::ColouredVertex;
// The names inside the source matter: Position and TexCoord0 are fed by the vertex streams, while
// WorldViewProjectionMatrix matches no material parameter in these tests and is left to the
// driver.
const char* const TexturedVertex = "attribute vec3 Position;\n"
                                   "attribute vec2 TexCoord0;\n"
                                   "uniform mat4 WorldViewProjectionMatrix;\n"
                                   "varying vec2 uv;\n"
                                   "void main() { uv = TexCoord0; gl_Position = WorldViewProjectionMatrix * "
                                   "vec4(Position, 1.0); }\n";
// The sampler's name is the key by which renderer() ties it to the material parameter "Texture",
// so the two must be renamed together.
const char* const TexturedFragment = "precision mediump float;\n"
                                     "uniform sampler2D Texture;\n"
                                     "varying vec2 uv;\n"
                                     "void main() { gl_FragColor = texture2D(Texture, uv); }\n";

/// One vertex of the test geometry: position (z 0.5 lies inside the depth range) and texture
/// coordinates, followed by a colour in a stream of its own.
struct SVertex
{
    // Five packed floats make 20 bytes, with U at byte 12. streams() hard-codes that offset, so a
    // field added or moved here needs a change there too.
    float X, Y, Z, U, V;
};

/// Runs the software renderer on the test's own thread: the leak checker stops every thread at
/// exit, and the renderer's worker threads make its tracer fault while they are parked in draws.
struct SSingleThreadedRenderer
{
    SSingleThreadedRenderer() { setenv("LP_NUM_THREADS", "0", 1); }
};

// The order of the bases matters: bases are constructed from left to right, so the environment
// variable is set before GLDriverTest creates its window and context.
class GLDraw : private SSingleThreadedRenderer, public test::GLDriverTest
{
protected:
    // Google Test calls this before the fixture is destroyed, so the context member still exists
    // and glFinish has something to act on.
    void TearDown() override
    {
        // Let the software renderer's threads finish their work before the context goes.
        glFinish();
    }

    // Compiles both stages and links them. The check is EXPECT_NE because ASSERT macros cannot be
    // used in a function that returns a value; after a failed link the test is marked as failed
    // but goes on with the returned shader.
    boost::intrusive_ptr<CGLSLShader> program(const char* vertexSource, const char* fragmentSource)
    {
        // No element count is passed with the source arrays, so the null pointer marks their end.
        const char* vs[] = {vertexSource, nullptr};
        const char* fs[] = {fragmentSource, nullptr};
        boost::intrusive_ptr<CGLSLShaderCode> vertex(
            new CGLSLShaderCode("draw.vs", vs, EST_VERTEX, driver.get(), true));
        boost::intrusive_ptr<CGLSLShaderCode> fragment(
            new CGLSLShaderCode("draw.fs", fs, EST_FRAGMENT, driver.get(), true));
        boost::intrusive_ptr<CGLSLShader> shader(
            new CGLSLShader(1, "draw", vertex, fragment, driver.get(), true));
        EXPECT_NE(shader->getProgram(), 0u);
        return shader;
    }

    /// A one-technique renderer over `shaders` (one pass each) whose parameters are `names` (the
    /// program parameters of those names bind them); automatic parameters bind nothing.
    struct SParameter
    {
        // Compared with the uniform's name up to any '[', so an array is listed by its bare name,
        // such as "Bones".
        const char* Name;
        std::uint16_t Type;
        std::uint8_t ValueType;
        // Number of elements: 1 for a plain value, 3 for the Bones array.
        std::uint32_t ArraySize;
    };
    // The position in `parameters` becomes the parameter's index in the material, which is why
    // tests with one parameter set index 0. `states` may be shorter than `shaders`; passes beyond
    // its end get a default render state.
    boost::intrusive_ptr<CMaterialRenderer>
    renderer(const std::vector<boost::intrusive_ptr<CGLSLShader>>& shaders,
             const std::vector<SParameter>& parameters,
             const std::vector<detail::renderpass::SRenderState>& states = {})
    {
        test::CMaterialRendererBuilder builder;
        for (const SParameter& p : parameters)
            builder.parameter(p.Name, p.Type, p.ValueType, p.ArraySize);
        builder.technique("main");
        for (std::size_t s = 0; s < shaders.size(); ++s)
        {
            // One entry per shader parameter, in the shader's own order, holding the index of the
            // material parameter that feeds it. 0xFFFF means that no material parameter does, as
            // for WorldViewProjectionMatrix.
            std::vector<std::uint16_t> bindings;
            // Only the vertex stage's list is walked, yet the tests bind the fragment shader's
            // sampler through it, so they rely on that list covering uniforms of the whole
            // program.
            for (std::uint16_t i = 0; i < shaders[s]->getParameterCount(ESS_VERTEX); ++i)
            {
                const SShaderParameterDef& def = shaders[s]->getParameter(ESS_VERTEX, i);
                std::uint16_t bound = 0xFFFF;
                // A uniform called "Bones[0]" is compared as "Bones". Without a bracket find()
                // returns npos and substr() keeps the whole name. The loop does not stop at a
                // match, so the last of several equal names would win.
                for (std::size_t k = 0; k < parameters.size(); ++k)
                    if (std::string(def.Name.c_str()).substr(0, std::string(def.Name.c_str()).find('[')) ==
                        parameters[k].Name)
                        bound = static_cast<std::uint16_t>(k);
                bindings.push_back(bound);
            }
            builder.pass(shaders[s], bindings,
                         s < states.size() ? states[s] : detail::renderpass::SRenderState());
        }
        return builder.build(driver.get());
    }

    /// Streams over `vertices` (Position, TexCoord0 interleaved) and, when given, a colour stream.
    boost::intrusive_ptr<CVertexStreams> streams(std::vector<SVertex>& vertices, std::vector<SColor>* colours,
                                                 E_BUFFER_USAGE usage)
    {
        // The mask names only the streams besides the position, which is described below without a
        // bit being set for it here.
        std::uint32_t mask = 1u << EVA_TEXCOORD0;
        if (colours)
            mask |= 1u << EVA_COLOR0;
        boost::intrusive_ptr<CVertexStreams> s = CVertexStreams::allocate(mask);
        // The vectors come in by non-const reference, so a caller cannot pass a temporary. The
        // tests keep them in scope until their last draw, which matters for client memory usage;
        // keep it that way when adding a test.
        boost::intrusive_ptr<IBuffer> buffer = driver->createBuffer(
            EBT_VERTEX, usage, static_cast<std::uint32_t>(vertices.size() * sizeof(SVertex)), vertices.data(),
            false);
        // Both attributes share one buffer and step by 20 bytes: the position is three floats at
        // byte 0, the texture coordinates two floats at byte 12.
        describe(*s, EVA_POSITION, buffer, 0, EVAVT_FLOAT, 3, sizeof(SVertex));
        describe(*s, EVA_TEXCOORD0, buffer, 12, EVAVT_FLOAT, 2, sizeof(SVertex));
        if (colours)
        {
            boost::intrusive_ptr<IBuffer> colourBuffer = driver->createBuffer(
                EBT_VERTEX, usage, static_cast<std::uint32_t>(colours->size() * 4), colours->data(), false);
            // Colours are four unsigned bytes each, tightly packed, so the stride is 4 and the
            // buffer takes 4 bytes per vertex.
            describe(*s, EVA_COLOR0, colourBuffer, 0, EVAVT_UBYTE, 4, 4);
        }
        s->setVertexCount(static_cast<std::uint32_t>(vertices.size()));
        return s;
    }
    // Kept apart from streams() because ASSERT_TRUE needs a function returning void. A failure
    // leaves only this function: the test is marked as failed, but streams() carries on.
    static void describe(CVertexStreams& s, E_VERTEX_ATTRIBUTE attribute,
                         const boost::intrusive_ptr<IBuffer>& buffer, std::uint32_t offset,
                         std::uint16_t valueType, std::uint16_t components, std::uint16_t stride)
    {
        ASSERT_TRUE(test::describeStream(s, attribute, buffer, offset, valueType, components, stride));
    }

    boost::intrusive_ptr<ITexture> solidTexture(const char* name, std::uint8_t r, std::uint8_t g,
                                                std::uint8_t b)
    {
        // 2 x 2 pixels of 4 bytes give the 16 bytes filled below. As every texel is equal, the
        // sampled colour does not depend on filtering or on the exact texture coordinates.
        STextureDesc desc;
        desc.PixelFormat = R8G8B8A8;
        desc.Width = 2;
        desc.Height = 2;
        desc.HasMipmaps = false;
        boost::intrusive_ptr<ITexture> texture = driver->createTexture(name, desc);
        std::uint8_t* data = new std::uint8_t[16];
        for (int i = 0; i < 16; i += 4)
        {
            data[i] = r;
            data[i + 1] = g;
            data[i + 2] = b;
            data[i + 3] = 255;
        }
        texture->setData(data, true, true);
        return texture;
    }

    void use(const boost::intrusive_ptr<CMaterial>& material) { driver->setMaterial(material, 0, nullptr); }

    // Calls drawImpl directly so that a test sees its result: false means the draw was refused.
    // The leak exemption covers just this one call.
    bool draw(const boost::intrusive_ptr<CVertexStreams>& s, const CPrimitiveStream& primitives)
    {
        test::ScopedMesaLeakIgnore ignore;
        return driver->drawImpl(s, primitives, nullptr);
    }

    // Opaque black is the background that tests expect wherever nothing was drawn. Clearing
    // between draws keeps the pixels of one draw from passing for those of the next.
    void clear()
    {
        test::ScopedMesaLeakIgnore ignore;
        driver->setClearColor(SColor(0, 0, 0, 255));
        driver->clearBuffers(3);
    }

    /// RGBA of window pixel (x, y), lower-left origin.
    std::vector<int> pixel(int x, int y)
    {
        // If the read fails, the zeros stay, and their alpha of 0 differs from the 255 that every
        // expected colour here has. A failed read therefore cannot pass for the black background.
        unsigned char rgba[4] = {0, 0, 0, 0};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    /// Two triangles covering the left half of the window in clip space.
    static std::vector<SVertex> leftHalf()
    {
        // x from -1 to 0 covers pixel columns 0 to 511 of 1024, so a test samples column 100 for
        // the shape and 900 for the background. Both triangles wind counter-clockwise.
        return {{-1, -1, 0.5f, 0, 0}, {0, -1, 0.5f, 1, 0}, {-1, 1, 0.5f, 0, 1},
                {0, -1, 0.5f, 1, 0},  {0, 1, 0.5f, 1, 1},  {-1, 1, 0.5f, 0, 1}};
    }
};

// Colours come through within one step of rounding.
void expectColour(const std::vector<int>& actual, const std::vector<int>& expected)
{
    // Stops here on a length mismatch, since the loop indexes `expected` by the size of `actual`.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1) << "component " << i;
}

TEST_F(GLDraw, ColouredTrianglesAndTheDefaultColourOfAMissingStream)
{
    auto shader = program(ColouredVertex, ColouredFragment);
    auto r = renderer({shader}, {{"Tint", ESPT_CONSTANT, ESPVT_FLOAT4, 1}});
    ASSERT_NE(r, nullptr);
    auto material = CMaterial::allocate(r, "coloured", 0);
    const core::vector4d<float> tint(1.0f, 1.0f, 0.5f, 1.0f);
    ASSERT_TRUE(material->setParameter(0, 0u, tint));
    use(material);

    std::vector<SVertex> vertices = leftHalf();
    std::vector<SColor> colours(6, SColor(200, 40, 100, 255));
    clear();
    ASSERT_TRUE(draw(streams(vertices, &colours, EBU_CLIENT_MEMORY),
                     CPrimitiveStream(nullptr, 0, 6, 0, 6, EIT_NONE, EPT_TRIANGLES)));
    // Vertex colour times tint: 200 x 1, 40 x 1 and 100 x 0.5 give 200, 40, 50.
    expectColour(pixel(100, 300), {200, 40, 50, 255});
    expectColour(pixel(900, 300), {0, 0, 0, 255});

    // Without a colour stream the program reads white: the tint alone.
    clear();
    ASSERT_TRUE(draw(streams(vertices, nullptr, EBU_CLIENT_MEMORY),
                     CPrimitiveStream(nullptr, 0, 6, 0, 6, EIT_NONE, EPT_TRIANGLES)));
    // Blue is 0.5 x 255 = 127.5, which may round either way; the tolerance of one step accepts
    // both 127 and 128.
    expectColour(pixel(100, 300), {255, 255, 128, 255});
}

TEST_F(GLDraw, TexturedQuadsFromClientAndOpenGLBuffersIndexedAndNot)
{
    auto shader = program(TexturedVertex, TexturedFragment);
    auto r = renderer({shader}, {{"Texture", ESPT_TEXTURE, ESPVT_SAMPLER2D, 1}});
    ASSERT_NE(r, nullptr);
    auto material = CMaterial::allocate(r, "textured", 0);
    boost::intrusive_ptr<ITexture> texture = solidTexture("blue", 20, 60, 240);
    ASSERT_TRUE(material->setParameter(0, 0u, texture));
    use(material);

    // A quad in the order the soft quads expect: 0 and 2 opposite corners.
    std::vector<SVertex> quad = {
        {-1, -1, 0.5f, 0, 0}, {0, -1, 0.5f, 1, 0}, {0, 1, 0.5f, 1, 1}, {-1, 1, 0.5f, 0, 1}};
    // Indexed quads go out as strips of 4: corner order 0, 1, 3, 2.
    std::vector<std::uint16_t> indices = {0, 1, 3, 2};
    // The same four checks run for both kinds of buffer, as the source of vertices and indices
    // should not change the picture.
    for (E_BUFFER_USAGE usage : {EBU_CLIENT_MEMORY, EBU_STATIC})
    {
        SCOPED_TRACE(usage == EBU_STATIC ? "OpenGL buffers" : "client memory");
        auto s = streams(quad, nullptr, usage);
        clear();
        ASSERT_TRUE(draw(s, CPrimitiveStream(nullptr, 0, 4, 0, 4, EIT_NONE, EPT_QUADS)));
        expectColour(pixel(100, 100), {20, 60, 240, 255});
        expectColour(pixel(700, 100), {0, 0, 0, 255});

        // Four 16-bit indices take 8 bytes.
        boost::intrusive_ptr<IBuffer> indexBuffer =
            driver->createBuffer(EBT_INDEX, usage, 8, indices.data(), false);
        clear();
        ASSERT_TRUE(draw(s, CPrimitiveStream(indexBuffer, 0, 4, 0, 4, EIT_16BIT, EPT_QUADS)));
        // This pixel lies in the second triangle of the strip, corners 1, 3 and 2, so the strip's
        // last index must have been used as well.
        expectColour(pixel(100, 500), {20, 60, 240, 255});
        expectColour(pixel(700, 500), {0, 0, 0, 255});
    }
}

TEST_F(GLDraw, BindFailedTextureShowsTheBindFailedPlaceholder)
{
    auto shader = program(TexturedVertex, TexturedFragment);
    auto r = renderer({shader}, {{"Texture", ESPT_TEXTURE, ESPVT_SAMPLER2D, 1}});
    auto material = CMaterial::allocate(r, "failed", 0);
    boost::intrusive_ptr<ITexture> texture = solidTexture("broken", 20, 60, 240);
    // OpenGL gives no texture name: the bind fails.
    driver->GL.glGenTextures = [](GLsizei n, GLuint* names)
    {
        for (GLsizei i = 0; i < n; ++i)
            names[i] = 0;
    };
    driver->setTexture(0, texture.get(), ETT_2D);
    // Put back before the draw so that textures bound later get real names. This is the library
    // function and not the counting wrapper, so calls to it are no longer counted; this test reads
    // no counts.
    driver->GL.glGenTextures = &::glGenTextures;
    ASSERT_NE(texture->getStatus() & ITexture::ETS_BIND_FAILED, 0);
    ASSERT_TRUE(material->setParameter(0, 0u, texture));
    use(material);
    std::vector<SVertex> vertices = leftHalf();
    clear();
    ASSERT_TRUE(draw(streams(vertices, nullptr, EBU_CLIENT_MEMORY),
                     CPrimitiveStream(nullptr, 0, 6, 0, 6, EIT_NONE, EPT_TRIANGLES)));
    expectColour(pixel(100, 300), {55, 215, 55, 255});
}

// Checks how many OpenGL calls each kind of primitive turns into, not what it looks like. All
// vertices therefore share one point, and all indices may be 0.
TEST_F(GLDraw, DrawCallsOfQuadsAndLineMode)
{
    auto shader = program(ColouredVertex, ColouredFragment);
    auto r = renderer({shader}, {{"Tint", ESPT_CONSTANT, ESPVT_FLOAT4, 1}});
    auto material = CMaterial::allocate(r, "calls", 0);
    use(material);
    std::vector<SVertex> vertices(12, SVertex{0, 0, 0.5f, 0, 0});
    auto s = streams(vertices, nullptr, EBU_CLIENT_MEMORY);
    std::vector<std::uint16_t> indices(12, 0);
    boost::intrusive_ptr<IBuffer> indexBuffer =
        driver->createBuffer(EBT_INDEX, EBU_STATIC, 24, indices.data(), false);

    struct SCase
    {
        const char* name;
        E_POLYGON_MODE mode;
        bool indexed;
        E_PRIMITIVE_TYPE type;
        std::uint32_t count;
        // Expected number of glDrawElements calls; `arrays` is the same for glDrawArrays.
        int elements;
        int arrays;
    };
    // The counts follow from the grouping: 12 indices are 3 quads and so 3 strips, and 6 vertices
    // in line mode are 2 triangles and so 2 loops. Unindexed quads still go through
    // glDrawElements, once for the whole list.
    const SCase cases[] = {
        {"indexed quads go one strip each", EPM_FILL, true, EPT_QUADS, 12, 3, 0},
        {"unindexed quads are one triangle list", EPM_FILL, false, EPT_QUADS, 12, 1, 0},
        {"line-mode triangles are loops of three", EPM_LINE, false, EPT_TRIANGLES, 6, 0, 2},
        {"line-mode indexed triangles", EPM_LINE, true, EPT_TRIANGLES, 6, 2, 0},
        {"point mode is one draw", EPM_POINT, false, EPT_TRIANGLES, 6, 0, 1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        driver->setPolygonModeFront(c.mode);
        // The counts live in one static map shared by the whole process, so each case has to start
        // from empty.
        GLCallLog::counts().clear();
        const CPrimitiveStream primitives(c.indexed ? indexBuffer : nullptr, 0, c.count, 0, c.count,
                                          c.indexed ? EIT_16BIT : EIT_NONE, c.type);
        ASSERT_TRUE(draw(s, primitives));
        EXPECT_EQ(GLCallLog::of("glDrawElements"), c.elements);
        EXPECT_EQ(GLCallLog::of("glDrawArrays"), c.arrays);
    }
    driver->setPolygonModeFront(EPM_FILL);

    // Out of the tables: nothing is drawn.
    GLCallLog::counts().clear();
    // Six 32-bit indices would take 24 bytes, just what the buffer holds, so its size is no reason
    // for the refusal: the index type is.
    EXPECT_FALSE(draw(s, CPrimitiveStream(indexBuffer, 0, 6, 0, 6, EIT_32BIT, EPT_TRIANGLES)));
    EXPECT_EQ(GLCallLog::of("glDrawElements"), 0);
}

TEST_F(GLDraw, TwoPassBlendAddsTheSecondPass)
{
    auto shader = program(ColouredVertex, ColouredFragment);
    detail::renderpass::SRenderState additive;
    additive.setBits(1, 16, 1, 1); // blend on
    // Both blend factors are one, in bits 0 to 3 and 4 to 7 of word 0, so the second pass is added
    // to the first at full strength.
    additive.setBits(0, 0, 4, EBF_ONE);
    additive.setBits(0, 4, 4, EBF_ONE);
    // The same program serves both passes and both bind to the one Tint parameter, so setting it
    // once feeds the two.
    auto r = renderer({shader, shader}, {{"Tint", ESPT_CONSTANT, ESPVT_FLOAT4, 1}},
                      {detail::renderpass::SRenderState(), additive});
    auto material = CMaterial::allocate(r, "twice", 0);
    const core::vector4d<float> tint(0.25f, 0.5f, 0.125f, 1.0f);
    ASSERT_TRUE(material->setParameter(0, 0u, tint));
    use(material);
    std::vector<SVertex> vertices = leftHalf();
    clear();
    ASSERT_TRUE(draw(streams(vertices, nullptr, EBU_CLIENT_MEMORY),
                     CPrimitiveStream(nullptr, 0, 6, 0, 6, EIT_NONE, EPT_TRIANGLES)));
    // Each pass gives about 64, 128, 32. The sum is 128, 256 held at 255, and 64. With a single
    // pass, or without blending, red would stay at 64.
    expectColour(pixel(100, 300), {128, 255, 64, 255});
}

TEST_F(GLDraw, DerivedMatricesAreComputedOnceAfterTheirInputsChange)
{
    auto shader = program(ColouredVertex, ColouredFragment);
    auto r = renderer({shader}, {{"Tint", ESPT_CONSTANT, ESPVT_FLOAT4, 1}});
    auto material = CMaterial::allocate(r, "lazy", 0);
    use(material);
    std::vector<SVertex> vertices = leftHalf();
    auto s = streams(vertices, nullptr, EBU_CLIENT_MEMORY);
    const CPrimitiveStream primitives(nullptr, 0, 6, 0, 6, EIT_NONE, EPT_TRIANGLES);
    // This first draw brings the derived matrices up to date, so the count taken next is a settled
    // starting point.
    ASSERT_TRUE(draw(s, primitives));
    const std::uint32_t before = driver->getDerivedMatrixComputeCount();
    core::CMatrix4<float> world;
    world.setTranslation(core::vector3d<float>(0.5f, 0, 0));
    // The world is set twice with different values before the draw. Computing at each change would
    // raise the count by 2, while computing on demand raises it by 1.
    driver->setTransform(ETS_WORLD, world);
    world.setTranslation(core::vector3d<float>(1.0f, 0, 0));
    driver->setTransform(ETS_WORLD, world);
    EXPECT_EQ(driver->getDerivedMatrixComputeCount(), before) << "nothing is computed before the draw";
    ASSERT_TRUE(draw(s, primitives));
    EXPECT_EQ(driver->getDerivedMatrixComputeCount(), before + 1) << "P·V·W once";
    ASSERT_TRUE(draw(s, primitives));
    EXPECT_EQ(driver->getDerivedMatrixComputeCount(), before + 1) << "clean until the next change";
    // Only the entries a world change feeds are stale: W⁻¹ is, the view inverse is not.
    const std::uint32_t mask = driver->getDerivedMatrixDirtyMask();
    // Setting the same matrix again still marks its dependents stale. The old mask is kept in the
    // expected value because entries that were already stale stay so.
    driver->setTransform(ETS_WORLD, world);
    EXPECT_EQ(driver->getDerivedMatrixDirtyMask(), mask | 0xDCE7u);
}

TEST_F(GLDraw, TwoDimensionalProjectionMapsPixelsOntoTheViewport)
{
    // The material is set before 2D mode: in 2D mode materials join the batch.
    auto shader = program(ColouredVertex, ColouredFragment);
    auto r = renderer({shader}, {{"Tint", ESPT_CONSTANT, ESPVT_FLOAT4, 1}});
    auto material = CMaterial::allocate(r, "flat", 0);
    const core::vector4d<float> tint(1, 1, 1, 1);
    ASSERT_TRUE(material->setParameter(0, 0u, tint));
    use(material);
    driver->beginScene2D();
    const core::CMatrix4<float>& p = driver->getTransform(ETS_PROJECTION);
    // Applies the matrix to (x, y, 0, 1) in column-major order, with the translation in elements
    // 12 and 13. For (0, 0) only the translation is left: -1 and 1, the top left corner of clip
    // space.
    auto clip = [&](float x, float y, float* out)
    {
        const float* m = p.pointer();
        out[0] = m[0] * x + m[4] * y + m[12];
        out[1] = m[1] * x + m[5] * y + m[13];
    };
    float a[2], b[2];
    clip(0, 0, a);
    clip(1024, 600, b);
    EXPECT_FLOAT_EQ(a[0], -1.0f);
    EXPECT_FLOAT_EQ(a[1], 1.0f);
    EXPECT_FLOAT_EQ(b[0], 1.0f);
    EXPECT_FLOAT_EQ(b[1], -1.0f);

    // A rectangle lands on its pixels; a clipped one keeps its corner colours where it is left.
    clear();
    const SColor red(255, 0, 0, 255);
    const SColor colours[4] = {red, red, red, red};
    {
        // These calls do not go through draw(), so they need a leak exemption of their own.
        test::ScopedMesaLeakIgnore ignore;
        driver->draw2DRectangle(core::rect<int>(10, 20, 110, 70), core::rect<int>(0, 0, 0, 0), colours,
                                nullptr);
        const core::rect<int> clipArea(200, 200, 250, 250);
        driver->draw2DRectangle(core::rect<int>(150, 150, 300, 300), core::rect<int>(0, 0, 0, 0), colours,
                                &clipArea);
    }
    // Screen row y is window row 599 - y.
    expectColour(pixel(10, 599 - 20), {255, 0, 0, 255});
    expectColour(pixel(109, 599 - 69), {255, 0, 0, 255});
    expectColour(pixel(9, 599 - 20), {0, 0, 0, 255});
    expectColour(pixel(110, 599 - 69), {0, 0, 0, 255});
    // Cut to the clip area, the second rectangle starts at column 200 and ends at 249, so columns
    // 199 and 250 stay black although the unclipped shape covers them.
    expectColour(pixel(200, 599 - 200), {255, 0, 0, 255});
    expectColour(pixel(199, 599 - 200), {0, 0, 0, 255});
    expectColour(pixel(250, 599 - 249), {0, 0, 0, 255});
    driver->endScene2D();
}

// Multiplying all three matrices keeps every element of the array active, so that each one has a
// location from which the test can read it back.
const char* const MatrixArrayVertex = "attribute vec3 Position;\n"
                                      "uniform mat4 Bones[3];\n"
                                      "void main() { gl_Position = Bones[0] * Bones[1] * Bones[2] * "
                                      "vec4(Position, 1.0); }\n";
const char* const WhiteFragment = "precision mediump float;\n"
                                  "void main() { gl_FragColor = vec4(1.0); }\n";

TEST_F(GLDraw, MatrixArrayWithAnEmptyElementUploadsIdentity)
{
    auto shader = program(MatrixArrayVertex, WhiteFragment);
    auto r = renderer({shader}, {{"Bones", ESPT_CONSTANT, ESPVT_FLOAT4X4, 3}});
    ASSERT_NE(r, nullptr);
    auto material = CMaterial::allocate(r, "bones", 0);
    core::CMatrix4<float> first, last;
    first.setTranslation(core::vector3d<float>(1, 2, 3));
    last.setScale(core::vector3d<float>(2, 2, 2));
    // The second argument picks the array element. Element 1 is left unset on purpose, between two
    // that are set.
    ASSERT_TRUE(material->setParameter(0, 0u, first));
    ASSERT_TRUE(material->setParameter(0, 2u, last));
    use(material);
    std::vector<SVertex> vertices = leftHalf();
    // The draw is what sends the material's values to the program; its pixels are not looked at.
    ASSERT_TRUE(draw(streams(vertices, nullptr, EBU_CLIENT_MEMORY),
                     CPrimitiveStream(nullptr, 0, 6, 0, 6, EIT_NONE, EPT_TRIANGLES)));
    auto read = [&](const char* name)
    {
        // For a name without a location glGetUniformfv writes nothing. The -7 then stays and fails
        // the comparison, where zeros could be mistaken for uploaded data.
        std::vector<float> values(16, -7.0f);
        glGetUniformfv(shader->getProgram(), glGetUniformLocation(shader->getProgram(), name), values.data());
        return values;
    };
    const std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(read("Bones[1]"), identity);
    std::vector<float> translated = identity;
    // Uniform matrices are read back column by column, so the translation (1, 2, 3) sits in
    // elements 12 to 14. A transposed upload would show here.
    translated[12] = 1;
    translated[13] = 2;
    translated[14] = 3;
    EXPECT_EQ(read("Bones[0]"), translated);
    EXPECT_EQ(read("Bones[2]")[0], 2.0f);
}

TEST_F(GLDraw, DequantisedPositionsDrawLikePlainOnesAndLeaveTheWorldAlone)
{
    auto shader = program(ColouredVertex, ColouredFragment);
    auto r = renderer({shader}, {{"Tint", ESPT_CONSTANT, ESPVT_FLOAT4, 1}});
    auto material = CMaterial::allocate(r, "quantised", 0);
    const core::vector4d<float> tint(1, 1, 1, 1);
    ASSERT_TRUE(material->setParameter(0, 0u, tint));
    use(material);

    // Real position = offset + scale × stored: stored x 0..0.5 and y -0.5..0.5 give the left half.
    std::vector<SVertex> stored = leftHalf();
    // Undoes the scale and offset set below. The left edge x = -1 is stored as 0 and comes back as
    // -1 + 2 x 0 = -1; the right edge 0 is stored as 0.5 and comes back as -1 + 2 x 0.5 = 0.
    for (SVertex& v : stored)
    {
        v.X = (v.X + 1.0f) / 2.0f;
        v.Y = v.Y / 2.0f;
    }
    auto s = streams(stored, nullptr, EBU_CLIENT_MEMORY);
    // The flag is added to those already set, so whatever the streams were allocated with is kept.
    s->setFlags(static_cast<std::uint16_t>(s->getFlags() | CVertexStreams::EVSF_QUANTIZED_POSITION));
    s->getDequantisationTable()[0].Scale = core::vector3d<float>(2, 2, 1);
    s->getDequantisationTable()[0].Offset = core::vector3d<float>(-1, 0, 0);
    clear();
    ASSERT_TRUE(draw(s, CPrimitiveStream(nullptr, 0, 6, 0, 6, EIT_NONE, EPT_TRIANGLES)));
    std::vector<std::vector<int>> quantised;
    // Columns 500 and 514 lie on either side of the edge at 512. Drawn without scale and offset,
    // the stored positions would cover columns 512 to 767: 514 would be white, 2 and 500 black.
    for (int x : {2, 500, 514, 1000})
        quantised.push_back(pixel(x, 300));

    // Drawn second, by the same driver and without the flag, so this also shows that the scale and
    // offset do not carry over to the next streams.
    std::vector<SVertex> plain = leftHalf();
    clear();
    ASSERT_TRUE(draw(streams(plain, nullptr, EBU_CLIENT_MEMORY),
                     CPrimitiveStream(nullptr, 0, 6, 0, 6, EIT_NONE, EPT_TRIANGLES)));
    std::vector<std::vector<int>> expected;
    for (int x : {2, 500, 514, 1000})
        expected.push_back(pixel(x, 300));
    EXPECT_EQ(quantised, expected);
    // Two empty pictures would be equal as well, so one pixel is also checked to be white.
    EXPECT_EQ(expected[0], (std::vector<int>{255, 255, 255, 255}));
    EXPECT_TRUE(driver->getTransformForShader(ETS_WORLD) == driver->getTransform(ETS_WORLD));
}

} // namespace

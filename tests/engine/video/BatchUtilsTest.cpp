/*
 * Exercises three groups of helpers: copying and comparing material parameters, rewriting
 * primitives as 16-bit triangle-list indices, and packing float vertex streams into shorts and
 * bytes. The material tests address parameters by numeric id, which follows the order of the
 * builder calls. The index and vertex tests use fixtures that own a null driver, fill buffers from
 * plain vectors and read the results back out of the buffer memory. Most expectations are literal
 * numbers, so a change in rounding, winding or bounds checks shows up directly as a failed
 * comparison.
 */
#include "DriverTestUtil.h"
#include "LogCapture.h"

#include "engine/video/BatchUtils.h"
#include "engine/video/CLight.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMeshBuffer.h"
#include "engine/video/CPrimitiveStream.h"
#include "tools/video/MaterialRendererBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

using namespace vitrel;
using namespace vitrel::video;
using test::CMaterialRendererBuilder;
using test::CStageShader;

/// One parameter of every compared type, ids in this order.
enum
{
    // These values are passed as parameter ids, so a new entry needs a matching parameter() call
    // at the same position in everyTypeRenderer(). Otherwise every id after it addresses a
    // parameter of another type.
    P_INT3,
    P_FLOAT2,
    P_MATRIX,
    P_SAMPLER,
    P_COLOR,
    P_COLORF,
    P_LIGHT,
    P_FLOATS, // array of 3
    // Loop bound only; no parameter has this id.
    P_COUNT
};

// The order of the parameter() calls assigns the ids, so it mirrors the enum above. The single
// pass binds nothing: the tests using this renderer reach the parameters through the material,
// never through shader slots.
boost::intrusive_ptr<CMaterialRenderer> everyTypeRenderer()
{
    boost::intrusive_ptr<IShader> shader(new CStageShader(1, 0, 0));
    return CMaterialRendererBuilder()
        .parameter("i", ESPT_CONSTANT, ESPVT_INT3)
        .parameter("f", ESPT_CONSTANT, ESPVT_FLOAT2)
        .parameter("m", ESPT_CONSTANT, ESPVT_FLOAT4X4)
        .parameter("s", ESPT_CONSTANT, ESPVT_SAMPLER2D)
        .parameter("c", ESPT_CONSTANT, ESPVT_COLOR)
        .parameter("cf", ESPT_CONSTANT, ESPVT_COLORF)
        .parameter("l", ESPT_CONSTANT, ESPVT_LIGHT)
        .parameter("fa", ESPT_CONSTANT, ESPVT_FLOAT, 3)
        .technique("t")
        .unboundPass(shader)
        .build();
}

// Fills every parameter of one material, copies them id by id into a second one and checks each
// pair with compareParameter(). Reading back the texture and the array guards against a copy and a
// comparison that agree on the same mistake.
TEST(BatchUtils, CopyParameterCarriesEveryTypeAndTheResultComparesEqual)
{
    boost::intrusive_ptr<CMaterialRenderer> renderer = everyTypeRenderer();
    boost::intrusive_ptr<CMaterial> src = CMaterial::allocate(renderer, "src", 0);
    boost::intrusive_ptr<CMaterial> dst = CMaterial::allocate(renderer, "dst", 0);
    boost::intrusive_ptr<ITexture> texture = test::makeFixtureTexture();
    boost::intrusive_ptr<CLight> light = CLight::allocate();
    core::CMatrix4<float> matrix;
    matrix.setTranslation(core::vector3d<float>(1, 2, 3));
    ASSERT_TRUE(src->setParameter(P_INT3, 0, core::vector3d<int>(1, -2, 3)));
    ASSERT_TRUE(src->setParameter(P_FLOAT2, 0, core::vector2d<float>(0.5f, 2)));
    ASSERT_TRUE(src->setParameter(P_MATRIX, 0, matrix));
    ASSERT_TRUE(src->setParameter(P_SAMPLER, 0, texture));
    ASSERT_TRUE(src->setParameter(P_COLOR, 0, SColor(0x80FF0010)));
    ASSERT_TRUE(src->setParameter(P_COLORF, 0, SColorf(0.25f, 0.5f, 0.75f, 1)));
    ASSERT_TRUE(src->setParameter(P_LIGHT, 0, light));
    const float floats[3] = {1, 2, 3};
    ASSERT_TRUE(src->setParameter(P_FLOATS, floats));

    for (std::uint16_t id = 0; id < P_COUNT; ++id)
    {
        SCOPED_TRACE(id);
        EXPECT_TRUE(core::copyParameter(*dst, id, *src, id));
        EXPECT_TRUE(core::compareParameter(*dst, id, *src, id));
    }
    boost::intrusive_ptr<ITexture> copied;
    dst->getParameter(P_SAMPLER, 0, copied);
    EXPECT_EQ(copied, texture); // shared, not copied
    // Checking the last element shows that the whole array is carried over, not just its first
    // value.
    float read[3] = {};
    dst->getParameter(P_FLOATS, read);
    EXPECT_EQ(read[2], 3.0f);
    // A parameter of another type refuses the copy and keeps its value.
    core::copyParameter(*dst, P_FLOAT2, *src, P_INT3);
    // The expected value is the one the loop above copied from src, so an int3 written over the
    // float2 would be noticed.
    core::vector2d<float> kept;
    dst->getParameter(P_FLOAT2, 0, kept);
    EXPECT_EQ(kept, core::vector2d<float>(0.5f, 2));
}

// Each case starts from two materials, lets SetB change one parameter of the second and compares
// only that id. The table thereby records which types compare with a tolerance, which exactly and
// which by object identity.
TEST(BatchUtils, CompareParameterPerValueType)
{
    boost::intrusive_ptr<CMaterialRenderer> renderer = everyTypeRenderer();
    struct SCase
    {
        const char* Name;
        std::uint16_t Id;
        // Runs after the common values are set, so it overrides them. A plain function pointer is
        // enough because the lambdas capture nothing.
        void (*SetB)(CMaterial&);
        bool Equal;
    };
    // Float colours have a tolerance somewhere between 5e-7 and 1e-5. Floats near 0.5 are about
    // 6e-8 apart, so 0.5 + 5e-7 really is a different value, roughly eight steps away, and the
    // first case does not pass by rounding to the same number.
    const SCase cases[] = {
        {"colorf apart by 5e-7", P_COLORF,
         [](CMaterial& m) { m.setParameter(P_COLORF, 0, SColorf(0.5f + 5e-7f, 0.5f, 0.5f, 1)); }, true},
        {"colorf apart by 1e-5", P_COLORF,
         [](CMaterial& m) { m.setParameter(P_COLORF, 0, SColorf(0.5f + 1e-5f, 0.5f, 0.5f, 1)); }, false},
        {"int3 one component", P_INT3,
         [](CMaterial& m) { m.setParameter(P_INT3, 0, core::vector3d<int>(0, 0, 1)); }, false},
        {"float array last element", P_FLOATS,
         [](CMaterial& m)
         {
             // Far below the colour tolerance yet not zero, so float arrays have to compare
             // exactly, up to and including the last element.
             const float f[3] = {0, 0, 1e-30f};
             m.setParameter(P_FLOATS, f);
         },
         false},
        {"color", P_COLOR, [](CMaterial& m) { m.setParameter(P_COLOR, 0, SColor(0xFF000001)); }, false},
        {"texture of equal content", P_SAMPLER,
         [](CMaterial& m) { m.setParameter(P_SAMPLER, 0, test::makeFixtureTexture()); }, false},
        {"light of equal content", P_LIGHT,
         [](CMaterial& m) { m.setParameter(P_LIGHT, 0, CLight::allocate()); }, false},
        {"matrix one element", P_MATRIX,
         [](CMaterial& m)
         {
             core::CMatrix4<float> x;
             x.setTranslation(core::vector3d<float>(0, 0, 1));
             m.setParameter(P_MATRIX, 0, x);
         },
         false},
        {"untouched", P_MATRIX, [](CMaterial&) {}, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        boost::intrusive_ptr<CMaterial> a = CMaterial::allocate(renderer, "a", 0);
        boost::intrusive_ptr<CMaterial> b = CMaterial::allocate(renderer, "b", 0);
        a->setParameter(P_COLORF, 0, SColorf(0.5f, 0.5f, 0.5f, 1));
        a->setParameter(P_COLOR, 0, SColor(0xFF000000));
        // Only the first material gets a texture and a light here. The second gets its own from
        // SetB, so those cases compare two separate objects with the same content, which must
        // count as different.
        a->setParameter(P_SAMPLER, 0, test::makeFixtureTexture());
        a->setParameter(P_LIGHT, 0, CLight::allocate());
        b->setParameter(P_COLORF, 0, SColorf(0.5f, 0.5f, 0.5f, 1));
        b->setParameter(P_COLOR, 0, SColor(0xFF000000));
        c.SetB(*b);
        EXPECT_EQ(core::compareParameter(*a, c.Id, *b, c.Id), c.Equal);
    }
    // Types or array sizes apart never compare equal.
    boost::intrusive_ptr<CMaterial> a = CMaterial::allocate(renderer, "a", 0);
    // Both sides are the same material, so only the parameter declarations can make the result
    // false.
    EXPECT_FALSE(core::compareParameter(*a, P_FLOATS, *a, P_FLOAT2));
    EXPECT_FALSE(core::compareParameter(*a, P_COLOR, *a, P_COLORF));
}

/// A shader whose first vertex-stage parameter is computed by the driver.
class CAutomaticFirstShader : public CStageShader
{
public:
    // Two vertex parameters and one fragment parameter. The automatic ones are counted from the
    // front of the stage, so vertex slot 0 is automatic and slot 1 is the first that a material
    // supplies.
    CAutomaticFirstShader() : CStageShader(2, 2, 1) { Stages[ESS_VERTEX].AutomaticCount = 1; }
};

// Parameters are matched through the shader slot they are bound to, not through their names, which
// is why the two renderers name theirs differently. Vertex slot 1 links y to b, so b receives 8.
TEST(BatchUtils, CopyMaterialParametersPairsTheBoundSlotsAndSkipsGlobals)
{
    boost::intrusive_ptr<IShader> shader(new CAutomaticFirstShader());
    // Slots: vertex {automatic, bound}, fragment {bound}. The source binds its fragment slot to a
    // global parameter.
    boost::intrusive_ptr<CMaterialRenderer> dstRenderer = CMaterialRendererBuilder()
                                                              .parameter("a", ESPT_CONSTANT, ESPVT_FLOAT)
                                                              .parameter("b", ESPT_CONSTANT, ESPVT_FLOAT)
                                                              .parameter("c", ESPT_CONSTANT, ESPVT_FLOAT)
                                                              .technique("t")
                                                              .pass(shader, {0, 1, 2})
                                                              .build();
    // The third binding, 0x8000, is the global one; 0 and 1 are ids of this renderer's own
    // parameters.
    boost::intrusive_ptr<CMaterialRenderer> srcRenderer = CMaterialRendererBuilder()
                                                              .parameter("x", ESPT_CONSTANT, ESPVT_FLOAT)
                                                              .parameter("y", ESPT_CONSTANT, ESPVT_FLOAT)
                                                              .technique("t")
                                                              .pass(shader, {0, 1, 0x8000})
                                                              .build();
    boost::intrusive_ptr<CMaterial> dst = CMaterial::allocate(dstRenderer, "d", 0);
    boost::intrusive_ptr<CMaterial> src = CMaterial::allocate(srcRenderer, "s", 0);
    src->setParameter(0, 0, 7.0f);
    src->setParameter(1, 0, 8.0f);
    // A value set beforehand makes an unwanted write to c visible, since an untouched default
    // could look like a copied zero.
    dst->setParameter(2, 0, 9.0f);
    core::copyMaterialParameters(*dst, *src);
    // Starting at -1 separates a parameter that really reads 0 from a read that stored nothing.
    float a = -1, b = -1, c = -1;
    dst->getParameter(0, 0, a);
    dst->getParameter(1, 0, b);
    dst->getParameter(2, 0, c);
    EXPECT_EQ(a, 0.0f); // automatic slot: not copied
    EXPECT_EQ(b, 8.0f);
    EXPECT_EQ(c, 9.0f); // the source slot is global: kept
}

struct SIndexFixture
{
    boost::intrusive_ptr<test::CRecordingNullDriver> driver{new test::CRecordingNullDriver()};

    // Allocates at least one byte so that an empty list still has a valid array, while the buffer
    // itself is given the true size of 0.
    boost::intrusive_ptr<IBuffer> indices(const std::vector<std::uint16_t>& values)
    {
        const std::uint32_t bytes = static_cast<std::uint32_t>(2 * values.size());
        std::uint8_t* data = new std::uint8_t[bytes ? bytes : 1];
        std::memcpy(data, values.data(), bytes);
        return driver->createBuffer(EBT_INDEX, EBU_CLIENT_MEMORY, bytes, data, true);
    }
    // Returns the entire buffer, not just the range a call was meant to write, so callers also
    // notice stray writes around it.
    static std::vector<std::uint16_t> read(const IBuffer& buffer)
    {
        std::vector<std::uint16_t> out(buffer.getSize() / 2);
        std::memcpy(out.data(), buffer.getData(), 2 * out.size());
        return out;
    }
};

// Each case writes from destination triangle 1 on, into a buffer prefilled with a marker, and then
// compares the whole buffer. Cases that produce no triangle must still report success.
TEST(BatchUtils, OverridePrimitiveStreamPerPrimitiveType)
{
    const std::uint16_t X = 0xEEEE; // destination bytes left alone
    struct SCase
    {
        const char* Name;
        E_PRIMITIVE_TYPE Type;
        std::vector<std::uint16_t> Source; // empty: non-indexed
        // First and End are a half-open range of source primitives: 1, 2 takes just the second
        // triangle, {8, 9, 10}. Most non-indexed cases leave them at 0 and get their triangles
        // from the vertex range: 3 to 10 is seven vertices, which makes two triangles and leaves
        // one vertex over.
        std::uint32_t VertexStart, VertexEnd, First, End;
        // Added to every index and cut to 16 bits, so 65534 + 2 becomes 0. Non-indexed sources
        // count from 0 whatever VertexStart is: the range starting at 3 with offset 20 yields 20,
        // not 23.
        int Offset;
        // Its length also sets the destination's room, so trailing X entries are space that must
        // stay unwritten.
        std::vector<std::uint16_t> Expected; // from destination triangle 1 on
    };
    // Every second strip triangle is reordered to keep its winding. The indexed path turns 11, 12,
    // 13 into 12, 11, 13, and the non-indexed path turns 1, 2, 3 into 1, 3, 2. Both reverse the
    // order but start at different vertices, so the two expectations are not interchangeable.
    const SCase cases[] = {
        {"indexed triangles copied", EPT_TRIANGLES, {5, 6, 7, 8, 9, 10}, 0, 11, 1, 2, 0, {8, 9, 10, X, X, X}},
        {"indexed triangles offset",
         EPT_TRIANGLES,
         {5, 6, 7, 8, 9, 10},
         0,
         11,
         0,
         2,
         100,
         {105, 106, 107, 108, 109, 110}},
        {"indexed strip of 5",
         EPT_TRIANGLE_STRIP,
         {10, 11, 12, 13, 14},
         0,
         15,
         0,
         3,
         0,
         {10, 11, 12, 12, 11, 13, 12, 13, 14}},
        {"indexed fan", EPT_TRIANGLE_FAN, {4, 5, 6, 7}, 0, 8, 0, 2, 1, {5, 6, 7, 5, 7, 8}},
        {"non-indexed triangles", EPT_TRIANGLES, {}, 3, 10, 0, 0, 20, {20, 21, 22, 23, 24, 25}},
        {"non-indexed fan", EPT_TRIANGLE_FAN, {}, 0, 4, 0, 0, 2, {2, 3, 4, 2, 4, 5}},
        {"non-indexed strip winding", EPT_TRIANGLE_STRIP, {}, 0, 5, 0, 0, 0, {0, 1, 2, 1, 3, 2, 2, 3, 4}},
        {"offset wraps at 16 bits", EPT_TRIANGLES, {}, 0, 3, 0, 0, 65534, {65534, 65535, 0, X, X, X}},
        {"strip of two vertices", EPT_TRIANGLE_STRIP, {}, 0, 2, 0, 0, 0, {X, X, X}},
        {"quads become degenerate", EPT_QUADS, {}, 0, 8, 0, 2, 7, {7, 7, 7, 7, 7, 7}},
        {"lines write nothing", EPT_LINES, {0, 1}, 0, 2, 0, 1, 0, {X, X, X}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        SIndexFixture f;
        CPrimitiveStream src(c.Source.empty() ? nullptr : f.indices(c.Source), 0,
                             static_cast<std::uint32_t>(c.Source.size()), c.VertexStart, c.VertexEnd,
                             c.Source.empty() ? EIT_NONE : EIT_16BIT, c.Type);
        // The three extra entries in front are destination triangle 0, which must survive because
        // writing starts at triangle 1.
        std::vector<std::uint16_t> initial(3 + c.Expected.size(), X);
        // The index count is 0 although the buffer has room: the room is judged by the buffer's
        // size, not by the count in the destination stream.
        CPrimitiveStream dst(f.indices(initial), 0, 0, 0, 0, EIT_16BIT, EPT_TRIANGLES);
        EXPECT_TRUE(core::overridePrimitiveStream(src, c.First, c.End, dst, 1, c.Offset));
        std::vector<std::uint16_t> expected(3, X);
        expected.insert(expected.end(), c.Expected.begin(), c.Expected.end());
        EXPECT_EQ(SIndexFixture::read(*dst.IndexBuffer), expected);
    }
}

// Each refused call is partly valid, for example source triangle 1 exists while triangle 2 does
// not. The destination must nevertheless stay untouched, so the range has to be checked before the
// first index is written.
TEST(BatchUtils, OverridePrimitiveStreamStaysInsideBothIndexBuffers)
{
    test::LogCapture log;
    SIndexFixture f;
    CPrimitiveStream src(f.indices({0, 1, 2, 3, 4, 5}), 0, 6, 0, 6, EIT_16BIT, EPT_TRIANGLES);
    CPrimitiveStream dst(f.indices(std::vector<std::uint16_t>(6, 0xEEEE)), 0, 0, 0, 0, EIT_16BIT,
                         EPT_TRIANGLES);
    // Primitives past the source's indices.
    EXPECT_FALSE(core::overridePrimitiveStream(src, 1, 3, dst, 0, 0));
    // Triangles past the destination's room.
    EXPECT_FALSE(core::overridePrimitiveStream(src, 0, 2, dst, 1, 0));
    // Three strip indices form one triangle, so asking for two would need a fourth index.
    CPrimitiveStream strip(f.indices({0, 1, 2}), 0, 3, 0, 3, EIT_16BIT, EPT_TRIANGLE_STRIP);
    EXPECT_FALSE(core::overridePrimitiveStream(strip, 0, 2, dst, 0, 0));
    EXPECT_EQ(SIndexFixture::read(*dst.IndexBuffer), std::vector<std::uint16_t>(6, 0xEEEE));
    // Two triangles fill both buffers exactly, which shows that the limits themselves are still
    // allowed.
    EXPECT_TRUE(core::overridePrimitiveStream(src, 0, 2, dst, 0, 0));
}

/// A mesh buffer over float vertex data: positions (3) and normals (3) interleaved in one buffer,
/// texture coordinates of channel 0 (2) in another.
struct SQuantizeFixture
{
    boost::intrusive_ptr<test::CRecordingNullDriver> driver{new test::CRecordingNullDriver()};
    boost::intrusive_ptr<scene::CMeshBuffer> mesh;

    // The vertex count comes from the coordinates alone, two floats each. The caller must
    // therefore pass six floats of position and normal for each pair; nothing here checks it.
    SQuantizeFixture(const std::vector<float>& positionsAndNormals, const std::vector<float>& uvs)
    {
        const std::uint32_t count = static_cast<std::uint32_t>(uvs.size() / 2);
        boost::intrusive_ptr<CVertexStreams> streams =
            CVertexStreams::allocate((1u << EVA_POSITION) | (1u << EVA_TEXCOORD0) | (1u << EVA_NORMAL));
        streams->setVertexCount(count);
        // Positions and normals point into this one buffer: 24 bytes per vertex, with the normal
        // at byte 12. The quantizer is expected to keep such a group together.
        boost::intrusive_ptr<IBuffer> interleaved = floats(positionsAndNormals);
        boost::intrusive_ptr<IBuffer> coordinates = floats(uvs);
        *streams->getStream(EVA_POSITION) = stream(EVA_POSITION, interleaved, 0, 3, 24);
        *streams->getStream(EVA_NORMAL) = stream(EVA_NORMAL, interleaved, 12, 3, 24);
        *streams->getStream(EVA_TEXCOORD0) = stream(EVA_TEXCOORD0, coordinates, 0, 2, 8);
        streams->updateHomogeneityInternal(false);
        // Passing false adopts the reference the new object already holds; adding another would
        // keep the mesh buffer alive after the fixture is gone.
        mesh = boost::intrusive_ptr<scene::CMeshBuffer>(
            new scene::CMeshBuffer(streams,
                                   CPrimitiveStream(nullptr, 0, 0, 0, count, EIT_NONE, EPT_TRIANGLES), true),
            false);
    }
    boost::intrusive_ptr<IBuffer> floats(const std::vector<float>& values)
    {
        const std::uint32_t bytes = static_cast<std::uint32_t>(4 * values.size());
        std::uint8_t* data = new std::uint8_t[bytes ? bytes : 1];
        std::memcpy(data, values.data(), bytes);
        return driver->createBuffer(EBT_VERTEX, EBU_STATIC, bytes, data, true);
    }
    static SVertexStream stream(E_VERTEX_ATTRIBUTE attribute, const boost::intrusive_ptr<IBuffer>& buffer,
                                std::uint32_t offset, std::uint16_t components, std::uint16_t stride)
    {
        SVertexStream s;
        s.Attribute = attribute;
        s.Buffer = buffer;
        s.Offset = offset;
        s.ValueType = EVAVT_FLOAT;
        s.ComponentCount = components;
        s.Stride = stride;
        return s;
    }
    // T has to match the stream's value type, because components are stepped by sizeof(T). With
    // stride 10, component 2 of vertex 1 as a short lies 14 bytes past the offset. No bounds are
    // checked.
    template <class T>
    static T at(const SVertexStream& s, std::uint32_t vertex, std::uint32_t component)
    {
        T value;
        std::memcpy(&value,
                    static_cast<const std::uint8_t*>(s.Buffer->getData()) + s.Offset + vertex * s.Stride +
                        component * sizeof(T),
                    sizeof(T));
        return value;
    }
};

TEST(BatchUtils, QuantizedBufferRoundTripsWithinAStepAndInterleavesPerSourceBuffer)
{
    // Three vertices: x spans [-1, 3], y is planar at 5, z spans [0, 10]; normals include values that
    // round past the integer range.
    SQuantizeFixture f({-1, 5, 0, 1, 0, 0,  //
                        3, 5, 10, 0, -1, 0, //
                        0.3f, 5, 7.7f, 1.5f, 0.5f, -0.25f},
                       {0, 0, 1, 0.5f, 0.25f, 1});
    // The second argument selects the normal format: false gives bytes here, true gives shorts in
    // the single-vertex test below.
    boost::intrusive_ptr<scene::CMeshBuffer> q =
        core::createQuantizedBuffer(*f.mesh, false, true, f.driver.get());
    ASSERT_NE(q, nullptr);
    const CVertexStreams& streams = *q->getVertexStreams();
    EXPECT_EQ(streams.getVertexCount(), 3u);
    EXPECT_TRUE(streams.getFlags() & CVertexStreams::EVSF_QUANTIZED_POSITION);
    EXPECT_TRUE(streams.getFlags() & (1u << 3)); // channel 0
    const SVertexStream& position = *streams.getStream(EVA_POSITION);
    const SVertexStream& normal = *streams.getStream(EVA_NORMAL);
    const SVertexStream& uv = *streams.getStream(EVA_TEXCOORD0);
    // Positions (3 shorts at 0) and byte normals (at 6) share one buffer of stride 10 (alignment 2);
    // the coordinates have their own, stride 4.
    EXPECT_EQ(position.Buffer, normal.Buffer);
    EXPECT_NE(position.Buffer, uv.Buffer);
    EXPECT_EQ(position.ValueType, EVAVT_SHORT);
    EXPECT_EQ(normal.ValueType, EVAVT_BYTE);
    EXPECT_EQ(uv.ValueType, EVAVT_SHORT);
    EXPECT_EQ(normal.Offset, 6u);
    // Six bytes of position and three of normal make 9, rounded up to 10 so that the next vertex's
    // shorts stay aligned.
    EXPECT_EQ(position.Stride, 10u);
    EXPECT_EQ(uv.Stride, 4u);
    EXPECT_EQ(position.Buffer->getSize(), 30u);

    // Entry 0 belongs to the positions and entry 1 to texture channel 0. A value decodes as Offset
    // + stored * Scale, with Offset at the middle of the range: x from -1 to 3 gives 1.
    const CVertexStreams::SDequantisation& record = streams.getDequantisationTable()[0];
    EXPECT_FLOAT_EQ(record.Offset.X, 1.0f);
    EXPECT_FLOAT_EQ(record.Offset.Y, 5.0f); // planar axis: centre kept, scale 0, stored 0
    EXPECT_EQ(record.Scale.Y, 0.0f);
    EXPECT_FLOAT_EQ(record.Scale.Z, 10.0f / 65535.0f);
    const float original[3][3] = {{-1, 5, 0}, {3, 5, 10}, {0.3f, 5, 7.7f}};
    for (std::uint32_t v = 0; v < 3; ++v)
    {
        // The y range is zero, so dividing by its step would be undefined; the stored value has to
        // be 0 and the centre alone restores 5.
        EXPECT_EQ(SQuantizeFixture::at<std::int16_t>(position, v, 1), 0);
        const float scale[3] = {record.Scale.X, record.Scale.Y, record.Scale.Z};
        const float centre[3] = {record.Offset.X, record.Offset.Y, record.Offset.Z};
        for (std::uint32_t a = 0; a < 3; ++a)
        {
            const float decoded = centre[a] + SQuantizeFixture::at<std::int16_t>(position, v, a) * scale[a];
            // One step of error is allowed, plus a little for float arithmetic. For x = 0.3 the
            // exact quotient is -0.7 / (4 / 65535), about -11468.6, and either neighbouring
            // integer decodes to within one step of 6.1e-5.
            EXPECT_LE(std::fabs(decoded - original[v][a]), scale[a] + 1e-5f) << v << ", " << a;
        }
    }
    // Extremes stay inside ±32767.
    EXPECT_EQ(SQuantizeFixture::at<std::int16_t>(position, 1, 2), 32767);
    // Normals times 127, truncated, clamped.
    EXPECT_EQ(SQuantizeFixture::at<std::int8_t>(normal, 0, 0), 127);
    EXPECT_EQ(SQuantizeFixture::at<std::int8_t>(normal, 1, 1), -127);
    // 1.5 * 127 is 190.5, which would wrap to a negative byte without the clamp.
    EXPECT_EQ(SQuantizeFixture::at<std::int8_t>(normal, 2, 0), 127); // 1.5 clamped
    EXPECT_EQ(SQuantizeFixture::at<std::int8_t>(normal, 2, 1), 63);
    // -0.25 * 127 is -31.75; truncation goes towards zero, whereas rounding down would give -32.
    EXPECT_EQ(SQuantizeFixture::at<std::int8_t>(normal, 2, 2), -31);
    // Coordinates: u over [0, 1], v over [0, 1].
    const CVertexStreams::SDequantisation& coordinates = streams.getDequantisationTable()[1];
    EXPECT_FLOAT_EQ(coordinates.Offset.X, 0.5f);
    const float decodedU =
        coordinates.Offset.X + SQuantizeFixture::at<std::int16_t>(uv, 2, 0) * coordinates.Scale.X;
    EXPECT_NEAR(decodedU, 0.25f, coordinates.Scale.X);
}

// With one vertex every axis has a zero range, so all scales are 0 and the position lives entirely
// in the offset. This is the case where a division by the range would fail on all three axes at
// once.
TEST(BatchUtils, QuantizedSingleVertexKeepsItsCoordinatesAsCentre)
{
    SQuantizeFixture f({2, -3, 4, 0, 0, 1}, {0.5f, 0.75f});
    boost::intrusive_ptr<scene::CMeshBuffer> q =
        core::createQuantizedBuffer(*f.mesh, true, true, f.driver.get());
    ASSERT_NE(q, nullptr);
    const CVertexStreams& streams = *q->getVertexStreams();
    const CVertexStreams::SDequantisation& record = streams.getDequantisationTable()[0];
    EXPECT_EQ(record.Scale, core::vector3d<float>(0, 0, 0));
    EXPECT_EQ(record.Offset, core::vector3d<float>(2, -3, 4));
    for (std::uint32_t a = 0; a < 3; ++a)
        EXPECT_EQ(SQuantizeFixture::at<std::int16_t>(*streams.getStream(EVA_POSITION), 0, a), 0);
    const SVertexStream& normal = *streams.getStream(EVA_NORMAL);
    EXPECT_EQ(normal.ValueType, EVAVT_SHORT);
    // Short normals scale by 32767, so a component of 1 reaches the largest short exactly.
    EXPECT_EQ(SQuantizeFixture::at<std::int16_t>(normal, 0, 2), 32767);
}

TEST(BatchUtils, QuantizingRefusesStreamsShorterThanTheVertexCount)
{
    test::LogCapture log;
    SQuantizeFixture f({0, 0, 0, 0, 0, 1}, {0, 0});
    // The buffers hold one vertex, 24 and 8 bytes, while two are now claimed. Quantizing on that
    // count would read past their end, so the call has to return null instead.
    f.mesh->getVertexStreams()->setVertexCount(2);
    EXPECT_EQ(core::createQuantizedBuffer(*f.mesh, false, true, f.driver.get()), nullptr);
}

} // namespace

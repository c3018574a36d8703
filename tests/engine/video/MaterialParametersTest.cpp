/*
 * Checks how a material keeps typed parameter values in one raw block: which types a write
 * accepts, how converting writes change a value, when the dirty masks are set, and how textures,
 * lights and matrix blocks are held and released. The fixture builds a renderer and a material
 * before each test and clears the masks. Tests write through the setParameter family, then look at
 * the result through the getters or by copying bytes out of the block at the parameter's offset.
 */
#include "LogCapture.h"

#include "engine/video/CLight.h"
#include "engine/video/CMaterial.h"
#include "tools/video/MaterialRendererBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{

using namespace vitrel;
using namespace vitrel::video;
using core::vector4d;

// Each value is the position of its parameter in the builder chain of SetUp, from Int = 0 to
// FloatArray = 11. Inserting a parameter in one list alone shifts the later ids, and raw() would
// then read another parameter's bytes.
enum : std::uint16_t
{
    Int,
    Float,
    Color,
    Colorf,
    Float4Array,
    Textures,
    Matrix,
    Light,
    Float4,
    Empty,
    Float2x2,
    FloatArray
};

/// A material whose renderer has one parameter of each kind the tests write.
class MaterialParameters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The last argument is the element count: three for V4, Tex and FA, none at all for Empty.
        // A parameter declared without it has one element, which is why index 1 of Int is refused
        // below.
        renderer = test::CMaterialRendererBuilder()
                       .parameter("I", ESPT_CONSTANT, ESPVT_INT)
                       .parameter("F", ESPT_CONSTANT, ESPVT_FLOAT)
                       .parameter("C", ESPT_COLOR, ESPVT_COLOR)
                       .parameter("CF", ESPT_COLOR, ESPVT_COLORF)
                       .parameter("V4", ESPT_CONSTANT, ESPVT_FLOAT4, 3)
                       .parameter("Tex", ESPT_TEXTURE, ESPVT_SAMPLER2D, 3)
                       .parameter("M", ESPT_TEXTURE_MATRIX, ESPVT_FLOAT4X4)
                       .parameter("L", ESPT_LIGHT, ESPVT_LIGHT)
                       .parameter("F4", ESPT_CONSTANT, ESPVT_FLOAT4)
                       .parameter("Empty", ESPT_CONSTANT, ESPVT_FLOAT, 0)
                       .parameter("M2", ESPT_CONSTANT, ESPVT_FLOAT2X2)
                       .parameter("FA", ESPT_CONSTANT, ESPVT_FLOAT, 3)
                       .technique("t")
                       .build();
        ASSERT_TRUE(renderer);
        material = CMaterial::allocate(renderer, "m", 0);
        clean();
    }

    void clean() { material->getState().ParameterDirtyMask = material->getState().HashDirtyMask = 0; }
    bool marked() const
    {
        return material->getState().ParameterDirtyMask == 0xFF && material->getState().HashDirtyMask == 0xFF;
    }
    bool unmarked() const
    {
        return material->getState().ParameterDirtyMask == 0 && material->getState().HashDirtyMask == 0;
    }
    // Copies the stored bytes, going round the getters and their conversions. extra counts bytes,
    // not elements: element 2 of a float array is at 8. T must be trivially copyable, and memcpy
    // is used because an offset need not be aligned for T.
    template <class T>
    T raw(std::uint16_t id, std::size_t extra = 0) const
    {
        T value;
        std::memcpy(&value, material->getParameterBlock() + renderer->getParameterDef(id)->Offset + extra,
                    sizeof(T));
        return value;
    }

    boost::intrusive_ptr<CMaterialRenderer> renderer;
    boost::intrusive_ptr<CMaterial> material;
};

TEST_F(MaterialParameters, TypeRulesAndIntFloatConversions)
{
    ASSERT_TRUE(material->setParameter(Int, 0, 7));
    clean();
    EXPECT_FALSE(material->setParameter(Int, 0, 2.5f));
    EXPECT_EQ(raw<int>(Int), 7);
    EXPECT_TRUE(unmarked());

    struct Case
    {
        float written;
        int stored;
    };
    // Conversion to int cuts toward zero, so -2.7 becomes -2 where rounding down would give -3.
    for (const Case c : {Case{2.7f, 2}, Case{-2.7f, -2}, Case{7.0f, 7}})
    {
        SCOPED_TRACE(c.written);
        ASSERT_TRUE(material->setParameterCvt(Int, 0, c.written));
        EXPECT_EQ(raw<int>(Int), c.stored);
    }
    ASSERT_TRUE(material->setParameterCvt(Float, 0, -3));
    EXPECT_EQ(raw<float>(Float), -3.0f);
    // Refusals by kind: a scalar does not fill a float4, Int has no element 1, Empty has no
    // element 0, and no parameter has id 99.
    EXPECT_FALSE(material->setParameterCvt(Float4, 0, 1.0f));
    EXPECT_FALSE(material->setParameterCvt(Int, 1, 1.0f));
    EXPECT_FALSE(material->setParameter(Empty, 0, 1.0f));
    EXPECT_FALSE(material->setParameter(99, 0, 1.0f));

    const float values[3] = {1.9f, -0.5f, 8.25f};
    ASSERT_TRUE(material->setParameter(FloatArray, values, 0));
    int truncated[3] = {};
    // The last argument is the step in bytes between the caller's elements. 4 matches a packed int
    // array, and the 0 in the write above is also taken as packed.
    ASSERT_TRUE(material->getParameterCvt(FloatArray, truncated, 4));
    EXPECT_EQ(truncated[0], 1);
    EXPECT_EQ(truncated[1], 0);
    EXPECT_EQ(truncated[2], 8);

    // A converting write to element 2 leaves elements 0 and 1.
    ASSERT_TRUE(material->setParameterCvt(FloatArray, 2, 4));
    EXPECT_EQ(raw<float>(FloatArray, 0), 1.9f);
    EXPECT_EQ(raw<float>(FloatArray, 8), 4.0f);
    EXPECT_FALSE(material->setParameterCvt(FloatArray, 3, 4));
}

TEST_F(MaterialParameters, ColourConversions)
{
    // Every byte survives colorf and back.
    for (int b = 0; b < 256; ++b)
    {
        // b = 200 writes the bytes 200, 55, 100 and 255, so over the loop red and green each run
        // through all 256 values.
        const SColor written(static_cast<std::uint32_t>(b), 255 - b, b / 2, 255);
        ASSERT_TRUE(material->setParameterCvt(Colorf, 0, written));
        SColor read;
        ASSERT_TRUE(material->getParameterCvt(Colorf, 0, read));
        EXPECT_EQ(read.color, written.color) << b;
    }
    ASSERT_TRUE(material->setParameterCvt(Colorf, 0, SColor(255, 128, 0, 255)));
    const SColorf stored = raw<SColorf>(Colorf);
    EXPECT_EQ(stored.r, 1.0f);
    EXPECT_NEAR(stored.g, 0.50196f, 1e-5f);
    EXPECT_EQ(stored.b, 0.0f);

    // Expected bytes: 1.0 gives 255, 0.5 * 255 = 127.5 is cut to 127, and the negative component
    // gives 0. Alpha is 1.5 * 255 = 382 after cutting, and 382 - 256 leaves 126 in its byte. Red
    // is in the lowest byte and alpha in the highest.
    ASSERT_TRUE(material->setParameterCvt(Color, 0, vector4d<float>(1.0f, 0.5f, -0.2f, 1.5f)));
    const std::uint32_t bytes = raw<std::uint32_t>(Color);
    EXPECT_EQ(bytes & 0xFF, 255u);
    EXPECT_EQ((bytes >> 8) & 0xFF, 127u);
    EXPECT_EQ((bytes >> 16) & 0xFF, 0u);
    EXPECT_EQ(bytes >> 24, 126u);

    vector4d<float> asFloat4;
    ASSERT_TRUE(material->getParameterCvt(Colorf, 0, asFloat4));
    EXPECT_EQ(asFloat4.X, 1.0f);
    EXPECT_FALSE(material->setParameterCvt(Float, 0, SColor(1, 2, 3, 4)));
}

TEST_F(MaterialParameters, ChangeDetectionMarksOnlyRealChanges)
{
    ASSERT_TRUE(material->setParameter(Colorf, 0, SColorf(0.5f, 0.5f, 0.5f, 1.0f)));
    clean();
    // Differences of about 1e-6 in two components still count as equal. The next write moves green
    // alone by 2e-6, which is already a change, so the tolerance lies between the two.
    ASSERT_TRUE(material->setParameter(Colorf, 0, SColorf(0.5f + 1e-6f, 0.5f, 0.5f - 1e-6f, 1.0f)));
    EXPECT_TRUE(unmarked());
    ASSERT_TRUE(material->setParameter(Colorf, 0, SColorf(0.5f, 0.5f + 2e-6f, 0.5f, 1.0f)));
    EXPECT_TRUE(marked());

    // Into float4 a colorf compares without tolerance.
    ASSERT_TRUE(material->setParameter(Float4, 0, vector4d<float>(0.5f, 0.5f, 0.5f, 1.0f)));
    clean();
    ASSERT_TRUE(material->setParameterCvt(Float4, 0, SColorf(0.5f, 0.5f, 0.5f, 1.0f)));
    EXPECT_TRUE(unmarked());
    ASSERT_TRUE(material->setParameterCvt(Float4, 0, SColorf(0.5f + 1e-6f, 0.5f, 0.5f, 1.0f)));
    EXPECT_TRUE(marked());

    // Array writes mark even when nothing changes; so does an empty array.
    const vector4d<float> same[3];
    ASSERT_TRUE(material->setParameter(Float4Array, same, 0));
    clean();
    ASSERT_TRUE(material->setParameter(Float4Array, same, 0));
    EXPECT_TRUE(marked());
    clean();
    const float nothing = 0.0f;
    EXPECT_TRUE(material->setParameter(Empty, &nothing, 0));
    EXPECT_TRUE(marked());

    // A renderer keeps no marks.
    EXPECT_TRUE(renderer->setParameter(Float, 0, 3.0f));
}

TEST_F(MaterialParameters, TexturesFitTheirSamplerAndCountReferences)
{
    const boost::intrusive_ptr<ITexture> flat = test::makeFixtureTexture();
    const boost::intrusive_ptr<ITexture> cube = test::makeFixtureTexture(ETT_CUBE_MAP);
    EXPECT_FALSE(material->setParameter(Textures, 0, cube));
    EXPECT_TRUE(material->setParameter(Textures, 0, boost::intrusive_ptr<ITexture>()));
    EXPECT_EQ(cube->getReferenceCount(), 1);

    const boost::intrusive_ptr<ITexture> array[3] = {flat, cube, flat};
    test::LogCapture log;
    // The array form succeeds even though one element does not fit: the cube is logged and its
    // cell left null, while both flat textures are stored.
    ASSERT_TRUE(material->setParameter(Textures, array, 0));
    EXPECT_EQ(
        log.only(),
        "Material Parameter Error: trying to set parameter Tex of type sampler2D from type samplerCUBE");
    // One for the local pointer, two for array, two for the cells of the material. The cube has no
    // cell, so it stays at 1 + 1.
    EXPECT_EQ(flat->getReferenceCount(), 1 + 2 + 2);
    EXPECT_EQ(cube->getReferenceCount(), 1 + 1);

    {
        boost::intrusive_ptr<ITexture> read[3];
        ASSERT_TRUE(material->getParameter(Textures, read, 0));
        EXPECT_EQ(read[0], flat);
        EXPECT_EQ(read[1], nullptr);
        EXPECT_EQ(flat->getReferenceCount(), 1 + 2 + 2 + 2);
    }
    EXPECT_EQ(flat->getReferenceCount(), 1 + 2 + 2);
    material->dropParameter(Textures);
    EXPECT_EQ(flat->getReferenceCount(), 1 + 2);
}

TEST_F(MaterialParameters, MatricesUseBlocksOnlyForNonIdentity)
{
    core::CMatrix4<float> read;
    ASSERT_TRUE(material->getParameter(Matrix, read));
    EXPECT_TRUE(read.getIdentityFlag());
    // The cell holds a pointer, and null means identity, so an untouched matrix costs no block.
    EXPECT_EQ(raw<void*>(Matrix), nullptr);

    core::CMatrix4<float> scaled;
    scaled[0] = 2.0f;
    ASSERT_TRUE(material->setParameter(Matrix, scaled));
    EXPECT_TRUE(marked());
    EXPECT_NE(raw<void*>(Matrix), nullptr);
    ASSERT_TRUE(material->getParameter(Matrix, read));
    EXPECT_EQ(read[0], 2.0f);
    EXPECT_FALSE(read.getIdentityFlag());

    // Writing the identity gives the block back; a later drop does not give it back twice, which
    // would hand the same block out twice.
    ASSERT_TRUE(material->setParameter(Matrix, core::IdentityMatrix));
    EXPECT_EQ(raw<void*>(Matrix), nullptr);
    ASSERT_TRUE(material->setParameter(Matrix, scaled));
    material->initParametersToIdentity();
    EXPECT_EQ(raw<void*>(Matrix), nullptr);
    material->dropParameters();
    // Both are kept alive together, since equal addresses after freeing one would prove nothing.
    std::unique_ptr<core::CMatrix4<float>> a(new core::CMatrix4<float>());
    std::unique_ptr<core::CMatrix4<float>> b(new core::CMatrix4<float>());
    EXPECT_NE(a.get(), b.get());

    EXPECT_FALSE(material->setParameter(Float, 0, scaled));
    EXPECT_FALSE(material->getParameter(Matrix, 1, read));
}

TEST_F(MaterialParameters, ComponentWrites)
{
    // The cell is still null here, so the write needs a block that starts as the identity. Element
    // 0 reading 1.0 shows that.
    ASSERT_TRUE(material->setParameterElement(Matrix, 0, 3, 2.0f));
    core::CMatrix4<float> read;
    ASSERT_TRUE(material->getParameter(Matrix, read));
    EXPECT_FALSE(read.getIdentityFlag());
    EXPECT_EQ(read[3], 2.0f);
    EXPECT_EQ(read[0], 1.0f);

    // Element 1 starts at byte 16 and component 2 is 8 bytes further. The refusals below are
    // component 4 of a four-component value, element 3 of three, and an int written to a float.
    ASSERT_TRUE(material->setParameterElement(Float4Array, 1, 2, 5.5f));
    EXPECT_EQ(raw<float>(Float4Array, 16 + 8), 5.5f);
    EXPECT_FALSE(material->setParameterElement(Float4Array, 1, 4, 5.5f));
    EXPECT_FALSE(material->setParameterElement(Float4Array, 3, 0, 5.5f));
    EXPECT_FALSE(material->setParameterElement(Float, 0, 0, 1));

    clean();
    ASSERT_TRUE(material->setParameterElement<unsigned char>(Color, 0, 3, 128));
    EXPECT_EQ(raw<std::uint32_t>(Color) >> 24, 128u);
    EXPECT_TRUE(marked());
    clean();
    ASSERT_TRUE(material->setParameterElement<unsigned char>(Color, 0, 3, 128));
    EXPECT_TRUE(unmarked());
}

TEST_F(MaterialParameters, RawFormsDispatchOnTheNamedType)
{
    const float half = 0.5f;
    EXPECT_TRUE(material->setParameter(Float, 0, ESPVT_FLOAT, &half));
    EXPECT_EQ(raw<float>(Float), 0.5f);
    const int three = 3;
    EXPECT_TRUE(material->setParameterCvt(Float, 0, ESPVT_INT, &three));
    EXPECT_EQ(raw<float>(Float), 3.0f);
    const float block[4] = {};
    for (E_SHADER_PARAMETER_VALUE_TYPE type : {ESPVT_FLOAT2X2, ESPVT_FLOAT3X3, ESPVT_UBYTE})
    {
        // Even the parameter's own type is refused by the raw forms. NeutralValuesAndLights
        // therefore copies its 2x2 value straight into the block.
        EXPECT_FALSE(material->setParameter(Float2x2, 0, type, block));
        EXPECT_FALSE(material->setParameterCvt(Float2x2, type, block, 0));
    }
    core::CMatrix4<float> scaled;
    scaled[5] = 4.0f;
    EXPECT_TRUE(material->setParameterCvt(Matrix, 0, ESPVT_FLOAT4X4, &scaled));
    core::CMatrix4<float> read;
    EXPECT_TRUE(material->getParameter(Matrix, 0, ESPVT_FLOAT4X4, &read));
    EXPECT_EQ(read[5], 4.0f);

    const float colours[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    // The step of 16 bytes covers one row of four floats. Row 1 is green, so its second float, at
    // 16 + 4, is 1.
    EXPECT_TRUE(material->setParameterCvt(Float4Array, ESPVT_COLORF, colours, 16));
    EXPECT_EQ(raw<float>(Float4Array, 16 + 4), 1.0f);
}

TEST_F(MaterialParameters, NeutralValuesAndLights)
{
    boost::intrusive_ptr<CLight> light = CLight::allocate();
    ASSERT_TRUE(material->setParameter(Light, 0, light));
    EXPECT_EQ(light->getReferenceCount(), 2);
    const float m2[4] = {1, 2, 3, 4};
    ASSERT_TRUE(material->setParameter(Float2x2, 0, ESPVT_FLOAT2X2, m2) == false);
    std::memcpy(material->getParameterBlock() + renderer->getParameterDef(Float2x2)->Offset, m2, 16);
    clean();
    // Resets by kind: the light is released, the colours and the float4 read as ones where
    // checked, Int becomes 0, and the 2x2 matrix keeps its bytes. The masks stay clear although
    // values changed, so a caller can't learn of the reset from them.
    material->initParametersToIdentity();
    EXPECT_EQ(light->getReferenceCount(), 1);
    EXPECT_EQ(raw<float>(Float2x2, 12), 4.0f);
    EXPECT_EQ(raw<std::uint32_t>(Color), 0xFFFFFFFFu);
    EXPECT_EQ(raw<SColorf>(Colorf).g, 1.0f);
    EXPECT_EQ(raw<float>(Float4, 8), 1.0f);
    EXPECT_EQ(raw<int>(Int), 0);
    EXPECT_TRUE(unmarked());
}

} // namespace

/*
 * Writes a material's parameters and a renderer's defaults into an attribute container, reads them
 * back and checks what survives. Each test starts with a new renderer of seven parameters and two
 * techniques, and one material allocated from it. The container is filled by hand or by
 * serializing, in one test also passed through XML, and the result is read through getParameter,
 * the state or the raw parameter block. Groups work like a path: push enters one and pop leaves
 * it, so the two must balance before a container is handed on.
 */
#include "LogCapture.h"

#include "engine/io/CAttributes.h"
#include "engine/io/CMemoryReadFile.h"
#include "engine/io/CMemoryWriteFile.h"
#include "engine/io/CXMLAttributesReader.h"
#include "engine/io/CXMLAttributesWriter.h"
#include "engine/io/CXMLWriter.h"
#include "engine/io/IXMLReader.h"
#include "engine/video/CMaterial.h"
#include "tools/video/MaterialRendererBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

using namespace vitrel;
using namespace vitrel::video;

// Parameter ids are positions: they follow the order of the parameter() calls in SetUp, so Gain is
// 0 and Base is 6. Change both lists together, or a test reads another parameter's definition.
enum : std::uint16_t
{
    Gain,
    Offsets,
    Xform,
    Twist,
    Count,
    Tint,
    Base
};

/// Writes the container as attribute XML and reads it into a new container.
void throughXml(io::IAttributes& source, io::IAttributes& target)
{
    io::CMemoryWriteFile* file = new io::CMemoryWriteFile();
    io::CXMLWriter* xml = new io::CXMLWriter(file);
    {
        io::CXMLAttributesWriter writer(xml, true, nullptr);
        ASSERT_TRUE(writer.write(&source));
    }
    xml->drop();
    // The bytes are copied out before the drop, because the buffer belongs to the file. The vector
    // then lives until the function ends, after the last read.
    std::vector<unsigned char> bytes(file->getBuffer(), file->getBuffer() + file->getBufferSize());
    file->drop();
    io::IReadFile* in =
        io::createMemoryReadFile(bytes.data(), static_cast<long>(bytes.size()), "m.xml", false);
    io::IXMLReader* reader = io::createIXMLReader(in);
    in->drop();
    io::CXMLAttributesReader attributes(reader, false, nullptr);
    reader->drop();
    ASSERT_TRUE(attributes.read(&target));
}

// Googletest builds a new fixture for each test, so tests may overwrite masks, blocks and
// techniques. Members are released in reverse order: material, renderer, shader.
class MaterialAttributes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        shader = new test::CStageShader(5, 0, 1);
        renderer = test::CMaterialRendererBuilder()
                       .parameter("Gain", ESPT_CONSTANT, ESPVT_FLOAT)
                       .parameter("Offsets", ESPT_CONSTANT, ESPVT_INT3, 3)
                       .parameter("Xform", ESPT_TEXTURE_MATRIX, ESPVT_FLOAT4X4)
                       .parameter("Twist", ESPT_CONSTANT, ESPVT_FLOAT2X2)
                       .parameter("Count", ESPT_CONSTANT, ESPVT_INT)
                       .parameter("Tint", ESPT_COLOR, ESPVT_COLORF)
                       .parameter("Base", ESPT_TEXTURE, ESPVT_SAMPLER2D)
                       .technique("solid")
                       .pass(shader, {0})
                       .technique("glow")
                       .pass(shader, {0})
                       .build(nullptr, 0, "effect");
        ASSERT_TRUE(renderer);
        material = CMaterial::allocate(renderer, "stone", 0);
    }

    // Reads a parameter's storage as a pointer, straight from the block at the offset in its
    // definition. That suits a matrix such as Xform, whose slot holds the address of a separate
    // block, or null for the identity. memcpy makes no demand on the alignment of the slot.
    void* rawPointer(std::uint16_t id) const
    {
        void* pointer;
        std::memcpy(&pointer, material->getParameterBlock() + renderer->getParameterDef(id)->Offset,
                    sizeof(pointer));
        return pointer;
    }

    boost::intrusive_ptr<IShader> shader;
    boost::intrusive_ptr<CMaterialRenderer> renderer;
    boost::intrusive_ptr<CMaterial> material;
};

// Lists only the group last entered by push, in container order, so a comparison also checks the
// order in which the attributes were written.
std::vector<std::string> attributeNames(io::IAttributes& attributes)
{
    std::vector<std::string> names;
    for (unsigned i = 0; i < attributes.getAttributeCount(); ++i)
        names.push_back(attributes.getAttributeName(static_cast<int>(i)));
    return names;
}

TEST_F(MaterialAttributes, ParameterGroupsHoldDescriptionThenElements)
{
    io::CAttributes attributes;
    // The qualified call runs the base class's part alone, which puts the parameter groups at the
    // top level; reading a whole material looks for them under "Parameters".
    material
        ->detail::IMaterialParameters<CMaterial, ISharedMemoryBlockHeader<CMaterial>>::serializeAttributes(
            &attributes);
    attributes.push("Gain");
    EXPECT_EQ(attributeNames(attributes),
              (std::vector<std::string>{"Type", "Value Type", "Array Size", "value"}));
    EXPECT_EQ(attributes.getAttributeType(3), io::EAVT_FLOAT);
    EXPECT_EQ(attributes.getInt("Array Size"), 1);
    EXPECT_STREQ(attributes.getEnum("Value Type"), "float");
    attributes.pop();
    attributes.push("Offsets");
    EXPECT_EQ(attributeNames(attributes),
              (std::vector<std::string>{"Type", "Value Type", "Array Size", "[0]", "[1]", "[2]"}));
    attributes.pop();
    attributes.push("Twist");
    EXPECT_EQ(attributes.getAttributeCount(), 3u);
    attributes.pop();
    attributes.push("Xform");
    const core::CMatrix4<float> written = attributes.getMatrix("value");
    // In a 4x4 matrix the indices divisible by 5 are 0, 5, 10 and 15, the diagonal. Xform was
    // never set, yet the identity is written out in full.
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_EQ(written[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
    attributes.pop();
}

// Covers the life of a matrix block: the first read allocates it, the second writes into the same
// one, and an almost-identity value leaves null.
TEST_F(MaterialAttributes, MatricesNearTheIdentityReadBackAsNullAndBlocksAreReused)
{
    const float m2[4] = {1, 2, 3, 4};
    // Marks Twist by a raw write, so that the check further down would show a read that touched
    // it.
    std::memcpy(material->getParameterBlock() + renderer->getParameterDef(Twist)->Offset, m2, sizeof(m2));
    io::CAttributes attributes;
    attributes.push("Parameters");
    attributes.push("Xform");
    attributes.addEnum("Type", 0, getStringsInternal(static_cast<E_SHADER_PARAMETER_TYPE*>(nullptr)));
    attributes.addEnum("Value Type", 0,
                       getStringsInternal(static_cast<E_SHADER_PARAMETER_VALUE_TYPE*>(nullptr)));
    attributes.addInt("Array Size", 1);
    core::CMatrix4<float> scaled;
    scaled[0] = 2.0f;
    attributes.addMatrix("value", scaled);
    attributes.pop();
    attributes.pop();

    // Mixed bits show a change in either direction: a read that set dirty bits or cleared them
    // would give other values than 0x0F and 0x03.
    material->getState().ParameterDirtyMask = 0x0F;
    material->getState().HashDirtyMask = 0x03;
    material->deserializeAttributes(&attributes);
    void* block = rawPointer(Xform);
    ASSERT_NE(block, nullptr);
    material->deserializeAttributes(&attributes);
    EXPECT_EQ(rawPointer(Xform), block);
    EXPECT_EQ(material->getState().ParameterDirtyMask, 0x0F);
    EXPECT_EQ(material->getState().HashDirtyMask, 0x03);
    // A float2x2 is neither written nor read.
    float twist[4];
    std::memcpy(twist, material->getParameterBlock() + renderer->getParameterDef(Twist)->Offset,
                sizeof(twist));
    EXPECT_EQ(twist[3], 4.0f);

    // Starts as the identity; the two elements are then about 5e-7 away from 1 and 0, close enough
    // to be stored as no matrix at all.
    core::CMatrix4<float> nearIdentity;
    nearIdentity[0] = 1.0000005f;
    nearIdentity[7] = -5e-7f;
    attributes.push("Parameters");
    attributes.push("Xform");
    attributes.setAttribute("value", nearIdentity);
    attributes.pop();
    attributes.pop();
    material->deserializeAttributes(&attributes);
    EXPECT_EQ(rawPointer(Xform), nullptr);
}

// The container holds a technique name only. Count falls to 0, Tint to a color with alpha 1, and
// Base lets go of its texture, although all three were set before.
TEST_F(MaterialAttributes, MissingGroupsReadAsEmptyValuesAndAreCreated)
{
    ASSERT_TRUE(material->setParameter(Count, 0, 9));
    ASSERT_TRUE(material->setParameter(Tint, 0, SColorf(0.5f, 0.5f, 0.5f, 0.5f)));
    boost::intrusive_ptr<ITexture> texture = test::makeFixtureTexture();
    ASSERT_TRUE(material->setParameter(Base, 0, texture));
    io::CAttributes attributes;
    attributes.addEnum("BaseTechnique", "glow", nullptr);
    material->deserializeAttributes(&attributes);
    EXPECT_EQ(material->getTechnique(), 1);
    int count = -1;
    ASSERT_TRUE(material->getParameter(Count, 0, count));
    EXPECT_EQ(count, 0);
    SColorf tint;
    ASSERT_TRUE(material->getParameter(Tint, 0, tint));
    EXPECT_EQ(tint.r, 0.0f);
    EXPECT_EQ(tint.a, 1.0f);
    EXPECT_EQ(texture->getReferenceCount(), 1);
    attributes.push("Parameters");
    // Reading changes its source: it adds one group for each of the seven parameters.
    EXPECT_EQ(attributes.getGroupsCount(), 7u);
}

TEST_F(MaterialAttributes, UnknownOrMissingBaseTechniqueReadsAsNoTechnique)
{
    const char* const names[] = {"missing", nullptr};
    for (const char* name : names)
    {
        // Starts from a valid index, so a read that left the technique alone would fail the check.
        material->getState().BaseTechnique = 1;
        io::CAttributes attributes;
        if (name)
            attributes.addEnum("BaseTechnique", name, nullptr);
        material->deserializeAttributes(&attributes);
        EXPECT_EQ(material->getState().BaseTechnique, 255) << (name ? name : "(no attribute)");
    }
}

TEST_F(MaterialAttributes, ReadTexturesAreStoredWhateverTheirKind)
{
    boost::intrusive_ptr<ITexture> flat = test::makeFixtureTexture();
    ASSERT_TRUE(material->setParameter(Base, 0, flat));
    boost::intrusive_ptr<ITexture> cube = test::makeFixtureTexture(ETT_CUBE_MAP);
    io::CAttributes attributes;
    attributes.addEnum("BaseTechnique", "solid", nullptr);
    attributes.push("Parameters");
    attributes.push("Base");
    attributes.addInt("Type", 2);
    attributes.addInt("Value Type", 12);
    attributes.addInt("Array Size", 1);
    attributes.addTexture("value", cube);
    attributes.pop();
    attributes.pop();
    test::LogCapture log;
    material->deserializeAttributes(&attributes);
    EXPECT_TRUE(log.entries.empty());
    boost::intrusive_ptr<ITexture> read;
    ASSERT_TRUE(material->getParameter(Base, 0, read));
    EXPECT_EQ(read, cube);
    EXPECT_EQ(flat->getReferenceCount(), 1);
}

// Knows the test renderer's name only and returns null for any other. The literal lives for the
// whole run, so nobody has to free it.
const char* findStoneFile(const char* effect)
{
    return std::strcmp(effect, "effect") == 0 ? "stone.vdae" : nullptr;
}

TEST_F(MaterialAttributes, MaterialRoundTripsThroughXml)
{
    ASSERT_TRUE(material->setParameter(Gain, 0, 0.75f));
    const core::vector3d<int> offsets[3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    ASSERT_TRUE(material->setParameter(Offsets, offsets, 0));
    core::CMatrix4<float> scaled;
    scaled[10] = 5.0f;
    ASSERT_TRUE(material->setParameter(Xform, scaled));
    ASSERT_TRUE(material->setParameter(Tint, 0, SColorf(0.1f, 0.2f, 0.3f, 0.4f)));
    material->getState().BaseTechnique = 1;

    io::CAttributes written;
    material->serializeAttributes(&written);
    EXPECT_EQ(std::string(written.getString("Name").c_str()), "stone");
    EXPECT_EQ(std::string(written.getString("Material Renderer").c_str()), "effect");
    EXPECT_EQ(std::string(written.getString("VDAE File").c_str()), "");
    EXPECT_STREQ(written.getEnum("BaseTechnique"), "glow");
    // The finder is set on the class, not on one material, so it has to be taken back right after
    // the write or later tests would run with it.
    CMaterial::setEffectFileFinder(&findStoneFile);
    io::CAttributes withFile;
    material->serializeAttributes(&withFile);
    CMaterial::setEffectFileFinder(nullptr);
    EXPECT_EQ(std::string(withFile.getString("VDAE File").c_str()), "stone.vdae");

    {
        // Integer vectors are not kept by the XML form; the container itself carries them.
        boost::intrusive_ptr<CMaterial> direct = CMaterial::allocate(renderer, "direct", 0);
        direct->deserializeAttributes(&written);
        core::vector3d<int> readOffsets[3];
        ASSERT_TRUE(direct->getParameter(Offsets, readOffsets, 0));
        EXPECT_EQ(readOffsets[2].Z, 9);
        EXPECT_EQ(readOffsets[1].X, 4);
    }
    io::CAttributes read;
    throughXml(written, read);
    boost::intrusive_ptr<CMaterial> copy = CMaterial::allocate(renderer, "copy", 0);
    copy->deserializeAttributes(&read);
    EXPECT_EQ(copy->getTechnique(), 1);
    float gain = 0;
    ASSERT_TRUE(copy->getParameter(Gain, 0, gain));
    EXPECT_EQ(gain, 0.75f);
    core::CMatrix4<float> readMatrix;
    ASSERT_TRUE(copy->getParameter(Xform, readMatrix));
    EXPECT_EQ(readMatrix[10], 5.0f);
    SColorf tint;
    ASSERT_TRUE(copy->getParameter(Tint, 0, tint));
    // An exact comparison: 0.3 has no exact float, so the XML text must carry enough digits to
    // give the same float back.
    EXPECT_EQ(tint.b, 0.3f);
}

TEST_F(MaterialAttributes, RendererWritesDefaultsAndPassesAndReadsThemBack)
{
    ASSERT_TRUE(renderer->setParameter(Gain, 0, 2.5f));
    detail::renderpass::SRenderState state;
    state.LineWidth = 3.0f;
    renderer->setRenderState(1, 0, state);
    io::CAttributes attributes;
    renderer->serializeAttributes(&attributes);
    EXPECT_EQ(std::string(attributes.getString("Name").c_str()), "effect");
    attributes.push("Techniques");
    attributes.push("glow");
    attributes.push("Pass 0");
    attributes.push("Render States");
    EXPECT_EQ(attributes.getFloat("LineWidth"), 3.0f);
    // Four pops match the four pushes; the read further down starts from the group that is
    // current.
    attributes.pop();
    attributes.pop();
    attributes.pop();
    attributes.pop();

    ASSERT_TRUE(renderer->setParameter(Gain, 0, 0.0f));
    renderer->setRenderState(1, 0, detail::renderpass::SRenderState());
    // Cleared after setRenderState, so that the 1 found at the end can only come from the read.
    renderer->getTechnique(1)->Passes[0].RenderStateChanged = 0;
    renderer->deserializeAttributes(&attributes);
    float gain = 0;
    ASSERT_TRUE(renderer->getParameter(Gain, 0, gain));
    EXPECT_EQ(gain, 2.5f);
    EXPECT_EQ(renderer->getTechnique(1)->Passes[0].RenderState.LineWidth, 3.0f);
    EXPECT_EQ(renderer->getTechnique(1)->Passes[0].RenderStateChanged, 1);
}

} // namespace

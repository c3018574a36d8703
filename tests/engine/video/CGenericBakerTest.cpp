/*
 * Checks how CGenericBaker writes a source mesh into an append buffer with a layout of its own.
 * configureAppendBuffer first turns the shader's attribute list into a packed vertex layout; bake
 * then reads source vertices through an attribute map, applies the driver's world transform, fills
 * in defaults for a missing normal or colour and writes renumbered indices. isCompatible and
 * getBatchMaterial work on the batch material instead, which the tests hand in through a small
 * subclass. The fixture builds driver, shader, baker and configured buffer in the order in which
 * they depend on each other.
 */
#include "DriverTestUtil.h"
#include "LogCapture.h"
#include "ShaderTestUtil.h"

#include "engine/video/CAppendMeshBuffer.h"
#include "engine/video/CGenericBaker.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CVertexAttributeMap.h"
#include "tools/video/MaterialRendererBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

using namespace vitrel;
using namespace vitrel::video;
using test::CMaterialRendererBuilder;
using test::CTableShader;

/// A baker whose batch material a test hands it, as building one would.
class CHeldMaterialBaker : public CGenericBaker
{
public:
    using CGenericBaker::CGenericBaker;
    // The baker shares this object rather than a clone of it, so a test can read back through its
    // own pointer what getBatchMaterial wrote.
    void hold(const boost::intrusive_ptr<CMaterial>& material) { BatchMaterial = material; }
};

struct SBakeFixture
{
    boost::intrusive_ptr<test::CRecordingNullDriver> driver{new test::CRecordingNullDriver()};
    boost::intrusive_ptr<IShader> shader;
    boost::intrusive_ptr<CHeldMaterialBaker> baker;
    boost::intrusive_ptr<scene::CAppendMeshBuffer> append;

    SBakeFixture()
    {
        shader = new CTableShader(3, "baked", driver.get(),
                                  {{"p", EVA_POSITION, 0},
                                   {"n", EVA_NORMAL, 1},
                                   {"t9", EVA_TEXCOORD9, 2},
                                   {"c", EVA_COLOR0, 3},
                                   {"w", EVA_SKIN_WEIGHTS, 4}},
                                  {{"d", ESPT_CONSTANT, ESPVT_COLOR, 255, 1, 0}});
        baker = new CHeldMaterialBaker(shader.get());
        // With every mask bit set a slot's number equals the attribute's own value, which lets the
        // tests index slots by EVA_ names.
        append = boost::intrusive_ptr<scene::CAppendMeshBuffer>(
            new scene::CAppendMeshBuffer(4096, 1024, driver.get(), EBU_CLIENT_MEMORY, 0xFFFFFFFFu), false);
        baker->configureAppendBuffer(append.get());
        // The filler shows which bytes a bake left alone: a byte that still reads 0xAB counts as
        // not written.
        std::memset(append->VertexBuffer->getData(), 0xAB, append->VertexBuffer->getSize());
    }

    // Builds a one-pass material around the given shader, with a single parameter. The kind of
    // that parameter decides whether the baker finds a diffuse colour to write; without one it
    // writes white.
    boost::intrusive_ptr<CMaterial> material(bool withDiffuse, const boost::intrusive_ptr<IShader>& pass,
                                             const detail::renderpass::SRenderState& state = {})
    {
        CMaterialRendererBuilder builder;
        if (withDiffuse)
            builder.parameter("Diffuse", ESPT_DIFFUSE_COLOR, ESPVT_COLOR);
        else
            builder.parameter("Other", ESPT_CONSTANT, ESPVT_FLOAT);
        boost::intrusive_ptr<CMaterialRenderer> renderer =
            builder.technique("t")
                .pass(pass, std::vector<std::uint16_t>(pass->getParameterCount(ESS_VERTEX), 0), state)
                .build();
        return CMaterial::allocate(renderer, "m", 0);
    }

    const std::uint8_t* vertex(std::uint32_t v) const
    {
        // 36 is the packed vertex size for the fixture's attributes, 12 + 12 + 8 + 4, so vertex 2
        // starts at byte 72; it has to change with the shader's attribute list.
        return static_cast<const std::uint8_t*>(append->VertexBuffer->getData()) + 36 * v;
    }
    static void floats(const std::uint8_t* at, float* out, std::uint32_t n) { std::memcpy(out, at, 4 * n); }
};

TEST(CGenericBakerTest, LaysTheShaderAttributesOutPackedInListOrder)
{
    SBakeFixture f;
    // Position 12, Normal 12, TexCoord9 8, Color0 4; skin weights take no room.
    EXPECT_EQ(f.append->ConfiguredSlots,
              (std::vector<std::uint8_t>{EVA_POSITION, EVA_NORMAL, EVA_TEXCOORD9, EVA_COLOR0}));
    EXPECT_EQ(f.append->VertexSize, 36u);
    const SVertexStream* streams = f.append->getVertexStreams()->getStreams();
    EXPECT_EQ(streams[EVA_NORMAL].Offset, 12u);
    EXPECT_EQ(streams[EVA_TEXCOORD9].Offset, 24u);
    EXPECT_EQ(streams[EVA_TEXCOORD9].ComponentCount, 2u);
    EXPECT_EQ(streams[EVA_COLOR0].Offset, 32u);
    EXPECT_EQ(streams[EVA_COLOR0].ValueType, EVAVT_UBYTE);
    EXPECT_EQ(streams[EVA_COLOR0].Stride, 36u);
    const CVertexAttributeMap& map = *f.baker->getVertexAttributeMap();
    EXPECT_EQ(map.getEntry(EVA_NORMAL), EVA_NORMAL);
    // The weights have a map entry although no slot was configured for them, so an entry alone
    // does not prove that the vertex holds the attribute.
    EXPECT_EQ(map.getEntry(EVA_SKIN_WEIGHTS), EVA_SKIN_WEIGHTS);
    EXPECT_EQ(map.getEntry(EVA_TEXCOORD0), CVertexAttributeMap::Unmapped);
    // Configuring again starts over rather than appending to the old layout.
    f.baker->configureAppendBuffer(f.append.get());
    EXPECT_EQ(f.append->ConfiguredSlots.size(), 4u);
}

/// Source streams: Short positions (quantised), Byte normals, no colour, no coordinates.
boost::intrusive_ptr<CVertexStreams> quantisedSource(test::CRecordingNullDriver& driver,
                                                     std::uint32_t vertexCount)
{
    boost::intrusive_ptr<CVertexStreams> streams =
        CVertexStreams::allocate((1u << EVA_POSITION) | (1u << EVA_NORMAL));
    // Each 12-byte vertex holds three shorts at 0, two unused bytes at 6 and four signed bytes at
    // 8, of which the normal uses three.
    std::vector<std::uint8_t> bytes(12 * vertexCount);
    for (std::uint32_t v = 0; v < vertexCount; ++v)
    {
        const std::int16_t p[3] = {1, 0, static_cast<std::int16_t>(v)};
        const std::int8_t n[4] = {127, 0, 0, 0};
        std::memcpy(bytes.data() + 12 * v, p, 6);
        std::memcpy(bytes.data() + 12 * v + 8, n, 4);
    }
    std::uint8_t* data = new std::uint8_t[bytes.size()];
    std::memcpy(data, bytes.data(), bytes.size());
    boost::intrusive_ptr<IBuffer> buffer = driver.createBuffer(
        EBT_VERTEX, EBU_CLIENT_MEMORY, static_cast<std::uint32_t>(bytes.size()), data, true);
    SVertexStream* position = streams->getStream(EVA_POSITION);
    position->Buffer = buffer;
    position->ValueType = EVAVT_SHORT;
    position->ComponentCount = 3;
    position->Stride = 12;
    SVertexStream* normal = streams->getStream(EVA_NORMAL);
    normal->Buffer = buffer;
    normal->Offset = 8;
    normal->ValueType = EVAVT_BYTE;
    normal->ComponentCount = 3;
    normal->Stride = 12;
    streams->setVertexCount(vertexCount);
    streams->setFlags(streams->getFlags() | CVertexStreams::EVSF_QUANTIZED_POSITION);
    // A stored position q stands for 2 * q, plus 10 on the x axis, so vertex v, stored as (1, 0,
    // v), means (12, 0, 2v). The flag set above marks the positions as needing this table.
    streams->getDequantisationTable()[0].Scale = core::vector3d<float>(2, 2, 2);
    streams->getDequantisationTable()[0].Offset = core::vector3d<float>(10, 0, 0);
    return streams;
}

TEST(CGenericBakerTest, BakesDequantisedTransformedVerticesAndDefaults)
{
    struct SCase
    {
        const char* Name;
        float WorldScale;
        bool Diffuse;
        float Position[3];
        float Normal[3];
        SColor Color;
    };
    // The x value is 1 * 2 + 10 = 12, doubled to 24 by the world scale. The normal's 127 reads as
    // 1 and is scaled too, to 2, as the bake does not bring it back to unit length.
    const SCase cases[] = {
        {"identity, diffuse red", 1, true, {12, 0, 0}, {1, 0, 0}, SColor(255, 0, 0, 255)},
        {"uniform scale 2, no diffuse", 2, false, {24, 0, 0}, {2, 0, 0}, SColor(0xFFFFFFFFu)},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        SBakeFixture f;
        core::CMatrix4<float> world;
        if (c.WorldScale != 1)
            world.setScale(core::vector3d<float>(c.WorldScale, c.WorldScale, c.WorldScale));
        f.driver->setTransform(ETS_WORLD, world);
        boost::intrusive_ptr<CMaterial> material = f.material(c.Diffuse, f.shader);
        if (c.Diffuse)
            material->setParameter(0, 0, SColor(255, 0, 0, 255));
        boost::intrusive_ptr<CVertexStreams> source = quantisedSource(*f.driver, 3);
        // The source has just two streams, so the normal sits in slot 1 and not in the slot of its
        // attribute number; the map is what leads bake from an attribute to its slot.
        const CVertexAttributeMap sourceMap(source);
        CPrimitiveStream primitives(nullptr, 0, 0, 0, 3, EIT_NONE, EPT_TRIANGLES);
        // The numbers after the driver ask for three source vertices and one triangle, written
        // from destination vertex 2 and destination triangle 1. Giving the two destinations
        // different values would expose a mix-up between them.
        f.baker->bake(source, primitives, material.get(), 0, sourceMap.getEntries(),
                      f.append->getVertexStreams(), f.append->getPrimitiveStream(), nullptr,
                      f.baker->getVertexAttributeMap()->getEntries(), f.driver.get(), 0, 3, 0, 1, 2, 1,
                      0xFFFFFFFFu);
        // Destination vertices 2 to 4; vertex 1 untouched.
        EXPECT_EQ(f.vertex(1)[0], 0xAB);
        for (std::uint32_t v = 0; v < 3; ++v)
        {
            float p[3];
            float n[3];
            SBakeFixture::floats(f.vertex(2 + v), p, 3);
            SBakeFixture::floats(f.vertex(2 + v) + 12, n, 3);
            EXPECT_FLOAT_EQ(p[0], c.Position[0]);
            EXPECT_FLOAT_EQ(p[2], 2.0f * v * c.WorldScale);
            EXPECT_NEAR(n[0], c.Normal[0], 1e-6);
            EXPECT_EQ(n[1], 0.0f);
            std::uint32_t colour;
            std::memcpy(&colour, f.vertex(2 + v) + 32, 4);
            EXPECT_EQ(colour, c.Color.color);
            // TexCoord9's slot is never filled.
            EXPECT_EQ(f.vertex(2 + v)[24], 0xAB);
        }
        // The triangle lands at destination triangle 1 with the destination's vertex numbers.
        std::uint16_t indices[3];
        // Triangle 1 begins after three 2-byte indices, at byte 6. The source has no index buffer,
        // so its corners count 0, 1, 2, and bake adds the first destination vertex, 2.
        std::memcpy(indices, static_cast<const std::uint8_t*>(f.append->IndexBuffer->getData()) + 6, 6);
        EXPECT_EQ(indices[0], 2);
        EXPECT_EQ(indices[1], 3);
        EXPECT_EQ(indices[2], 4);
    }
}

TEST(CGenericBakerTest, RefusesASourceRangeOutsideItsBuffersAndUnmappedEntries)
{
    test::LogCapture log;
    SBakeFixture f;
    boost::intrusive_ptr<CMaterial> material = f.material(false, f.shader);
    boost::intrusive_ptr<CVertexStreams> source = quantisedSource(*f.driver, 3);
    const CVertexAttributeMap sourceMap(source);
    CPrimitiveStream primitives(nullptr, 0, 0, 0, 4, EIT_NONE, EPT_TRIANGLES);
    // Four vertices are asked of a source buffer that holds three, 36 bytes where 48 are needed.
    // The bake is refused as a whole, so even vertex 0, which the source does have, is not
    // written.
    f.baker->bake(source, primitives, material.get(), 0, sourceMap.getEntries(), f.append->getVertexStreams(),
                  f.append->getPrimitiveStream(), nullptr, f.baker->getVertexAttributeMap()->getEntries(),
                  f.driver.get(), 0, 4, 0, 1, 0, 0, 0xFFFFFFFFu);
    EXPECT_EQ(f.vertex(0)[0], 0xAB);
    EXPECT_EQ(static_cast<const std::uint8_t*>(f.append->IndexBuffer->getData())[0], 0);

    // A map entry naming a slot the source does not have stands for an absent attribute.
    std::uint8_t entries[CVertexAttributeMap::EntryCount];
    std::memcpy(entries, sourceMap.getEntries(), sizeof(entries));
    // Slot 40 lies beyond the source's two streams. The expected normal then points along y, the
    // default, and not along x as the stored one does.
    entries[EVA_NORMAL] = 40;
    f.baker->bake(source, primitives, material.get(), 0, entries, f.append->getVertexStreams(),
                  f.append->getPrimitiveStream(), nullptr, f.baker->getVertexAttributeMap()->getEntries(),
                  f.driver.get(), 0, 3, 0, 1, 0, 0, 0xFFFFFFFFu);
    float n[3];
    SBakeFixture::floats(f.vertex(0) + 12, n, 3);
    EXPECT_EQ(n[0], 0.0f);
    EXPECT_EQ(n[1], 1.0f);
}

TEST(CGenericBakerTest, CompatibleOnlyWithTheBatchShaderStateAndValues)
{
    SBakeFixture f;
    boost::intrusive_ptr<CMaterial> batch = f.material(true, f.shader);
    // A separate material with its own renderer, equal only in content; it shows that isCompatible
    // does not compare pointers.
    boost::intrusive_ptr<CMaterial> same = f.material(true, f.shader);
    boost::intrusive_ptr<CMaterial> otherValue = f.material(true, f.shader);
    otherValue->setParameter(0, 0, SColor(1, 2, 3, 4));
    // Takes the same parameter as the fixture's shader, so the shader itself is what makes this
    // material incompatible.
    boost::intrusive_ptr<IShader> otherShader(
        new CTableShader(4, "other", f.driver.get(), {{"p", EVA_POSITION, 0}},
                         {{"d", ESPT_CONSTANT, ESPVT_COLOR, 255, 1, 0}}));
    boost::intrusive_ptr<CMaterial> otherPass = f.material(true, otherShader);

    // No batch material yet: nothing is compatible.
    EXPECT_FALSE(f.baker->isCompatible(same.get(), 0));
    f.baker->hold(batch);
    EXPECT_FALSE(f.baker->isCompatible(nullptr, 0));
    EXPECT_TRUE(f.baker->isCompatible(same.get(), 0));
    EXPECT_FALSE(f.baker->isCompatible(otherValue.get(), 0));
    EXPECT_FALSE(f.baker->isCompatible(otherPass.get(), 0));
}

TEST(CGenericBakerTest, BatchMaterialFollowsTheSourceStateAndValues)
{
    SBakeFixture f;
    // Not built yet: nothing to hand out.
    boost::intrusive_ptr<CMaterial> probe = f.material(true, f.shader);
    EXPECT_EQ(f.baker->getBatchMaterial(probe.get(), 0), nullptr);

    boost::intrusive_ptr<CMaterial> batch = f.material(true, f.shader);
    f.baker->hold(batch);
    detail::renderpass::SRenderState blended;
    blended.setBits(1, 16, 1, 1);
    // The source differs from the batch material in both pass state and colour, so the checks
    // below can tell that each was carried over.
    boost::intrusive_ptr<CMaterial> source = f.material(true, f.shader, blended);
    source->setParameter(0, 0, SColor(255, 0, 0, 255));
    // The call overwrites the held batch material with the source's state and values and returns
    // that same object, so whatever it held before is gone.
    EXPECT_EQ(f.baker->getBatchMaterial(source.get(), 0), batch);
    SColor copied;
    batch->getParameter(0, 0, copied);
    EXPECT_EQ(copied.color, SColor(255, 0, 0, 255).color);
    EXPECT_TRUE(batch->getMaterialRenderer()->getTechnique(0)->Passes[0].RenderState.getBlendEnable());
    EXPECT_TRUE(f.baker->isCompatible(source.get(), 0));
}

} // namespace

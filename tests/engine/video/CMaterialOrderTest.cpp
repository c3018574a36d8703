/*
 * Checks how materials are hashed, compared and ordered, on a small renderer built for each test.
 * The expected hashes are worked out a second time here, from byte records put together by
 * append() and appendMatrix() and summed by referenceHash(). A hash holds the shader key in its
 * top byte, then 12 bits for the textures, 4 for the render state and 8 for the other values.
 * Writing a parameter marks hashes as stale, and operator< refreshes the one it needs, so several
 * tests depend on whether a comparison or updateHashCode() has run before a check.
 */
#include "engine/video/CMaterial.h"
#include "tools/video/MaterialRendererBuilder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using namespace vitrel;
using namespace vitrel::video;
using test::CMaterialRendererBuilder;
using test::CStageShader;

/// h = h × 13 + b over the bytes, 32-bit.
std::uint32_t referenceHash(const std::vector<std::uint8_t>& bytes)
{
    // Order counts: the bytes 1, 2 give 1 * 13 + 2 = 15, while 2, 1 give 27. Leading zero bytes
    // leave h at 0.
    std::uint32_t h = 0;
    for (std::uint8_t b : bytes)
        h = h * 13u + b;
    return h;
}

// Takes the bytes as they lie in memory, so the records follow the machine's byte order and
// pointer size.
void append(std::vector<std::uint8_t>& bytes, const void* data, std::size_t size)
{
    const std::uint8_t* at = static_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), at, at + size);
}

/// The 68-byte record of a matrix: 16 floats, the identity flag, three zero bytes.
void appendMatrix(std::vector<std::uint8_t>& bytes, const float (&m)[16], bool identity)
{
    append(bytes, m, 64);
    bytes.push_back(identity ? 1 : 0);
    bytes.insert(bytes.end(), 3, 0);
}

const float Identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

/// A renderer whose single-pass techniques bind a colorf tint, a texture and a matrix in the
/// fragment stage; technique "two" has two passes; the shader's id 0x1234 gives key 0x26.
class CMaterialOrder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The key is the id's two bytes combined with exclusive or: 0x12 ^ 0x34 = 0x26 here, 0x13
        // ^ 0x00 = 0x13 for the other shader.
        shader = new CStageShader(0x1234, 0, 3);
        other = new CStageShader(0x1300, 0, 3);
        blended.Word0 = (blended.Word0 & ~0xFFu) | 0x54u; // source 4, destination 5
        renderer = CMaterialRendererBuilder()
                       .parameter("Tint", ESPT_COLOR, ESPVT_COLORF)
                       .parameter("Base", ESPT_TEXTURE, ESPVT_SAMPLER2D)
                       .parameter("Xform", ESPT_TEXTURE_MATRIX, ESPVT_FLOAT4X4)
                       .technique("one")
                       .pass(shader, {0, 1, 2}, blended)
                       .technique("two")
                       .pass(shader, {0, 1, 2}, blended)
                       .pass(other, {0, 1, 2})
                       .technique("other")
                       .pass(other, {0, 1, 2})
                       .build(nullptr, 0, "ordered");
        ASSERT_TRUE(renderer);
    }

    boost::intrusive_ptr<CMaterial> make(std::uint8_t technique = 0)
    {
        // The index is not checked against the renderer's three techniques (0 to 2); later tests
        // pass 3 and 7 on purpose.
        return CMaterial::allocate(renderer, "m", technique);
    }

    boost::intrusive_ptr<IShader> shader, other;
    detail::renderpass::SRenderState blended;
    boost::intrusive_ptr<CMaterialRenderer> renderer;
    // The fixture holds one reference to each texture, which the reference counts checked in the
    // tests include.
    boost::intrusive_ptr<ITexture> first = test::makeFixtureTexture(), second = test::makeFixtureTexture();
};

TEST_F(CMaterialOrder, HashHoldsShaderKeyRenderStateKeyAndByteHashes)
{
    boost::intrusive_ptr<CMaterial> material = make();
    // Before the first update the hash holds the shader key alone; the 4 of the blended render
    // state is still missing.
    EXPECT_EQ(material->getHashCode(0), 0x26000000u);
    const SColorf tint(0.25f, 0.5f, 1.0f, 1.0f);
    ASSERT_TRUE(material->setParameter(0, 0, tint));
    ASSERT_TRUE(material->setParameter(1, 0, first));
    material->updateHashCode(0);

    std::vector<std::uint8_t> values;
    const float tintFloats[4] = {0.25f, 0.5f, 1.0f, 1.0f};
    append(values, tintFloats, 16);
    // The matrix was not set, yet it adds a full record with identity values and the flag at 1.
    appendMatrix(values, Identity, true);
    std::vector<std::uint8_t> textures;
    // The hash covers the texture's address and not its content, so it can differ from run to run
    // and cannot be written down as a constant.
    const ITexture* address = first.get();
    append(textures, &address, sizeof(address));
    // From the top: the key in bits 24 to 31, the low 12 bits of the texture hash in 12 to 23,
    // source factor 4 in 8 to 11, and the low byte of the value hash.
    const std::uint32_t expected = 0x26000000u | ((referenceHash(textures) & 0xFFFu) << 12) | (4u << 8) |
                                   (referenceHash(values) & 0xFFu);
    EXPECT_EQ(material->getHashCode(0), expected);
    EXPECT_EQ(material->getState().HashDirtyMask & 1, 0);
}

TEST_F(CMaterialOrder, MatrixBlockHashesItsOwnRecordNotTheIdentity)
{
    boost::intrusive_ptr<CMaterial> held = make();
    // Component 0 written as 1.0 gives a block with identity values and a clear flag.
    ASSERT_TRUE(held->setParameterElement(2, 0, 0, 1.0f));
    held->updateHashCode(0);
    // The tint was not written and counts as 16 zero bytes. A flag of 1, followed by three zero
    // bytes, would add 13 * 13 * 13 = 2197 to the hash, which moves its low byte by 149, so the
    // check does tell the two records apart.
    std::vector<std::uint8_t> values(16, 0);
    appendMatrix(values, Identity, false);
    EXPECT_EQ(held->getHashCode(0) & 0xFFu, referenceHash(values) & 0xFFu);

    boost::intrusive_ptr<CMaterial> null = make();
    // Equal as values, yet ordered: the block's record has a clear flag byte.
    EXPECT_TRUE(held->areParametersEqual(0, 1, *null, 0));
    EXPECT_TRUE(held->compare(0, 1, *null, 0));
    EXPECT_FALSE(null->compare(0, 1, *held, 0));

    core::CMatrix4<float> scaled;
    scaled[0] = 2.0f;
    ASSERT_TRUE(held->setParameter(2, scaled));
    EXPECT_FALSE(held->areParametersEqual(0, 1, *null, 0));
}

TEST_F(CMaterialOrder, CloneIsEqualUnorderedAndKeepsHashWords)
{
    boost::intrusive_ptr<CMaterial> material = make();
    core::CMatrix4<float> scaled;
    scaled[5] = 3.0f;
    ASSERT_TRUE(material->setParameter(2, scaled));
    ASSERT_TRUE(material->setParameter(1, 0, first));
    material->updateHashCode(0);

    boost::intrusive_ptr<CMaterial> copy = material->clone();
    EXPECT_STREQ(copy->getName(), "m");
    EXPECT_EQ(copy->getHashCode(0), material->getHashCode(0));
    EXPECT_EQ(copy->getState().HashDirtyMask, material->getState().HashDirtyMask);
    // The fixture, the material and the copy hold one reference each.
    EXPECT_EQ(first->getReferenceCount(), 3);
    EXPECT_TRUE(*copy == *material);
    EXPECT_FALSE(*copy < *material);
    EXPECT_FALSE(*material < *copy);

    // The copy owns a matrix block of its own.
    core::CMatrix4<float> read;
    scaled[5] = 4.0f;
    ASSERT_TRUE(material->setParameter(2, scaled));
    ASSERT_TRUE(copy->getParameter(2, read));
    EXPECT_EQ(read[5], 3.0f);
    EXPECT_FALSE(*copy == *material);

    // cloneHeap() returns a bare pointer with a count of 0, so destroyHeap() has to end its life.
    // The count of 2 at the end of the test shows that the scratch copy gave its texture reference
    // back too.
    CMaterial* scratch = material->cloneHeap("scratch");
    ASSERT_NE(scratch, nullptr);
    EXPECT_EQ(scratch->getReferenceCount(), 0u);
    EXPECT_TRUE(*scratch == *material);
    CMaterial::destroyHeap(scratch);
    copy.reset();
    EXPECT_EQ(first->getReferenceCount(), 2);
}

TEST_F(CMaterialOrder, TwoPassTechniqueHashesAllOnesAndSortsLast)
{
    boost::intrusive_ptr<CMaterial> single = make(0);
    boost::intrusive_ptr<CMaterial> twoPass = make(1);
    boost::intrusive_ptr<CMaterial> otherShader = make(2);
    EXPECT_TRUE(*single < *twoPass);
    EXPECT_TRUE(*otherShader < *twoPass);
    EXPECT_FALSE(*twoPass < *single);
    // A hash of all ones is larger than the other two, whose top bytes are 0x26 and 0x13, and that
    // puts the two-pass material last.
    EXPECT_EQ(twoPass->getHashCode(1), 0xFFFFFFFFu);
    // Shader key 0x13 ^ 0x00 sorts before 0x26.
    EXPECT_TRUE(*otherShader < *single);
}

TEST_F(CMaterialOrder, TexturesDecideBeforeOtherValues)
{
    boost::intrusive_ptr<CMaterial> a = make();
    boost::intrusive_ptr<CMaterial> b = make();
    // Textures are ordered by address, and the allocator decides which of the two lies lower, so
    // the test sorts them first.
    ITexture* low = first.get() < second.get() ? first.get() : second.get();
    ITexture* high = low == first.get() ? second.get() : first.get();
    ASSERT_TRUE(a->setParameter(1, 0, boost::intrusive_ptr<ITexture>(low)));
    ASSERT_TRUE(b->setParameter(1, 0, boost::intrusive_ptr<ITexture>(high)));
    // a's tint is larger, which alone would put it after b.
    ASSERT_TRUE(a->setParameter(0, 0, SColorf(1, 1, 1, 1)));
    ASSERT_TRUE(b->setParameter(0, 0, SColorf(0, 0, 0, 0)));
    EXPECT_TRUE(a->compare(0, 1, *b, 0));
    EXPECT_FALSE(b->compare(0, 1, *a, 0));
    // Same texture: the pending value difference decides.
    ASSERT_TRUE(b->setParameter(1, 0, boost::intrusive_ptr<ITexture>(low)));
    EXPECT_FALSE(a->compare(0, 1, *b, 0));
    EXPECT_TRUE(b->compare(0, 1, *a, 0));
    EXPECT_FALSE(a->compare(0, 0, *b, 0));
}

TEST_F(CMaterialOrder, ValueWritesMarkAndOrderingRecomputesTheEffectiveHashOnly)
{
    boost::intrusive_ptr<CMaterial> a = make();
    boost::intrusive_ptr<CMaterial> b = make();
    (void)(*a < *b);
    // The comparison is run for its side effect. It refreshes the hash of technique 0, the one in
    // use, and clears bit 0 of the mask; the other seven bits stay set.
    EXPECT_EQ(a->getState().HashDirtyMask, 0xFE);
    // Cleared by hand so that the check below can see the write set it again.
    a->getState().ParameterDirtyMask = 0;
    ASSERT_TRUE(a->setParameter(0, 0, SColorf(0.5f, 0, 0, 1)));
    EXPECT_EQ(a->getState().ParameterDirtyMask, 0xFF);
    EXPECT_EQ(a->getState().HashDirtyMask, 0xFF);
    (void)(*a < *b);
    EXPECT_EQ(a->getState().HashDirtyMask, 0xFE);
    EXPECT_FALSE(*a == *b);
}

TEST_F(CMaterialOrder, AllocateWithTechniqueThenResetRestoresDefaults)
{
    // reset() takes its values from the renderer, so the default tint is changed first to
    // something the test can recognise.
    ASSERT_TRUE(renderer->setParameter(0, 0, SColorf(0.1f, 0.2f, 0.3f, 0.4f)));
    boost::intrusive_ptr<CMaterial> material = CMaterial::allocate(renderer, "m", 3);
    EXPECT_EQ(material->getTechnique(), 3);
    ASSERT_TRUE(material->setParameter(0, 0, SColorf(1, 1, 1, 1)));
    ASSERT_TRUE(material->setParameter(1, 0, first));
    // These values differ from what reset() has to leave: technique 0, both masks 0xFF and group
    // 0.
    material->getState() = {3, 0, 0, 2};
    material->reset();
    EXPECT_EQ(material->getTechnique(), 0);
    EXPECT_EQ(material->getState().ParameterDirtyMask, 0xFF);
    EXPECT_EQ(material->getState().HashDirtyMask, 0xFF);
    EXPECT_EQ(material->getState().TechniqueMapGroup, 0);
    SColorf tint;
    ASSERT_TRUE(material->getParameter(0, 0, tint));
    EXPECT_EQ(tint.g, 0.2f);
    // One reference means that reset() also let go of the texture set above.
    EXPECT_EQ(first->getReferenceCount(), 1);
    EXPECT_EQ(CMaterial::getRenderStateBlockSize(), 0u);
}

TEST_F(CMaterialOrder, InvalidTechniqueHasNoHashAndNoOrder)
{
    boost::intrusive_ptr<CMaterial> lost = make(7);
    boost::intrusive_ptr<CMaterial> valid = make(0);
    EXPECT_EQ(lost->getHashCode(7), 0xFFFFFFFFu);
    // The missing technique hashes to all ones and so sorts after 0x26000000. A material must not
    // come before itself either, which std::sort and ordered containers require of a comparison.
    EXPECT_TRUE(*valid < *lost);
    EXPECT_FALSE(*lost < *lost);
}

} // namespace

// The material library written beside a batch-mesh file set: the records as laid out in the
// image, and the materials built back from it.
#include "engine/collada/CResFile.h"
#include "engine/collada/CResFileManager.h"
#include "engine/collada/MaterialLibraryWriter.h"
#include "engine/core/SDeviceHooks.h"
#include "engine/io/CMemoryReadFile.h"
#include "engine/io/CMemoryWriteFile.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CNullShaderManager.h"
#include "engine/video/IVideoDriver.h"
#include "tests/engine/collada/EffectFixture.h"
#include "tools/video/MaterialRendererBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

using namespace vitrel;
using boost::intrusive_ptr;

class MaterialLibraryWriterTest : public test::EffectFixture
{
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        collada::installDeviceHooks();
    }
    void TearDown() override
    {
        db = collada::CColladaDatabase();
        EffectFixture::TearDown();
    }

    /// The word at file offset `at` of `image`.
    static std::uint32_t word(const std::vector<std::uint8_t>& image, std::uint32_t at)
    {
        std::uint32_t value = 0;
        if (at + 4 <= image.size())
            std::memcpy(&value, &image[at], 4);
        return value;
    }
    /// The string a reference cell at `at` points to (a file of base 0 stores file offsets).
    static std::string text(const std::vector<std::uint8_t>& image, std::uint32_t at)
    {
        const std::uint32_t target = word(image, at);
        if (target == 0 || target >= image.size())
            return "(null)";
        return std::string(reinterpret_cast<const char*>(&image[target]));
    }

    std::vector<std::uint8_t> write(const std::vector<intrusive_ptr<video::CMaterial>>& materials)
    {
        io::CMemoryWriteFile out;
        EXPECT_TRUE(getDeviceHooks().writeBatchMaterials(materials.data(),
                                                         static_cast<unsigned>(materials.size()), &out));
        return std::vector<std::uint8_t>(out.getBuffer(), out.getBuffer() + out.getBufferSize());
    }

    /// Entries 0 … count − 1 of the library, built through the asset library's hook.
    std::vector<intrusive_ptr<video::CMaterial>> readBack(std::vector<std::uint8_t> bytes, unsigned count)
    {
        io::IReadFile* file =
            io::createMemoryReadFile(bytes.data(), static_cast<long>(bytes.size()), "materials.vdae", false);
        std::vector<unsigned short> indices;
        for (unsigned i = 0; i < count; ++i)
            indices.push_back(static_cast<unsigned short>(i));
        std::vector<intrusive_ptr<video::CMaterial>> out(count);
        EXPECT_EQ(getDeviceHooks().constructBatchMaterials(driver(), file, indices.data(), count, out.data(),
                                                           nullptr, nullptr),
                  0);
        file->drop();
        return out;
    }

    collada::CColladaDatabase db;
};

TEST_F(MaterialLibraryWriterTest, MaterialsComeBackWithTheirEffectsAndTechniques)
{
    // A material of an effect that a loaded file holds, drawn with its second technique. (Its
    // parameter values come back through the OpenGL ES 2 round trip of a batch-mesh file set.)
    testsupport::VdaeEffect fx;
    fx.id = "fx";
    fx.nullTechniques = {technique("t", 1), technique("u", 1)};
    testsupport::VdaeMaterial m;
    m.id = "m";
    m.effectUrl = "#fx";
    db = open({{}, {fx}, {m}});
    ASSERT_NE(db.getResFile(), nullptr);
    intrusive_ptr<video::CMaterial> fromFile = db.constructMaterial(driver(), 0, nullptr);
    ASSERT_TRUE(fromFile);
    fromFile->getState().BaseTechnique = 1;

    // A renderer built at run time, as batching builds its own: two techniques, the second
    // blending, with null shaders.
    auto* shaders = dynamic_cast<video::CNullShaderManager*>(driver()->getShaderManager());
    ASSERT_NE(shaders, nullptr);
    video::detail::renderpass::SRenderState blend;
    blend.setBits(1, 16, 1, 1); // blending on
    blend.setBits(0, 4, 4, 6);  // destination factor 6
    blend.LineWidth = 3.0f;
    const intrusive_ptr<video::CMaterialRenderer> built = test::CMaterialRendererBuilder()
                                                              .technique("first")
                                                              .unboundPass(shaders->createShader("s0"))
                                                              .technique("second")
                                                              .unboundPass(shaders->createShader("s1"), blend)
                                                              .build(driver(), 0, "runTimeRenderer");
    ASSERT_TRUE(built);
    const intrusive_ptr<video::CMaterial> fromRunTime = video::CMaterial::allocate(built, "batch", 0);

    const std::vector<std::uint8_t> image = write({fromFile, fromRunTime});
    ASSERT_GE(image.size(), 60u);
    EXPECT_EQ(std::string(image.begin(), image.begin() + 4), "BRES");
    const std::uint32_t root = word(image, 32);
    EXPECT_EQ(text(image, root), "0,0,0,777");
    // Materials: "m" names its effect in the loaded file; "batch" names the library's own effect 0.
    ASSERT_EQ(word(image, root + 92), 2u);
    const std::uint32_t materials = word(image, root + 96);
    EXPECT_EQ(text(image, materials), "m");
    EXPECT_EQ(text(image, materials + 8), db.getResFile()->getPath().c_str());
    EXPECT_EQ(text(image, materials + 12), "#fx");
    EXPECT_EQ(word(image, materials + 24), 0xFFFFFFFFu);
    EXPECT_EQ(text(image, materials + 36), "batch");
    EXPECT_EQ(word(image, materials + 36 + 8), 0u);
    EXPECT_EQ(text(image, materials + 36 + 12), "#runTimeRenderer");
    EXPECT_EQ(word(image, materials + 36 + 24), 0u);
    // The effect: two null-profile techniques of one pass, the second pass's states packed.
    ASSERT_EQ(word(image, root + 84), 1u);
    const std::uint32_t effect = word(image, root + 88);
    EXPECT_EQ(text(image, effect), "runTimeRenderer");
    ASSERT_EQ(word(image, effect + 8), 2u);
    const std::uint32_t techniques = word(image, effect + 12);
    EXPECT_EQ(text(image, techniques + 12), "second");
    ASSERT_EQ(word(image, techniques + 12 + 4), 1u);
    const std::uint32_t pass = word(image, techniques + 12 + 8);
    const std::uint32_t states = pass + 140;
    EXPECT_EQ(image[states] >> 4, 6);                   // destination factor
    EXPECT_EQ(word(image, states + 12) >> 19 & 1u, 1u); // blending
    float lineWidth = 0;
    std::memcpy(&lineWidth, &image[states + 40], 4);
    EXPECT_EQ(lineWidth, 3.0f);
    EXPECT_EQ(word(image, effect + 32), 0u); // null shaders: no OpenGL ES 2 programs

    const std::vector<intrusive_ptr<video::CMaterial>> back = readBack(image, 2);
    ASSERT_TRUE(back[0] && back[1]);
    EXPECT_STREQ(back[0]->getName(), "m");
    EXPECT_EQ(back[0]->getMaterialRenderer(), fromFile->getMaterialRenderer());
    EXPECT_EQ(back[0]->getState().BaseTechnique, 1);

    const intrusive_ptr<video::CMaterialRenderer>& rebuilt = back[1]->getMaterialRenderer();
    EXPECT_STREQ(back[1]->getName(), "batch");
    EXPECT_STREQ(rebuilt->getName(), "runTimeRenderer");
    ASSERT_EQ(rebuilt->getTechniqueCount(), 2);
    EXPECT_STREQ(rebuilt->getTechnique(1)->Name.c_str(), "second");
    ASSERT_EQ(rebuilt->getTechnique(1)->PassCount, 1);
    EXPECT_TRUE(rebuilt->getTechnique(1)->Passes[0].RenderState == blend);
    EXPECT_TRUE(rebuilt->getTechnique(0)->Passes[0].RenderState == video::detail::renderpass::SRenderState());
}

TEST_F(MaterialLibraryWriterTest, NullMaterialWritesNothing)
{
    io::CMemoryWriteFile out;
    const intrusive_ptr<video::CMaterial> none;
    EXPECT_FALSE(getDeviceHooks().writeBatchMaterials(&none, 1, &out));
    EXPECT_EQ(out.getBufferSize(), 0u);
}

} // namespace

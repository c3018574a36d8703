/*
 * Runs the renderer registry of a null driver through its life: ids given at insertion, the table
 * from built-in type to id, the shared material instance of a renderer, and what clean-up removes
 * or keeps. The fixture builds a driver, borrows its registry and makes one shader, which
 * makeRenderer wraps in a one-pass renderer. Reference counts and the 0xFFFF that stands for no id
 * carry the checks. The last tests share the registry with a second driver and let a renderer
 * outlive its driver.
 */
#include "engine/video/CMaterialRendererManager.h"
#include "engine/video/CNullDriver.h"
#include "engine/video/CNullShaderManager.h"
#include "engine/video/CVertexAttributeMap.h"
#include "engine/video/IBatchBaker.h"

#include <gtest/gtest.h>

namespace
{

using namespace vitrel;
using namespace vitrel::video;

class RendererRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        driver.reset(new CNullDriver(static_cast<IDevice*>(nullptr)));
        manager = driver->getMaterialRendererManager();
        shader = static_cast<CNullShaderManager*>(driver->getShaderManager())->createShader("s");
    }
    boost::intrusive_ptr<CMaterialRenderer> makeRenderer(const char* name)
    {
        return CMaterialRenderer::allocate(driver.get(), 0, name,
                                           {{"only", {{detail::renderpass::SRenderState(), shader}}}});
    }

    // Members are destroyed in reverse order, so the shader reference goes before the driver. The
    // manager pointer is borrowed and valid just as long as the driver.
    boost::intrusive_ptr<CNullDriver> driver;
    CMaterialRendererManager* manager = nullptr;
    boost::intrusive_ptr<IShader> shader;
};

TEST_F(RendererRegistryTest, RenderersByIdAndNameAndTheBuiltInTable)
{
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(driver->getInternalFlags() & IVideoDriver::EIF_OWNS_RENDERER_MANAGER);
    const std::uint16_t first = manager->insert(makeRenderer("first"));
    const std::uint16_t second = manager->insert(makeRenderer("second"));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // A name already in the registry is refused, and the caller gets 0xFFFF instead of an id.
    EXPECT_EQ(manager->insert(makeRenderer("first")), 0xFFFF);
    EXPECT_EQ(manager->getId("second"), 1);
    EXPECT_EQ(manager->getId("third"), 0xFFFF);
    EXPECT_EQ(manager->get(7), nullptr);

    for (std::uint32_t type : {0u, 5u, 16u, 17u})
        EXPECT_EQ(manager->getBuiltInRendererId(type), 0xFFFF);
    manager->setBuiltInRenderer(3, second);
    // Setting a renderer for type 5 has no effect: its lookup still gives 0xFFFF, while type 3
    // gives id 1.
    manager->setBuiltInRenderer(5, first);
    EXPECT_EQ(manager->getBuiltInRendererId(3), second);
    EXPECT_EQ(manager->getBuiltInRendererId(5), 0xFFFF);
    EXPECT_STREQ(getStringsInternal(static_cast<E_MATERIAL_TYPE*>(nullptr))[16], "Force Commit Texture");
    // A removed built-in renderer is made again on its next use.
    EXPECT_TRUE(manager->remove(second));
    EXPECT_EQ(manager->getBuiltInRendererId(3), 0xFFFF);
}

TEST_F(RendererRegistryTest, SharedInstanceLivesWhileAnyoneUsesItOrTheRenderer)
{
    const std::uint16_t id = manager->insert(makeRenderer("r"));
    EXPECT_EQ(manager->getMaterialInstance(0xFFFF, false), nullptr);
    boost::intrusive_ptr<CMaterial> instance = manager->getMaterialInstance(id, false);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(manager->getMaterialInstance(id, false), instance);
    // The state is changed so that the next lookup, with true, can be seen to reset this same
    // object: technique 3 goes back to 0 and the dirty mask from 0 to 0xFF.
    instance->getState().BaseTechnique = 3;
    instance->getState().ParameterDirtyMask = 0;
    EXPECT_EQ(manager->getMaterialInstance(id, true)->getTechnique(), 0);
    EXPECT_EQ(instance->getState().ParameterDirtyMask, 0xFF);

    // Held by a caller: kept.
    manager->clearUnusedInstance(id);
    // One reference is the test's and the other the registry's.
    EXPECT_EQ(instance->getReferenceCount(), 2);
    // Another material of the renderer exists: kept.
    CMaterial* raw = instance.get();
    instance.reset();
    boost::intrusive_ptr<CMaterial> other = CMaterial::allocate(manager->get(id), "other", 0);
    manager->clearUnusedInstances();
    EXPECT_EQ(manager->getMaterialInstance(id, false).get(), raw);
    other.reset();
    manager->clearUnusedInstances();
    // A material holds a reference to its renderer, so a count of 1 shows that the instance is
    // gone and just the registry's own reference is left.
    EXPECT_EQ(manager->get(id)->getReferenceCount(), 1);
}

/// Counts the live bakers, to see them released.
int g_liveBakers = 0;

// A baker that does no baking: it accepts every material and answers null for the batch material
// and the attribute map, since the test needs just its lifetime.
class CCountedBaker : public IBatchBaker
{
public:
    CCountedBaker() { ++g_liveBakers; }
    ~CCountedBaker() override { --g_liveBakers; }
    void bake(const boost::intrusive_ptr<const CVertexStreams>&, const CPrimitiveStream&, const CMaterial*,
              std::uint8_t, const std::uint8_t*, const boost::intrusive_ptr<CVertexStreams>&,
              CPrimitiveStream&, const CMaterial*, const std::uint8_t*, IVideoDriver*, std::uint32_t,
              std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
              std::uint32_t) override
    {
    }
    boost::intrusive_ptr<CMaterial> getBatchMaterial(const CMaterial*, std::uint8_t) override
    {
        return nullptr;
    }
    const boost::intrusive_ptr<CVertexAttributeMap>& getVertexAttributeMap() const override { return Map; }
    void configureAppendBuffer(scene::CAppendMeshBuffer*) override {}
    bool isCompatible(const CMaterial*, std::uint8_t) override { return true; }
    boost::intrusive_ptr<CVertexAttributeMap> Map;
};

TEST_F(RendererRegistryTest, RemovingUnusedResourcesReleasesBakersInstancesAndRenderers)
{
    const std::uint16_t kept = manager->insert(makeRenderer("kept"));
    const std::uint16_t dropped = manager->insert(makeRenderer("dropped"));
    // This material keeps its renderer in use. The other renderer gets just a shared instance that
    // nobody outside holds, so both that instance and the renderer can go.
    boost::intrusive_ptr<CMaterial> held = CMaterial::allocate(manager->get(kept), "held", 0);
    manager->getMaterialInstance(dropped, false);
    BakerMap[7] = new CCountedBaker();
    BakerMap[7]->grab();
    ASSERT_EQ(g_liveBakers, 1);
    // The driver's batching holds the shader's baker.
    driver->setOption(EVDO_BATCHING, true);
    driver->initImplementationDependentData();
    // Setting the material makes the driver take hold of a baker and a batch material copy; the
    // two asserts make sure there is something to release.
    driver->setMaterial(held, 0, nullptr);
    ASSERT_NE(driver->getBatchBaker(), nullptr);
    ASSERT_NE(driver->getBatchMaterialCopy(), nullptr);

    driver->removeUnused();
    EXPECT_EQ(g_liveBakers, 0);
    EXPECT_TRUE(BakerMap.empty());
    EXPECT_EQ(driver->getBatchBaker(), nullptr);
    EXPECT_EQ(driver->getBatchMaterialCopy(), nullptr);
    EXPECT_EQ(manager->getId("dropped"), 0xFFFF);
    EXPECT_EQ(manager->getId("kept"), kept);
    driver->clearImplementationDependentData();
}

TEST_F(RendererRegistryTest, SharingDriverUsesTheRegistryWithoutOwningIt)
{
    manager->insert(makeRenderer("r"));
    // The cast picks the constructor that takes a driver rather than a device. The new driver uses
    // the first one's registry without the ownership flag, so destroying it must leave the
    // registry as it was.
    boost::intrusive_ptr<CNullDriver> recorder(new CNullDriver(static_cast<IVideoDriver*>(driver.get())));
    EXPECT_EQ(recorder->getMaterialRendererManager(), manager);
    EXPECT_FALSE(recorder->getInternalFlags() & IVideoDriver::EIF_OWNS_RENDERER_MANAGER);
    recorder.reset();
    EXPECT_EQ(manager->getId("r"), 0);
}

TEST(RendererRegistry, RenderersOutlivingTheDriverNoLongerReachIt)
{
    boost::intrusive_ptr<CNullDriver> driver(new CNullDriver(static_cast<IDevice*>(nullptr)));
    boost::intrusive_ptr<CMaterialRenderer> renderer = CMaterialRenderer::allocate(driver.get(), 0, "r", {});
    driver->getMaterialRendererManager()->insert(renderer);
    // The test's own reference keeps the renderer alive past the driver and its registry. Its
    // driver pointer has to be null by then, or releasing the material below could reach a
    // destroyed driver.
    driver.reset();
    EXPECT_EQ(renderer->getDriver(), nullptr);
    // A material made now and released tells no driver.
    CMaterial::allocate(renderer, "late", 0).reset();
}

} // namespace

/*
 * Drives a device's material renderer manager through requests for its built-in types and checks
 * when renderers are built, shared, removed and built again. The fixture puts a recording function
 * in the device hook that constructs effects, which then forwards the call, so a test can tell a
 * cached answer from a new build. Nothing is built before the first request, so calling
 * writeEffects or leaving it out decides what that request finds.
 */
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CMaterialRendererManager.h"
#include "engine/video/IVideoDriver.h"
#include "tests/engine/collada/ResCacheFixture.h"
#include "tools/vdae/DefaultEffects.h"

#include <gtest/gtest.h>

#include <set>

namespace
{

using namespace vitrel;
using video::CMaterialRendererManager;

/// The built-in types of a null-driver device, with the number of times the default effects file
/// is opened for them counted through the device hook.
class BuiltInMaterialTypesTest : public test::ResCacheFixture
{
protected:
    // Original is read again for each test, after installDeviceHooks has run. If the recording
    // lambda of an earlier test were still in the hook at that point, it would be saved as
    // Original and call itself without end.
    void SetUp() override
    {
        ResCacheFixture::SetUp();
        collada::installDeviceHooks();
        Original = getDeviceHooks().constructEffects;
        Opens = 0;
        // The lambda captures nothing: it reaches its counters through static members, so it needs
        // no pointer to the fixture object, which lives for one test only.
        getDeviceHooks().constructEffects =
            [](video::IVideoDriver* driver, const char* path, const char* const* names, unsigned count,
               boost::intrusive_ptr<video::CMaterialRenderer>* out, collada::CColladaFactory* factory)
        {
            ++Opens;
            // Built describes the latest call alone, while Opens adds up over the test.
            Built.clear();
            // A null name marks a type that is not asked for, so its index stays out of the set.
            for (unsigned i = 0; i < count; ++i)
                if (names[i])
                    Built.insert(i);
            return Original(driver, path, names, count, out, factory);
        };
        manager = m_device->getVideoDriver()->getMaterialRendererManager();
    }

    void writeEffects() { ASSERT_TRUE(testsupport::writeDefaultEffects(m_root)); }

    static decltype(SDeviceHooks::constructEffects) Original;
    static int Opens;
    static std::set<unsigned> Built;
    CMaterialRendererManager* manager = nullptr;
};

decltype(SDeviceHooks::constructEffects) BuiltInMaterialTypesTest::Original = nullptr;
int BuiltInMaterialTypesTest::Opens = 0;
std::set<unsigned> BuiltInMaterialTypesTest::Built;

// Indexed by type number. Entry 5 only holds the place, as type 5 has no renderer, and keeps the
// later names at their own numbers.
const char* const TypeNames[] = {"Unlit Non Textured",
                                 "Unlit Non Textured Blend",
                                 "Unlit Non Textured Blend Material Color",
                                 "Unlit Non Textured No Depth",
                                 "Unlit Non Textured Blend No Depth",
                                 "**** TODO ****",
                                 "Unlit Textured Blend",
                                 "Unlit Textured Blend No Depth",
                                 "Unlit Textured Additive Blend No Depth No Culling",
                                 "Unlit Textured Blend Texture Alpha No Culling",
                                 "Unlit Textured Blend Texture Alpha No Culling No Depth",
                                 "Unlit Textured No Depth",
                                 "Unlit Cube Map No Depth",
                                 "Unlit Textured Blend Color Filter",
                                 "Unlit Multi Textured Blend",
                                 "Unlit Two Texture Lerp No Matrices",
                                 "Force Commit Texture"};

TEST_F(BuiltInMaterialTypesTest, TheFirstRequestBuildsEveryTypeFromOneOpeningOfTheFile)
{
    writeEffects();
    const std::uint16_t id = manager->createMaterialRenderer(11);
    ASSERT_NE(id, 0xFFFF);
    EXPECT_EQ(Opens, 1);
    // Collects the ids to prove them distinct: 17 types less type 5 leave 16.
    std::set<std::uint16_t> ids;
    for (std::uint32_t t = 0; t < 17; ++t)
    {
        SCOPED_TRACE(t);
        const std::uint16_t typeId = manager->getBuiltInRendererId(t);
        if (t == 5)
        {
            EXPECT_EQ(typeId, 0xFFFF);
            continue;
        }
        ASSERT_NE(typeId, 0xFFFF);
        ASSERT_TRUE(manager->get(typeId));
        EXPECT_STREQ(manager->get(typeId)->getName(), TypeNames[t]);
        ids.insert(typeId);
    }
    EXPECT_EQ(ids.size(), 16u);
    EXPECT_EQ(manager->get(manager->getBuiltInRendererId(16))->getTechniqueCount(), 4);

    // Type 11 is answered with the id it already has. Type 5 has no renderer and 17 is one past
    // the last type; neither sends the manager back to the file.
    EXPECT_EQ(manager->createMaterialRenderer(11), id);
    EXPECT_EQ(manager->createMaterialRenderer(5), 0xFFFF);
    EXPECT_EQ(manager->createMaterialRenderer(17), 0xFFFF);
    EXPECT_FALSE(manager->createMaterialInstance(5));
    EXPECT_EQ(Opens, 1);

    // A removed built-in renderer is built again, alone, on its next request.
    const std::uint16_t three = manager->getBuiltInRendererId(3);
    ASSERT_TRUE(manager->remove(three));
    EXPECT_EQ(manager->getBuiltInRendererId(3), 0xFFFF);
    EXPECT_EQ(manager->getBuiltInRendererId(4), *ids.find(manager->getBuiltInRendererId(4)));
    const std::uint16_t again = manager->createMaterialRenderer(3);
    // The manager passes a name for slot 3 alone, hence one more opening and a set of one index.
    EXPECT_EQ(Opens, 2);
    EXPECT_EQ(Built, std::set<unsigned>{3});
    ASSERT_NE(again, 0xFFFF);
    EXPECT_STREQ(manager->get(again)->getName(), TypeNames[3]);
}

TEST_F(BuiltInMaterialTypesTest, WithoutTheFileEveryTypeSharesThePinkRendererAndItsRemovalClearsThemAll)
{
    test::LogCapture log;
    const std::uint16_t id = manager->createMaterialRenderer(0);
    EXPECT_EQ(Opens, 1);
    ASSERT_NE(id, 0xFFFF);
    EXPECT_STREQ(manager->get(id)->getName(), "Material PinkWireFrame");
    EXPECT_TRUE(logged(log, "cannot open the default effects file: ./DefaultEffects.vdae", ELL_ERROR));
    for (std::uint32_t t = 0; t < 17; ++t)
    {
        if (t != 5)
        {
            EXPECT_EQ(manager->getBuiltInRendererId(t), id) << t;
        }
    }

    // The 16 types share one id, so removing it must leave none of them with a stale entry.
    ASSERT_TRUE(manager->remove(id));
    for (std::uint32_t t = 0; t < 17; ++t)
        EXPECT_EQ(manager->getBuiltInRendererId(t), 0xFFFF) << t;

    // With the file in place the next request builds the real renderers.
    writeEffects();
    const std::uint16_t real = manager->createMaterialRenderer(0);
    EXPECT_STREQ(manager->get(real)->getName(), TypeNames[0]);
    // Every type was cleared above, so one request for type 0 builds all 16 again.
    EXPECT_EQ(Built.size(), 16u);
}

TEST_F(BuiltInMaterialTypesTest, SharedInstancesArePerRendererAndPrivateOnesNew)
{
    writeEffects();
    const std::uint16_t id = manager->createMaterialRenderer(0);
    boost::intrusive_ptr<video::CMaterial> shared = manager->getMaterialInstance(id, false);
    ASSERT_TRUE(shared);
    EXPECT_EQ(manager->getMaterialInstance(id, false), shared);
    boost::intrusive_ptr<video::CMaterial> a = manager->createMaterialInstance(0);
    boost::intrusive_ptr<video::CMaterial> b = manager->createMaterialInstance(0);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_NE(a, shared);
    EXPECT_EQ(a->getMaterialRenderer(), manager->get(id));

    // Kept while a caller or another material of the renderer holds on.
    manager->clearUnusedInstance(id);
    EXPECT_EQ(manager->getMaterialInstance(id, false), shared);
    shared.reset();
    manager->clearUnusedInstance(id);
    // Four holders: the registry, the shared instance kept by the manager, a and b. The caller's
    // own pointer is gone, yet a and b are enough to keep the shared instance.
    EXPECT_EQ(manager->get(id)->getReferenceCount(), 4);
    a.reset();
    b.reset();
    EXPECT_EQ(manager->get(id)->getReferenceCount(), 2); // the registry and the instance
    manager->clearUnusedInstances();
    EXPECT_EQ(manager->get(id)->getReferenceCount(), 1);

    // 0xFFFF is the id that stands for no renderer; 0xFFFE is an ordinary number with no renderer
    // behind it. Both give a null pointer.
    EXPECT_FALSE(manager->getMaterialInstance(0xFFFF, false));
    EXPECT_FALSE(manager->getMaterialInstance(0xFFFE, false));
}

} // namespace

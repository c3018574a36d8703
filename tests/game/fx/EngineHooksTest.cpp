/*
 * Checks that the game's factories, scene manager and level services take their places in the
 * engine. Tests that change the process-wide hook table copy it first, install hooks, create and
 * drop a device, then write the copy back, so a later test finds the table as it was. The resource
 * tests run static functions over tables of cases, with a fixture resetting the shared low-memory
 * callback. The level-loading test swaps in its own services, records their calls in
 * namespace-level variables and restores the previous services before its local objects die.
 */
#include "tests/support/services/CNullBulletTimeServices.h"
#include "engine/core/CDudFactory.h"
#include "engine/core/IDevice.h"
#include "engine/core/SDeviceHooks.h"
#include "engine/video/CNullDriver.h"
#include "engine/io/CCustomFileSystem.h"
#include "engine/video/ITexture.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/ICameraSceneNode.h"
#include "engine/scene/IMeshCache.h"
#include "game/fx/CCustomResFactory.h"
#include "game/fx/CCustomSceneNodeFactory.h"
#include "game/fx/CCustomVitrelFactory.h"
#include "game/fx/CGlobalRootSceneNode.h"
#include "game/fx/CVeshSceneManager.h"
#include "game/level/ILevelLoadingServices.h"
#include "game/level/LevelShellServices.h"
#include "game/objects/IBulletTimeServices.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(CustomVitrelFactoryTest, DevicesGetTheGamesFileSystem)
{
    // Built before the program's entry, it is the engine's factory from the start.
    EXPECT_EQ(vitrel::CDudFactory::getInstance(), &g_CustomVitrelFactory);

    vitrel::IDevice* device = vitrel::createDevice(vitrel::video::EDT_NULL, {1024, 600});
    ASSERT_NE(device, nullptr);
    // The pointer form of dynamic_cast yields null on a different class instead of throwing, so a
    // wrong file system shows up as a failed expectation.
    EXPECT_NE(dynamic_cast<CCustomFileSystem*>(device->getFileSystem().get()), nullptr);
    // The device holds the only reference.
    EXPECT_EQ(device->getFileSystem()->getReferenceCount(), 1);
    device->drop();
}

TEST(CustomSceneNodeFactoryTest, MakesTheDefaultKindsForItsManager)
{
    using namespace vitrel::scene;
    // A copy by value, not a reference: installing hooks below changes the shared table itself,
    // and the last line of the test assigns this copy back over it.
    const vitrel::SDeviceHooks saved = vitrel::getDeviceHooks();
    vitrel::video::installDeviceHooks();
    vitrel::scene::installDeviceHooks();
    // The hooks stay installed for the device's whole life: it releases its parts through them.
    vitrel::IDevice* device = vitrel::createDevice(vitrel::video::EDT_NULL, {1024, 600});
    ASSERT_NE(device, nullptr);
    CSceneManager* manager = device->getSceneManager();
    ASSERT_NE(manager, nullptr);
    // The creator's reference is given up right after registering. From then on the pointer stays
    // usable because the manager holds the factory, so it must not be touched once the device is
    // dropped.
    auto* factory = new CCustomSceneNodeFactory(manager, nullptr, device->getFileSystem());
    manager->registerSceneNodeFactory(factory);
    factory->drop();

    // Pins the number of kinds the factory offers; adding or removing a kind means changing this
    // number too.
    EXPECT_EQ(factory->getCreatableSceneNodeTypeCount(), 16u);
    ISceneNode* root = manager->getRootSceneNode();
    // The default kinds, asked of the factory itself and through the manager that holds it.
    ISceneNode* empty = factory->addSceneNode("empty", root);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getType(), ESNT_EMPTY);
    EXPECT_EQ(empty->getParent(), root);
    // No parent is passed here, and no call makes the camera active: the expectation below shows
    // that creating it this way is enough to make it the active one.
    ISceneNode* camera = manager->addSceneNode("camera");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(manager->getActiveCamera(), camera);
    // A name the factory doesn't make yields null instead of a fallback node, so callers have to
    // check the result.
    EXPECT_EQ(factory->addSceneNode("shadowVolume", root), nullptr);
    device->drop();
    vitrel::getDeviceHooks() = saved;
}

TEST(CustomVitrelFactoryTest, DevicesGetTheGamesSceneManager)
{
    // The first half expects no scene manager, which holds only while the table carries no scene
    // hooks at entry. That is why a test that installs them must put the table back.
    const vitrel::SDeviceHooks saved = vitrel::getDeviceHooks();
    // Without the engine's release hook a manager could never be freed: none is made.
    vitrel::video::installDeviceHooks();
    vitrel::IDevice* bare = vitrel::createDevice(vitrel::video::EDT_NULL, {1024, 600});
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getSceneManager(), nullptr);
    // The global has to stay null as well, so code reading it can't pick up a manager that the
    // device doesn't have.
    EXPECT_EQ(g_sceneManager, nullptr);
    bare->drop();

    // Adds the scene hooks to the video hooks installed above; with both present the second device
    // gets its manager.
    vitrel::scene::installDeviceHooks();
    vitrel::IDevice* device = vitrel::createDevice(vitrel::video::EDT_NULL, {1024, 600});
    ASSERT_NE(device, nullptr);
    auto* manager = dynamic_cast<CVeshSceneManager*>(device->getSceneManager());
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(g_sceneManager, manager);
    EXPECT_EQ(manager->getVideoDriver(), device->getVideoDriver());
    // The global root is the engine root's only child; the game's node factory joins the default.
    vitrel::scene::ISceneNode* root = manager->getRootSceneNode();
    ASSERT_EQ(root->getChildCount(), 1u);
    // The child list hands out the nodes themselves by reference, so comparing addresses proves
    // that this is the same node and not an equal one.
    EXPECT_EQ(&root->getChildren().front(), manager->getGlobalRoot());
    EXPECT_STREQ(manager->getGlobalRoot()->getName(), "GlobalRoot");
    EXPECT_EQ(manager->getGlobalRoot()->getID(), 0);
    // One default factory plus the game's own.
    EXPECT_EQ(manager->getRegisteredSceneNodeFactoryCount(), 2u);
    EXPECT_EQ(manager->getMeshCache()->getReferenceCount(), 1);
    device->drop();
    // Dropping the device also frees the manager and clears the global, so no dangling pointer is
    // left for the next device.
    EXPECT_EQ(g_sceneManager, nullptr);
    vitrel::getDeviceHooks() = saved;
}

// The result is plain text: the part after the last slash or backslash, cut at its last dot. For
// "a/b.c.d" the folder goes first, leaving "b.c.d", and the last dot then leaves "b.c".
TEST(CustomResFactoryTest, HashNames)
{
    struct Case
    {
        const char* path;
        const char* hash;
    };
    // The edge cases are a dot in a folder name, which must not cut anything ("a.b/file" gives
    // "file"), a leading dot (".tga" gives an empty name), both separators mixed in either order,
    // and a path ending in a separator.
    const Case cases[] = {
        {"textures/weapons/pistol_d.tga", "pistol_d"},
        {"pistol_d.pvr", "pistol_d"},
        {"a.b/file", "file"},
        {".tga", ""},
        {"C:\\textures\\x_d.tga", "x_d"},
        {"textures\\sub/x_d.tga", "x_d"},
        {"textures/sub\\x_d.tga", "x_d"},
        {"noext", "noext"},
        {"folder/", ""},
        {"a/b.c.d", "b.c"},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        // Starts out filled so that the cases expecting an empty result prove the function
        // overwrites the string rather than appending to it or leaving it alone.
        std::string hash = "previous";
        CCustomResFactory::GetHashName(c.path, hash);
        EXPECT_EQ(hash, c.hash);
    }
}

class SkipTopMipmapsTest : public testing::Test
{
protected:
    // The callback is static and outlives the test object. Resetting it in the destructor also
    // covers a test that stopped early, and it gives the next test the state with no callback.
    ~SkipTopMipmapsTest() override { CCustomResFactory::s_isLowMemoryDevice = nullptr; }
};

TEST_F(SkipTopMipmapsTest, OnALowMemoryDeviceAllButTheListedFilesLoseTheirTopLevel)
{
    CCustomResFactory::s_isLowMemoryDevice = [] { return true; };
    struct Case
    {
        const char* file;
        bool skip;
    };
    // The match is exact: "Tir_d.tga" fails on case and "textures/tir_d.tga" on its folder, so
    // both lose their top level. For tir_d the extension doesn't matter, .pvr, .tga or none. The
    // long mexico name is kept with ".tga.pvr" but not with ".pvr" alone, so its inner ".tga"
    // counts as part of the name.
    const Case cases[] = {
        {"tir_d.pvr", false},
        {"tir_d.tga", false},
        {"tir_d2.tga", true},
        {"textures/tir_d.tga", true},
        {"tir_d", false},
        {"Tir_d.tga", true},
        {"01_poor_urban_vehicles.pvr", false},
        {"caprella_d.pvr", false},
        {"04_ps_atlas.pvr", false},
        {"011_mexico_03_urb_street_vehicles.tga.pvr", false},
        {"011_mexico_03_urb_street_vehicles.pvr", true},
        {"wall_d.pvr", true},
        {"a.b/file", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(CCustomResFactory::skipTopMipmaps(c.file), c.skip);
    }
    // A null name is accepted and keeps its levels even while the device reports low memory.
    EXPECT_FALSE(CCustomResFactory::skipTopMipmaps(nullptr));
}

TEST_F(SkipTopMipmapsTest, OtherDevicesKeepEveryLevel)
{
    // No callback is installed at this point, which counts as a device with enough memory; the
    // second half gets the same answer from a callback that returns false.
    EXPECT_FALSE(CCustomResFactory::skipTopMipmaps("wall_d.pvr"));
    CCustomResFactory::s_isLowMemoryDevice = [] { return false; };
    EXPECT_FALSE(CCustomResFactory::skipTopMipmaps("wall_d.pvr"));
}

/// A texture with no graphics-library side whose change marks can be cleared.
class SamplingTexture : public vitrel::video::ITexture
{
public:
    explicit SamplingTexture(bool mipmaps) : ITexture("t", nullptr, desc(mipmaps)) {}
    void clearMarks() { m_dirty = 0; }

protected:
    // Static because it runs while the arguments for the base constructor are evaluated, before
    // the object exists.
    static vitrel::video::STextureDesc desc(bool mipmaps)
    {
        vitrel::video::STextureDesc d;
        d.Width = 4;
        d.Height = 4;
        d.HasMipmaps = mipmaps;
        return d;
    }
    bool bindImpl(bool) override { return true; }
    void unbindImpl() override {}
    void* mapImpl(std::uint8_t, vitrel::video::E_TEXTURE_CUBE_MAP_FACE, std::uint8_t) override
    {
        return nullptr;
    }
    void unmapImpl() const override {}
    void* getMappedPtr() const override { return nullptr; }
    void generateMipmapsImpl() override {}
};

TEST(ResourceSamplingTest, SetsLinearFilteringAndMarksOnlyWhatChanged)
{
    using namespace vitrel::video;
    struct Case
    {
        const char* name;
        bool mipmaps;
        E_TEXTURE_FILTER_TYPE minBefore;
        E_TEXTURE_FILTER_TYPE magBefore;
        E_TEXTURE_FILTER_TYPE minAfter;
        float lodBias;
        // The exact set of change bits expected afterwards, so a mark too many fails just like a
        // missing one.
        std::uint16_t marks;
    };
    // In the mipmapped case the magnification filter is already linear and leaves no mark, while
    // the minification filter moves to linear between levels and the bias drops to -1, giving two
    // marks. The single-level cases keep a bias of 0 and get no bias mark.
    const Case cases[] = {
        {"one level, already linear", false, ETFT_LINEAR, ETFT_LINEAR, ETFT_LINEAR, 0.f, 0},
        {"one level, nearest", false, ETFT_NEAREST, ETFT_NEAREST, ETFT_LINEAR, 0.f,
         ITexture::EDF_MIN_FILTER | ITexture::EDF_MAG_FILTER},
        {"mipmapped", true, ETFT_LINEAR_MIPMAP_NEAREST, ETFT_LINEAR, ETFT_LINEAR_MIPMAP_LINEAR, -1.f,
         ITexture::EDF_MIN_FILTER | ITexture::EDF_LOD_BIAS},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SamplingTexture texture(c.mipmaps);
        texture.setMinFilter(c.minBefore);
        texture.setMagFilter(c.magBefore);
        // The two setters above may leave marks of their own; clearing them means that whatever is
        // found later comes from SetResourceSampling.
        texture.clearMarks();

        CCustomResFactory::SetResourceSampling(texture);
        EXPECT_EQ(texture.getMinFilter(), c.minAfter);
        EXPECT_EQ(texture.getMagFilter(), ETFT_LINEAR);
        EXPECT_EQ(texture.getLODBias(), c.lodBias);
        EXPECT_EQ(texture.getDirty(), c.marks);

        // Applying it again changes nothing more.
        texture.clearMarks();
        CCustomResFactory::SetResourceSampling(texture);
        EXPECT_EQ(texture.getDirty(), 0);
    }
}

} // namespace

namespace
{

// -1 means Prepare has not run; 0 and 1 record its argument, so a missing call can't pass for a
// call with false.
int g_prepared = -1;
int g_reloadScreens = 0;

/// Bullet time as the level file's loading reaches it: records what is prepared.
class PreparedBulletTime : public CNullBulletTimeServices
{
public:
    int GetPlayTime() override { return 0; }
    int GetTimeDelta() override { return 0; }
    bool IsActive() override { return false; }
    void Activate(bool) override {}
    void Deactivate() override {}
    void Prepare(bool multiplayer) override { g_prepared = multiplayer ? 1 : 0; }
};

TEST(LevelSceneLoadingTest, BulletTimeTheSavedZoneGroupAndTheReloadScreenGoToTheirServices)
{
    ILevelLoadingServices* loading = ILevelLoadingServices::Get();
    ASSERT_NE(loading, nullptr);
    // Both services are process-wide, so the previous ones are kept here and put back at the end.
    IBulletTimeServices* savedBulletTime = IBulletTimeServices::Get();
    const SLevelShellServices savedShell = LEVEL_GetShellServices();

    PreparedBulletTime bulletTime;
    IBulletTimeServices::Set(&bulletTime);
    SLevelShellServices shell;
    shell.getProgressZoneGroup = []() { return 2; };
    // Kind 0 adds 1 and another kind adds 100, so a total of exactly 1 proves one call with the
    // right kind. The lambda captures nothing and therefore counts in a namespace-level variable.
    shell.pushIngameLoading = [](int kind, int) { g_reloadScreens += kind == 0 ? 1 : 100; };
    LEVEL_InstallShellServices(shell);

    // Outside a match bullet time is made enabled.
    loading->PrepareBulletTime();
    EXPECT_EQ(g_prepared, 0);
    EXPECT_EQ(loading->GetSavedZoneGroup(), 2);
    // The zone-group reload's screen is the in-game loading state of kind 0.
    loading->ShowReloadScreen();
    EXPECT_EQ(g_reloadScreens, 1);

    LEVEL_InstallShellServices(savedShell);
    // The installed object lives on this function's stack; the global pointer must be replaced
    // before the function returns.
    IBulletTimeServices::Set(savedBulletTime);
}

} // namespace

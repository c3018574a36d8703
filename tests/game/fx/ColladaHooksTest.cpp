/*
 * Builds small scene files in memory, writes them through the fixture and loads them through the
 * game's entry points and factories, checking which camera nodes, textures and animators come out.
 * Scene bytes come from a writer that is filled first and built last, and files must be written
 * before the load that names them. Scenes and animators are released with drop() after their last
 * use, while textures are reached through the resource manager or the texture factory.
 */
#include "engine/collada/CAnimationStreamingManager.h"
#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CSceneNodeAnimator.h"
#include "engine/collada/CRootSceneNode.h"
#include "engine/collada/SCollada.h"
#include "engine/video/CTextureManager.h"
#include "engine/video/ITexture.h"
#include "engine/video/IVideoDriver.h"
#include "game/fx/CCustomCameraSceneNode.h"
#include "game/fx/CCustomColladaFactory.h"
#include "game/fx/CCustomResFactory.h"
#include "tests/engine/collada/ResCacheFixture.h"
#include "tools/vdae/VdaeAnimations.h"

#include <gtest/gtest.h>

namespace
{

using namespace vitrel;
using testsupport::VdaePlace;
using testsupport::VdaeWriter;

/// A scene whose node "A" holds the camera "cam" (perspective, no target) and whose images name
/// `imageFiles` (kind 0), with ids "i0", "i1", ...
std::vector<std::uint8_t> gameScene(const std::vector<std::string>& imageFiles)
{
    VdaeWriter w;
    testsupport::VdaeNode a;
    a.id = "A";
    // The "#cam" reference resolves to the camera record written below under the id "cam", so both
    // strings must change together.
    a.instances.push_back({1, "#cam", "", 0, {}});
    testsupport::writeScene(w, {a});
    const VdaePlace camera = w.array(w.root() + 60, 1, 28);
    w.refStr(camera, "cam");
    w.putFloats(camera + 8, {60.0f, 1.5f, 1.0f, 500.0f});
    const VdaePlace images = w.array(w.root() + 76, static_cast<std::uint32_t>(imageFiles.size()), 20);
    // Records are 20 bytes apart, with the id at 0 and the file name at 8, so image 1 has them at
    // 20 and 28. An empty list writes no records.
    for (std::uint32_t i = 0; i < imageFiles.size(); ++i)
    {
        w.refStr(images + 20 * i, "i" + std::to_string(i));
        w.refStr(images + 20 * i + 8, imageFiles[i]);
    }
    return w.build();
}

class ColladaHooksTest : public test::ResCacheFixture
{
protected:
    void SetUp() override
    {
        // The base set-up must come first, because the next line reads m_device.
        ResCacheFixture::SetUp();
        m_textures = m_device->getVideoDriver()->getTextureManager();
    }
    void TearDown() override
    {
        // One test installs the global texture factory on the manager; it is detached here so that
        // the setting does not outlast the test.
        m_manager->setFactory(nullptr);
        ResCacheFixture::TearDown();
    }

    // Null means either that the file could not be had or that its image has no texture, so
    // callers first assert that the file loads. The index must be below the file's image count.
    video::ITexture* imageTexture(const char* path, int index)
    {
        collada::CResFile* file = m_manager->get(path, false);
        return file ? file->getFile().getObject(file->getRoot()->Images[index].Texture) : nullptr;
    }

    video::CTextureManager* m_textures = nullptr;
};

TEST_F(ColladaHooksTest, GameScenesGetTheGamesCameraNodes)
{
    writeBytes("level/room.vdae", gameScene({}));
    collada::CRootSceneNode* root = ConstructColladaScene("level/room.vdae");
    ASSERT_NE(root, nullptr);
    scene::ISceneNode* camera = root->getSceneNodeFromUID("cam");
    ASSERT_NE(camera, nullptr);
    EXPECT_NE(dynamic_cast<CCustomCameraSceneNode*>(camera), nullptr);
    EXPECT_EQ(camera->getParent(), root->getSceneNodeFromUID("A"));
    root->drop();

    // The engine's own factory keeps making its own cameras from the same file.
    collada::CRootSceneNode* plain = collada::CColladaDatabase::constructScene(
        m_device->getVideoDriver(), "level/room.vdae", static_cast<collada::CColladaFactory*>(nullptr));
    ASSERT_NE(plain, nullptr);
    // A dynamic_cast of null also gives null, so this check means something only together with the
    // next one, which proves the camera exists.
    EXPECT_EQ(dynamic_cast<CCustomCameraSceneNode*>(plain->getSceneNodeFromUID("cam")), nullptr);
    EXPECT_NE(plain->getSceneNodeFromUID("cam"), nullptr);
    plain->drop();

    EXPECT_EQ(g_customColladaFactory.createCameraNode(collada::CColladaDatabase(), nullptr), nullptr);
    test::LogCapture log;
    EXPECT_EQ(ConstructColladaScene("level/missing.vdae"), nullptr);
}

TEST_F(ColladaHooksTest, ResourceTexturesAreKeyedByBaseNameAndSampledLinearly)
{
    // The factory and the mipmap option must be set before the first load, since the texture is
    // created during it.
    m_manager->setFactory(&g_customResFactory);
    m_device->getVideoDriver()->setOption(video::EVDO_MIPMAPS, true);
    // The game's file system opens ".tga" names as ".pvr" files; the loader knows the content.
    writeBytes("sub/textures/wall_d.pvr", test::tgaFile(4));
    // The image path is relative to the scene's own folder: "textures/wall_d.tga" leads to the
    // file written under "sub/textures".
    writeBytes("sub/first.vdae", gameScene({"textures/wall_d.tga"}));
    // Another folder and extension, the same base name: the texture already loaded.
    writeBytes("other/second.vdae", gameScene({"maps/wall_d.png", "maps/none_d.png"}));

    ASSERT_NE(m_manager->get("sub/first.vdae", true), nullptr);
    video::ITexture* wall = imageTexture("sub/first.vdae", 0);
    ASSERT_NE(wall, nullptr);
    EXPECT_STREQ(wall->getName().c_str(), "wall_d");
    EXPECT_EQ(wall->getMagFilter(), video::ETFT_LINEAR);
    ASSERT_GE(wall->getLevelCount(), 2u);
    EXPECT_EQ(wall->getMinFilter(), video::ETFT_LINEAR_MIPMAP_LINEAR);
    EXPECT_FLOAT_EQ(wall->getLODBias(), -1.0f);

    test::LogCapture log;
    ASSERT_NE(m_manager->get("other/second.vdae", true), nullptr);
    // No file was written under "other/maps", so the match can only come from the shared key
    // "wall_d". The unknown "none_d" stays null without failing the scene's load.
    EXPECT_EQ(imageTexture("other/second.vdae", 0), wall);
    EXPECT_EQ(imageTexture("other/second.vdae", 1), nullptr);
}

TEST_F(ColladaHooksTest, TexturesByFileNameComeFromTheManagerUnderTheirBaseName)
{
    writeBytes("ui/spot.pvr", test::tgaFile(2));
    boost::intrusive_ptr<video::ITexture> spot = g_customResFactory.getTexture("ui/spot.tga");
    ASSERT_NE(spot, nullptr);
    EXPECT_STREQ(spot->getName().c_str(), "spot");
    EXPECT_EQ(m_textures->getTexture("elsewhere/spot.pvr", "spot"), spot);
    // Found by its key without opening a file.
    EXPECT_EQ(g_customResFactory.getTexture("gone/spot.png"), spot);

    test::LogCapture log;
    EXPECT_EQ(g_customResFactory.getTexture("ui/missing.tga"), nullptr);
    EXPECT_EQ(g_customResFactory.getTexture(nullptr), nullptr);
}

} // namespace

namespace
{

/// The game's entry points build the file's animator: beside the scene, and alone.
TEST_F(ColladaHooksTest, GameScenesAndAnimatorsComeWithTheFilesAnimations)
{
    collada::CAnimationStreamingManager streaming;
    VdaeWriter w;
    testsupport::VdaeNode a;
    a.id = "A";
    testsupport::writeScene(w, {a});
    testsupport::VdaeAnimationLibrary library;
    testsupport::VdaeAnimation move;
    move.target = "A";
    move.type = 1;
    move.components = 3;
    // Two keys of three components take six values: (0, 0, 0) at 0 ms and (4, 0, 0) at 1000 ms.
    move.msKeys({0, 1000}).values(std::vector<float>{0, 0, 0, 4, 0, 0});
    library.animations = {move};
    writeBytes("level/moving.vdae",
               testsupport::buildWithStream(w, testsupport::writeAnimations(w, library)));

    collada::CRootSceneNode* root = ConstructColladaScene("level/moving.vdae");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getAnimators().size(), 1u);
    // The first call sets the animation's start time, so the second lands 500 ms in: 4 * 500 /
    // 1000 gives X = 2. Counting from zero would give 2.4 instead.
    root->onAnimate(100);
    root->onAnimate(600);
    EXPECT_EQ(root->getSceneNodeFromUID("A")->getPosition().X, 2.0f);
    root->drop();

    collada::CSceneNodeAnimator* animator = ConstructColladaAnimator("level/moving.vdae");
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->getTargetCount(), 1);
    animator->drop();
    EXPECT_EQ(ConstructColladaAnimator("level/missing.vdae"), nullptr);
}

} // namespace

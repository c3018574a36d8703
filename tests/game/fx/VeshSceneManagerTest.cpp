#include "engine/scene/CCameraSceneNode.h"
#include "engine/scene/ICameraSceneNode.h"
#include "game/fx/CCustomSceneNodeFactory.h"
#include "game/level/CLevel.h"
#include "game/fx/LensFlareSceneNode.h"
#include "game/level/ILevelLoadingServices.h"
#include "game/level/CZonesManager.h"
#include "tests/game/fx/VeshFixture.h"

#include <algorithm>
#include <cfloat>
#include <climits>

namespace
{

using namespace vitrel;
using namespace vitrel::scene;
using fxtest::VeshFixture;
using scenetest::vector3df;

/// A frustum whose box is `box` and whose planes accept everything but where `outside` says.
SViewFrustum frustum(const core::aabbox3d<float>& box)
{
    SViewFrustum f;
    f.BoundingBox = box;
    // The default plane, normal +Y at distance 0, holds every box reaching y ≤ 0.
    return f;
}

const core::aabbox3d<float> Wide(-10, -10, -10, 10, 10, 10);

/// The node box (−1, −1, −1)–(1, 1, 1) lies wholly outside a plane (0, 1, 0) at distance 5:
/// its lowest corner gives −1 + 5 > 0.
SViewFrustum outsidePlane(int plane)
{
    SViewFrustum f = frustum(Wide);
    f.Planes[plane] = core::plane3d<float>(vector3df(0, 1, 0), 5.0f);
    return f;
}

TEST_F(VeshFixture, CullsByTypeAgainstTheCurrentFrustumList)
{
    scenetest::RenderNode* node = addNode("n");
    node->setBox(core::aabbox3d<float>(-1, -1, -1, 1, 1, 1));
    node->updateAbsolutePosition();

    const SViewFrustum far = frustum(core::aabbox3d<float>(100, 100, 100, 110, 110, 110));
    std::vector<SViewFrustum> empty;
    std::vector<SViewFrustum> wide{frustum(Wide)};
    std::vector<SViewFrustum> bottomOut{outsidePlane(SViewFrustum::VF_BOTTOM_PLANE)};
    std::vector<SViewFrustum> leftOut{outsidePlane(SViewFrustum::VF_LEFT_PLANE)};
    std::vector<SViewFrustum> farOnly{far};
    std::vector<SViewFrustum> farThenBottomOut{far, outsidePlane(SViewFrustum::VF_BOTTOM_PLANE)};

    const E_CULLING_TYPE types[5] = {EAC_OFF, EAC_BOX, EAC_FRUSTUM_BOX, EAC_FRUSTUM_SPHERE,
                                     EAC_FRUSTUM_BOX_3};
    struct Case
    {
        const char* what;
        bool cullingOn;
        std::vector<SViewFrustum>* list;
        bool culled[5]; // types 0, 1, 2, 4, 8
    };
    const Case cases[] = {
        {"culling switched off", false, &empty, {false, false, false, false, false}},
        {"no list, no camera", true, nullptr, {false, false, false, false, false}},
        {"empty list", true, &empty, {false, true, true, false, true}},
        {"accepting frustum", true, &wide, {false, false, false, false, false}},
        // Plane 4 is tested by type 2 only; plane 2 by types 2 and 8; the box by all three.
        {"outside the bottom plane", true, &bottomOut, {false, false, true, false, false}},
        {"outside the left plane", true, &leftOut, {false, false, true, false, true}},
        {"box missed", true, &farOnly, {false, true, true, false, true}},
        {"second frustum accepts", true, &farThenBottomOut, {false, false, true, false, false}},
    };
    for (const Case& c : cases)
    {
        manager->setCullingEnabled(c.cullingOn);
        manager->setCurrentFrustumList(c.list);
        for (int t = 0; t < 5; ++t)
        {
            node->setAutomaticCulling(types[t]);
            EXPECT_EQ(manager->isCulled(node), c.culled[t]) << c.what << ", type " << types[t];
        }
    }
}

TEST_F(VeshFixture, RefractionLayerRegistersIntoItsOwnListsByPass)
{
    scenetest::RenderNode* node = addNode("r");
    node->setRenderingLayer(CVeshSceneManager::REFRACTION_LAYER);
    scenetest::RenderNode* plain = addNode("p");

    struct Case
    {
        ISceneNode* node;
        E_SCENE_NODE_RENDER_PASS pass;
        bool compiling;
        std::size_t solid, transparent, engineSolid, engineTransparent, engineSky;
    };
    const Case cases[] = {
        {node, ESNRP_SOLID, false, 1, 0, 0, 0, 0},
        {node, ESNRP_TRANSPARENT, false, 0, 1, 0, 0, 0},
        {node, ESNRP_AUTOMATIC, false, 0, 1, 0, 0, 0},
        {node, ESNRP_AUTOMATIC, true, 1, 0, 0, 0, 0},
        // Other passes and other layers are the engine's.
        {node, ESNRP_SKY_BOX, false, 0, 0, 0, 0, 1},
        {plain, ESNRP_SOLID, false, 0, 0, 1, 0, 0},
        {plain, ESNRP_TRANSPARENT, false, 0, 0, 0, 1, 0},
    };
    for (const Case& c : cases)
    {
        manager->setForceSolid(c.compiling);
        EXPECT_TRUE(manager->registerNodeForRendering(c.node, nullptr, nullptr, c.pass));
        EXPECT_EQ(manager->getRefractionSolidCount(), c.solid);
        EXPECT_EQ(manager->getRefractionTransparentCount(), c.transparent);
        EXPECT_EQ(manager->getRegisteredCount(ESNRP_SOLID), c.engineSolid);
        EXPECT_EQ(manager->getRegisteredCount(ESNRP_TRANSPARENT), c.engineTransparent);
        EXPECT_EQ(manager->getRegisteredCount(ESNRP_SKY_BOX), c.engineSky);
        manager->setForceSolid(false);
        manager->drawAllRefraction(false);
        manager->renderLists(driver.get());
    }
    // The refraction lists were emptied without drawing: only the engine's lists drew.
    scenetest::Log drawn;
    for (const std::string& entry : log)
        if (entry.find('@') != std::string::npos)
            drawn.push_back(entry);
    EXPECT_EQ(drawn, (scenetest::Log{"r@2", "p@4", "p@8"}));
}

TEST_F(VeshFixture, RefractionPassDrawsSolidThenTransparentBothAsSolid)
{
    scenetest::RenderNode* glass = addNode("glass");
    glass->setRenderingLayer(CVeshSceneManager::REFRACTION_LAYER);
    scenetest::RenderNode* water = addNode("water");
    water->setRenderingLayer(CVeshSceneManager::REFRACTION_LAYER);
    water->m_recordNext = true;
    log.clear();
    manager->registerNodeForRendering(glass, nullptr, reinterpret_cast<void*>(1), ESNRP_TRANSPARENT);
    manager->registerNodeForRendering(water, nullptr, reinterpret_cast<void*>(2), ESNRP_SOLID);
    EXPECT_TRUE(manager->hasRefractionObjects());
    manager->drawAllRefraction(true);
    // Solid list first; the last entry of a list sees the end marker next.
    EXPECT_EQ(log, (scenetest::Log{"water@4#2", "next - 0", "glass@4#1"}));
    EXPECT_FALSE(manager->hasRefractionObjects());
}

TEST_F(VeshFixture, LightFilterKeepsTheNearestStaticLightAndEveryDynamicOne)
{
    scenetest::RenderNode* a = addNode("a");
    scenetest::RenderNode* b = addNode("b");
    scenetest::RenderNode* d = addNode("d");
    scenetest::RenderNode* e = addNode("e");
    d->setRenderingLayer(CVeshSceneManager::DYNAMIC_LIGHT_LAYER);
    e->setRenderingLayer(CVeshSceneManager::DYNAMIC_LIGHT_LAYER);
    using Entry = CSceneManager::SDistanceNodeEntry;
    struct Case
    {
        const char* what;
        bool disabled;
        std::vector<Entry> in;
        std::vector<Entry> out;
    };
    // Layers 0, 0, 20000 at 5, 3, 1: shift = (5 + 1) − min(1, 0) = 6.
    const Case cases[] = {
        {"worked case",
         false,
         {{a, nullptr, 5}, {b, nullptr, 3}, {d, nullptr, 1}},
         {{b, nullptr, 3}, {d, nullptr, 7}}},
        {"single entry untouched", false, {{d, nullptr, 2}}, {{d, nullptr, 2}}},
        {"lights disabled", true, {{a, nullptr, 5}, {b, nullptr, 3}}, {}},
        // Equal nearest distances: the first wins. A negative distance widens the shift:
        // (4 + 1) − (−2) = 7.
        {"ties and negatives",
         false,
         {{a, nullptr, 4}, {e, nullptr, -2}, {b, nullptr, 4}},
         {{a, nullptr, 4}, {e, nullptr, 5}}},
        // Only dynamic lights: maxD stays −1, shift = 0 − min(1, 0) = 0.
        {"only dynamic lights",
         false,
         {{d, nullptr, 3}, {e, nullptr, 1}},
         {{e, nullptr, 1}, {d, nullptr, 3}}},
    };
    for (const Case& c : cases)
    {
        m_zor_DisableLight = c.disabled ? 1 : 0;
        manager->lights() = c.in;
        manager->filterLights();
        const std::vector<Entry>& out = manager->lights();
        ASSERT_EQ(out.size(), c.out.size()) << c.what;
        for (std::size_t i = 0; i < out.size(); ++i)
        {
            EXPECT_EQ(out[i].Node, c.out[i].Node) << c.what << " " << i;
            EXPECT_EQ(out[i].Distance, c.out[i].Distance) << c.what << " " << i;
        }
    }
    manager->lights().clear();
}

TEST_F(VeshFixture, ClearLeavesOnlyTheEmptyGlobalRoot)
{
    CGlobalRootSceneNode* globalRoot = manager->getGlobalRoot();
    addNode("under global");
    auto* other = new scenetest::RenderNode("under root", &log);
    manager->getRootSceneNode()->addChild(other);
    other->drop();
    std::vector<SViewFrustum> zone(1);
    manager->setCurrentFrustumList(&zone);
    manager->clear();
    // A list that belonged to a cleared zone is no longer used.
    EXPECT_EQ(manager->getCurrentFrustumList(), nullptr);
    ISceneNode* root = manager->getRootSceneNode();
    ASSERT_EQ(root->getChildCount(), 1u);
    EXPECT_EQ(&root->getChildren().front(), globalRoot);
    EXPECT_EQ(manager->getGlobalRoot(), globalRoot);
    EXPECT_STREQ(globalRoot->getName(), "GlobalRoot");
    EXPECT_EQ(globalRoot->getChildCount(), 0u);
    EXPECT_EQ(globalRoot->getParent(), root);
    EXPECT_EQ(globalRoot->getSceneManager(), manager);
}

TEST_F(VeshFixture, TheLevelsSkyBoxAndSunHangUnderTheGlobalRoot)
{
    ILevelLoadingServices* loading = ILevelLoadingServices::Get();
    ASSERT_NE(loading, nullptr);
    ISceneNode* sky = loading->CreateSkyBox("no-such-sky.vdae", true, 7);
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->getParent(), manager->getGlobalRoot());
    EXPECT_EQ(sky->getID(), 7);
    SLevelSunRecord sunRecord;
    sunRecord.id = 8;
    ISceneNode* sun = loading->CreateSun(sunRecord);
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(sun->getParent(), manager->getGlobalRoot());
    manager->clear();
}

TEST_F(VeshFixture, ClearForgetsRefractionRegistrationsOfNodesItDestroys)
{
    // A compile registers every node with the compiling flag set and draws only the engine's
    // lists: a refraction node stays in the refraction solid list until the next level frame.
    scenetest::RenderNode* glass = addNode("glass");
    glass->setRenderingLayer(CVeshSceneManager::REFRACTION_LAYER);
    glass->add(ESNRP_AUTOMATIC);
    manager->setForceSolid(true);
    manager->registerSceneNodesCompile(manager->getGlobalRoot());
    manager->setForceSolid(false);
    manager->renderLists(driver.get());
    ASSERT_EQ(manager->getRefractionSolidCount(), 1u);

    // The level is unloaded before it draws: the node goes, and so must its registration.
    manager->clear();
    EXPECT_FALSE(manager->hasRefractionObjects());
    log.clear();
    CLevel level;
    manager->drawAll();
    EXPECT_EQ(std::find(log.begin(), log.end(), "glass@4"), log.end());
}

TEST_F(VeshFixture, GlobalRootCullsItsSubtreeAgainstTheCameraOnly)
{
    // A camera at the origin looking down −Z; the node 10 units ahead is inside its frustum.
    auto* camera = new CCameraSceneNode(-1, vector3df(0, 0, 0), vector3df(0, 0, -1));
    manager->getRootSceneNode()->addChild(camera);
    camera->drop();
    manager->setActiveCamera(camera);
    scenetest::RenderNode* node = addNode("seen", nullptr, vector3df(0, 0, -10));
    node->setAutomaticCulling(EAC_FRUSTUM_BOX);
    node->add(ESNRP_SOLID);

    // A zone's frustum list that misses the node, left set by an earlier zone node.
    std::vector<SViewFrustum> zone{frustum(core::aabbox3d<float>(100, 100, 100, 110, 110, 110))};
    manager->setCurrentFrustumList(&zone);
    manager->setupCamera();
    manager->registerSceneNodes();
    EXPECT_EQ(manager->getRegisteredCount(ESNRP_SOLID), 1u);
    EXPECT_EQ(manager->getCurrentFrustumList(), &manager->getGlobalRoot()->getFrustums());

    // Behind the camera it is culled by the camera frustum.
    node->setPosition(vector3df(0, 0, 10));
    node->updateAbsolutePosition();
    manager->renderLists(driver.get());
    manager->setupCamera();
    manager->registerSceneNodes();
    EXPECT_EQ(manager->getRegisteredCount(ESNRP_SOLID), 0u);
    manager->renderLists(driver.get());
    manager->setActiveCamera(nullptr);
}

TEST_F(VeshFixture, GlobalRootWithoutCameraLeavesTheFrustumListAsItWas)
{
    std::vector<SViewFrustum> zone{frustum(Wide)};
    manager->setCurrentFrustumList(&zone);
    manager->registerSceneNodes();
    EXPECT_EQ(manager->getCurrentFrustumList(), &zone);
}

TEST_F(VeshFixture, LevelFrameDrawsInsideThePostEffectFrameWithoutShadowReceivers)
{
    CLevel level;
    // The counters are the file's: a first frame publishes and zeroes what earlier tests left.
    manager->drawAll();
    CZonesManager zones;
    auto* camera = new CCameraSceneNode(-1, vector3df(0, 0, 0), vector3df(0, 0, -1));
    manager->getRootSceneNode()->addChild(camera);
    camera->drop();
    manager->setActiveCamera(camera);
    scenetest::RenderNode* solid = addNode("solid", nullptr, vector3df(0, 0, -10));
    solid->add(ESNRP_SOLID);
    scenetest::RenderNode* glass = addNode("glass", nullptr, vector3df(0, 0, -10));
    glass->setRenderingLayer(CVeshSceneManager::REFRACTION_LAYER);
    glass->add(ESNRP_TRANSPARENT);
    manager->drawAll();
    // The refraction pass comes after the lists; the zones' visibility took the camera's frustum.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "glass@4");
    EXPECT_NE(std::find(log.begin(), log.end(), "solid@4"), log.end());
    EXPECT_EQ(CZonesManager::Frustum, camera->getViewFrustum());
    // Published before the refraction pass: only the refraction registration counts.
    EXPECT_EQ(manager->getParameters()->getInt("calls"), 1);
    EXPECT_EQ(manager->getParameters()->getInt("culled"), 1);
    EXPECT_FALSE(manager->hasRefractionObjects());
    manager->setActiveCamera(nullptr);
}

TEST_F(VeshFixture, RefractionNodeQueuedForDeletionIsDrawnBeforeItGoes)
{
    // The engine's lists empty the deletion queue when they are done, before the refraction pass.
    CLevel level;
    scenetest::RenderNode* glass = addNode("glass");
    glass->setRenderingLayer(CVeshSceneManager::REFRACTION_LAYER);
    glass->add(ESNRP_TRANSPARENT);
    manager->addToDeletionQueue(glass);
    manager->drawAll();
    const auto drawn = std::find(log.begin(), log.end(), "glass@4");
    const auto deleted = std::find(log.begin(), log.end(), "delete glass");
    EXPECT_NE(drawn, log.end());
    EXPECT_NE(deleted, log.end());
    EXPECT_LT(drawn, deleted);
    EXPECT_EQ(manager->getGlobalRoot()->getChildCount(), 0u);
    EXPECT_FALSE(manager->hasRefractionObjects());
}

TEST_F(VeshFixture, WithoutLevelTheEngineFrameDrawsRefractionNodesInTheLists)
{
    scenetest::RenderNode* glass = addNode("glass");
    glass->setRenderingLayer(CVeshSceneManager::REFRACTION_LAYER);
    glass->add(ESNRP_TRANSPARENT);
    manager->drawAll();
    // The engine frame has no refraction pass: the registration is dropped, not kept for later
    // frames (where the node might be gone).
    EXPECT_EQ(std::find(log.begin(), log.end(), "glass@4"), log.end());
    EXPECT_FALSE(manager->hasRefractionObjects());
}

// The game's node factory makes what the default factory makes, as that factory makes it: the
// game's own codes give nothing, and a node made without a parent stays unattached.
TEST_F(VeshFixture, TheGameNodeFactoryForwardsToTheDefaultFactory)
{
    ASSERT_EQ(manager->getRegisteredSceneNodeFactoryCount(), 2u);
    auto* factory = new CCustomSceneNodeFactory(manager, nullptr, nullptr);
    ISceneNode* globalRoot = manager->getGlobalRoot();
    for (const char* code : {"vslf", "vlry"})
    {
        SCOPED_TRACE(code);
        const auto type =
            static_cast<E_SCENE_NODE_TYPE>(makeSceneNodeTypeCode(code[0], code[1], code[2], code[3]));
        EXPECT_EQ(factory->addSceneNode(type, globalRoot), nullptr);
    }
    ISceneNode* child = factory->addSceneNode(ESNT_EMPTY, globalRoot);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->getParent(), globalRoot);
    EXPECT_EQ(child->getReferenceCount(), 1);
    ISceneNode* loose = factory->addSceneNode(ESNT_EMPTY, nullptr);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->getParent(), nullptr);
    EXPECT_EQ(loose->getReferenceCount(), 1);
    loose->drop();
    factory->drop();
}

} // namespace

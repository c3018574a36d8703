/*
 * Runs whole frames on a recording driver and recording nodes, then compares the log with the
 * expected order of draws. A node from addNode keeps the registrations given to it through add and
 * hands them to the manager when a frame walks the tree; the manager sorts them into one list for
 * each pass and draws the lists in turn. A drawn node logs its name, '@' and the pass number,
 * followed by '#' and the data value if it has one. Other tests read the manager's counters, list
 * sizes and the driver's lights.
 */
#include "SceneManagerTestSupport.h"

#include "engine/scene/CCameraSceneNode.h"
#include "engine/scene/CLightSceneNode.h"
#include "engine/scene/IShadowVolumeSceneNode.h"
#include "engine/core/heapsort.h"
#include "engine/core/heapsort.h"
#include "engine/video/CGlobalMaterialParameterManager.h"

#include <gtest/gtest.h>

namespace
{

using namespace scenetest;
using namespace vitrel;
using namespace vitrel::scene;

class SceneManagerRenderTest : public ::testing::Test, public SceneManagerFixture
{
protected:
    void TearDown() override
    {
        // Runs even when a test stopped at an ASSERT, so lights are not left disabled. The
        // material is a static and would otherwise outlast the fixture it was made with.
        m_zor_DisableLight = 0;
        IShadowVolumeSceneNode::Material = nullptr;
    }

    /// Only the entries that name drawn nodes ("x@pass").
    Log drawn() const
    {
        Log out;
        for (const std::string& entry : log)
            if (entry.find('@') != std::string::npos)
                out.push_back(entry);
        return out;
    }
};

TEST_F(SceneManagerRenderTest, FrameDrawsTheListsInTheirOrderAndDeletesQueuedNodesLast)
{
    driver->init(4, 4, 8);
    auto* camera = new CCameraSceneNode(-1, vector3df(0, 0, 0), vector3df(0, 0, 100));
    manager->getRootSceneNode()->addChild(camera);
    camera->drop();
    manager->setActiveCamera(camera);

    // The nodes are added in an order unlike that of the passes, so the log shows the order of the
    // lists and not that of the tree.
    RenderNode* transparent = addNode("transparent", vector3df(0, 0, 10));
    transparent->add(ESNRP_TRANSPARENT);
    RenderNode* sorted = addNode("sorted", vector3df(0, 0, 10));
    sorted->add(ESNRP_RENDER_DATA_SORTED);
    RenderNode* shadow = addNode("shadow", vector3df(0, 0, 10));
    shadow->add(ESNRP_SHADOW);
    RenderNode* solid = addNode("solid", vector3df(0, 0, 10));
    solid->add(ESNRP_SOLID);
    RenderNode* sky = addNode("sky", vector3df(0, 0, 10));
    sky->add(ESNRP_SKY_BOX);
    RenderNode* light = addNode("light", vector3df(0, 0, 10));
    light->add(ESNRP_LIGHT);
    RenderNode* caster = addNode("caster", vector3df(0, 0, 10));
    caster->add(ESNRP_SHADOW_CASTER);
    manager->addToDeletionQueue(solid);

    m_zor_DisableLight = 1;
    log.clear();
    manager->drawAll();
    EXPECT_EQ(log, (Log{"transform 2", "transform 0", "sky@2", "solid@4", "mask off", "shadow@5", "mask on",
                        "sorted@6", "transparent@8", "delete solid"}))
        << "lights are skipped while disabled; casters wait for the shadow-receiver step; the queued node is "
           "still drawn in its frame";
    EXPECT_EQ(manager->getSceneNodeRenderPass(), ESNRP_NONE);
    EXPECT_EQ(manager->getRegisteredCount(ESNRP_LIGHT), 0u) << "the light list does not grow while disabled";
    EXPECT_EQ(manager->getRegisteredCount(ESNRP_SHADOW_CASTER), 0u) << "unconsumed casters are not kept";
    // The camera and seven nodes made eight children; the queued solid node is gone by the end of
    // the frame.
    EXPECT_EQ(manager->getRootSceneNode()->getChildCount(), 7u);

    m_zor_DisableLight = 0;
    driver->m_logTransforms = false;
    log.clear();
    manager->drawAll();
    EXPECT_EQ(drawn(), (Log{"light@1", "sky@2", "shadow@5", "sorted@6", "transparent@8"}));
}

TEST_F(SceneManagerRenderTest, CountersAndRejectedRegistrations)
{
    RenderNode* node = addNode("twice");
    node->add(ESNRP_CAMERA);
    node->add(ESNRP_CAMERA);
    node->add(ESNRP_NONE);
    node->add(static_cast<E_SCENE_NODE_RENDER_PASS>(-1));
    node->add(ESNRP_SOLID);
    manager->registerNodeForRendering(node, nullptr, nullptr, ESNRP_NONE); // before this frame
    manager->drawAll();
    // The first frame ran the same five registrations and took in the one made outside a frame.
    // Its answers are dropped so that the check below covers one frame.
    node->m_accepted.clear();
    log.clear();
    manager->drawAll();
    EXPECT_EQ(node->m_accepted, (std::vector<bool>{true, false, false, false, true}));
    EXPECT_EQ(drawn(), (Log{"twice@0", "twice@4"})) << "a node is in the camera list once";
    // Five adds make five calls. The second camera entry, ESNRP_NONE and −1 are the three refused,
    // matching the false values above.
    EXPECT_EQ(manager->getParameters()->getInt("calls"), 5);
    EXPECT_EQ(manager->getParameters()->getInt("culled"), 3);

    // The node stays in the tree but registers nothing, so the zeros show that the last frame's 5
    // and 3 are not carried on.
    node->m_registrations.clear();
    manager->drawAll();
    EXPECT_EQ(manager->getParameters()->getInt("calls"), 0) << "the counters restart every frame";
    EXPECT_EQ(manager->getParameters()->getInt("culled"), 0);
}

struct OrderEntry
{
    const char* Name;
    int Layer;
    // Becomes the node's z position; in the cases a larger value counts as farther away.
    float Z;
    int Material; // -1 none, 0 the first shader's, 1 the second's, 2 another of the first's
    int Vertices;
};

struct OrderCase
{
    const char* What;
    E_SCENE_NODE_RENDER_PASS Pass;
    std::vector<OrderEntry> Entries;
    Log Expected;
};

TEST_F(SceneManagerRenderTest, SolidAndTransparentOrders)
{
    // Where two keys disagree, the stronger one has to win. In the second case near is closer (1
    // against 9) but uses the second shader, so far is still drawn first.
    const std::vector<OrderCase> cases = {
        {"solid: higher layers first",
         ESNRP_SOLID,
         {{"a", 0, 1, 0, 0}, {"b", 1, 9, 1, 0}, {"c", -1, 1, 0, 0}},
         {"b@4", "a@4", "c@4"}},
        {"solid: material order before distance",
         ESNRP_SOLID,
         {{"near", 0, 1, 1, 0}, {"far", 0, 9, 0, 0}},
         {"far@4", "near@4"}},
        {"solid: equal materials nearer first",
         ESNRP_SOLID,
         {{"far", 0, 9, 0, 0}, {"near", 0, 2, 2, 0}, {"mid", 0, 5, 0, 0}},
         {"near@4", "mid@4", "far@4"}},
        {"solid: equal distance by fewer vertices",
         ESNRP_SOLID,
         {{"big", 0, 5, 0, 30}, {"small", 0, 5, 2, 10}},
         {"small@4", "big@4"}},
        {"solid: no material first",
         ESNRP_SOLID,
         {{"with", 0, 1, 0, 0}, {"without", 0, 9, -1, 0}},
         {"without@4", "with@4"}},
        {"transparent: higher layer first, then farther",
         ESNRP_TRANSPARENT,
         {{"l0near", 0, 2, 0, 0}, {"l0far", 0, 8, 0, 0}, {"l1near", 1, 1, 0, 0}},
         {"l1near@8", "l0far@8", "l0near@8"}},
        {"transparent: equal distance by material, then vertices",
         ESNRP_TRANSPARENT,
         {{"second", 0, 5, 1, 0},
          {"firstbig", 0, 5, 0, 9},
          {"firstsmall", 0, 5, 2, 3},
          {"none", 0, 5, -1, 0}},
         {"none@8", "firstsmall@8", "firstbig@8", "second@8"}},
    };
    // Indices 0 and 2 are separate materials from the same shader. Entries that use them tie on
    // material, which leaves the decision to distance or vertex count.
    const boost::intrusive_ptr<video::CMaterial> materials[3] = {makeMaterial(first), makeMaterial(second),
                                                                 makeMaterial(first)};
    for (const OrderCase& c : cases)
    {
        manager->clear();
        for (const OrderEntry& e : c.Entries)
        {
            RenderNode* node = addNode(e.Name, vector3df(0, 0, e.Z));
            node->add(c.Pass, e.Material < 0 ? nullptr : materials[e.Material], nullptr, e.Layer);
            // Setting the count after add is early enough: add only stores the registration, and
            // sorting waits for drawAll.
            node->m_vertexCount = e.Vertices;
        }
        log.clear();
        manager->drawAll();
        EXPECT_EQ(drawn(), c.Expected) << c.What;
    }
}

TEST_F(SceneManagerRenderTest, AutomaticPassAndForcedSolid)
{
    const auto opaque = makeMaterial(first, false);
    const auto blended = makeMaterial(second, true);
    RenderNode* a = addNode("opaque");
    a->add(ESNRP_AUTOMATIC, opaque);
    RenderNode* b = addNode("blended");
    b->add(ESNRP_AUTOMATIC, blended);
    RenderNode* c = addNode("none");
    c->add(ESNRP_AUTOMATIC);
    RenderNode* d = addNode("transparent");
    d->add(ESNRP_TRANSPARENT, opaque);

    // Fills the lists without drawing them, so that their sizes can be read. The nodes opaque and
    // none go to the solid list, blended and the one registered as transparent to the other.
    manager->registerSceneNodes();
    EXPECT_EQ(manager->getRegisteredCount(ESNRP_SOLID), 2u);
    EXPECT_EQ(manager->getRegisteredCount(ESNRP_TRANSPARENT), 2u);
    manager->renderLists(driver.get());

    manager->setForceSolid(true);
    manager->registerSceneNodes();
    // The first round had 2 and 2. Now 4 and 0 show that nothing was left over from it, and that
    // forcing moves even a node registered as ESNRP_TRANSPARENT with its own material.
    EXPECT_EQ(manager->getRegisteredCount(ESNRP_SOLID), 4u);
    EXPECT_EQ(manager->getRegisteredCount(ESNRP_TRANSPARENT), 0u);
    manager->renderLists(driver.get());
}

TEST_F(SceneManagerRenderTest, CursorShowsTheNextEntryAndTheLayer)
{
    RenderNode* a = addNode("a", vector3df(0, 0, 1));
    // Layer 3 against 2 fixes the order of the two solid nodes. With m_recordNext a node logs the
    // entry that follows it in its own list, as name and layer, or "- 0" when it is the last.
    a->add(ESNRP_SOLID, nullptr, nullptr, 3);
    a->m_recordNext = true;
    RenderNode* b = addNode("b", vector3df(0, 0, 1));
    b->add(ESNRP_SOLID, nullptr, nullptr, 2);
    b->m_recordNext = true;
    RenderNode* s = addNode("s");
    // The pointer is a plain tag that shows up as "#5" in the log. It points to no object, so
    // nothing may dereference it.
    s->add(ESNRP_SKY_BOX, nullptr, reinterpret_cast<void*>(std::uintptr_t(5)));
    s->m_recordNext = true;
    log.clear();
    manager->drawAll();
    EXPECT_EQ(log, (Log{"s@2#5", "next - 0", "a@4", "next b 2", "b@4", "next - 0", "mask off", "mask on"}));
    EXPECT_EQ(manager->getCurrentRenderedNode(), nullptr);
}

TEST_F(SceneManagerRenderTest, RenderDataListsSortByAddress)
{
    RenderNode* node = addNode("n");
    // Given out of order, and the added 1 tells the two lists apart: 30, 10, 20 come out as 10,
    // 20, 30 in the shadow list and as 11, 21, 31 in the other.
    for (std::uintptr_t data : {30u, 10u, 20u})
    {
        node->add(ESNRP_SHADOW, nullptr, reinterpret_cast<void*>(data));
        node->add(ESNRP_RENDER_DATA_SORTED, nullptr, reinterpret_cast<void*>(data + 1));
    }
    manager->drawAll();
    EXPECT_EQ(drawn(), (Log{"n@5#10", "n@5#20", "n@5#30", "n@6#11", "n@6#21", "n@6#31"}));
}

TEST_F(SceneManagerRenderTest, ShadowQuadNeedsVolumesAndTheSharedMaterial)
{
    driver->m_logTransforms = false;
    driver->initImplementationDependentData();
    manager->setShadowColor(video::SColor(1, 2, 3, 4));
    manager->drawAll();
    EXPECT_EQ(log, (Log{"mask off", "mask on"})) << "the mask switches even around an empty list";

    RenderNode* volume = addNode("volume");
    volume->add(ESNRP_SHADOW);
    log.clear();
    manager->drawAll();
    EXPECT_EQ(log, (Log{"mask off", "volume@5", "mask on"})) << "no quad without the shared material";

    const auto material = makeMaterial(first);
    IShadowVolumeSceneNode::Material = material;
    IShadowVolumeSceneNode::TechniqueDraw = 0;
    log.clear();
    manager->drawAll();
    // The quad comes after the mask is switched on again, once the volumes are finished. It takes
    // both an entry in the shadow list and the shared material; the two frames before each lacked
    // at least one of them.
    EXPECT_EQ(log, (Log{"mask off", "volume@5", "mask on", "draw 4"}));
    EXPECT_EQ(driver->getCurrentMaterial(), material.get());
}

TEST_F(SceneManagerRenderTest, LightsNearestFirstUpToTheDriversCapacity)
{
    // Room for two lights, one fewer than the scene gets.
    driver->init(2, 2, 8);
    manager->setAmbientLight(video::SColorf(0.25f, 0.5f, 0.75f, 1.0f));
    // Keys: squared distance − half the box diagonal squared (the default box: 12 / 2 = 6).
    RenderNode* far = addNode("far", vector3df(0, 0, 30));
    far->add(ESNRP_LIGHT);
    RenderNode* near = addNode("near", vector3df(0, 3, 0));
    near->add(ESNRP_LIGHT);
    RenderNode* big = addNode("big", vector3df(0, 0, 10));
    big->setBox(aabbox3d<float>(-10, -10, -10, 10, 10, 10)); // 100 − 600
    big->add(ESNRP_LIGHT);
    manager->drawAll();
    // The keys are −500 for big, 9 − 6 = 3 for near and 900 − 6 = 894 for far. The smallest come
    // first and far falls outside the limit of two; big leads although its centre is farther away
    // than that of near.
    EXPECT_EQ(drawn(), (Log{"big@1", "near@1"}));
    video::SColorf ambient;
    ASSERT_TRUE(driver->getGlobalMaterialParameterManager()->getParameter(driver->getSceneAmbientLightID(), 0,
                                                                          ambient));
    EXPECT_EQ(ambient.g, 0.5f);
    EXPECT_EQ(ambient.b, 0.75f);
}

TEST_F(SceneManagerRenderTest, LightNodesAddTheirLightsWhenTheLightPassRuns)
{
    driver->init(4, 4, 8);
    auto* light = new CLightSceneNode(-1, vector3df(0, 0, 5), video::SColorf(1, 0, 0), 10.0f);
    manager->getRootSceneNode()->addChild(light);
    light->drop();
    m_zor_DisableLight = 1;
    manager->drawAll();
    EXPECT_EQ(driver->getDynamicLightCount(), 0);
    m_zor_DisableLight = 0;
    manager->drawAll();
    // ASSERT and not EXPECT, because getDynamicLight(0) below needs an entry to be there.
    ASSERT_EQ(driver->getDynamicLightCount(), 1);
    EXPECT_EQ(driver->getDynamicLight(0), light->getLight());
}

TEST_F(SceneManagerRenderTest, WalkVisitsChildrenOnlyOfVisibleRegisteringNodes)
{
    RenderNode* parent = addNode("parent");
    parent->add(ESNRP_SKY_BOX);
    RenderNode* child = addNode("child", vector3df(0, 0, 0), parent);
    child->add(ESNRP_SKY_BOX);
    RenderNode* grandchild = addNode("grandchild", vector3df(0, 0, 0), child);
    grandchild->add(ESNRP_SKY_BOX);
    RenderNode* sibling = addNode("sibling", vector3df(0, 0, 0), parent);
    sibling->add(ESNRP_SKY_BOX);
    RenderNode* hidden = addNode("hidden");
    hidden->add(ESNRP_SKY_BOX);
    addNode("hiddenchild", vector3df(0, 0, 0), hidden)->add(ESNRP_SKY_BOX);
    hidden->setVisible(false);
    RenderNode* closed = addNode("closed");
    closed->add(ESNRP_SKY_BOX);
    // Unlike hidden, this node still registers and is drawn itself; only its child is left out.
    // The expected list therefore has "closed@2" but nothing for the hidden pair.
    closed->m_descend = false;
    addNode("closedchild", vector3df(0, 0, 0), closed)->add(ESNRP_SKY_BOX);
    RenderNode* last = addNode("last");
    last->add(ESNRP_SKY_BOX);

    manager->drawAll();
    EXPECT_EQ(drawn(), (Log{"parent@2", "child@2", "grandchild@2", "sibling@2", "closed@2", "last@2"}));

    log.clear();
    manager->drawAll(child);
    EXPECT_EQ(drawn(), (Log{"child@2", "grandchild@2"})) << "the start node's siblings are not visited";

    log.clear();
    // The start nodes are taken in the order given, so last comes before child although the tree
    // has them the other way round.
    manager->drawAll(std::vector<ISceneNode*>{last, child});
    EXPECT_EQ(drawn(), (Log{"last@2", "child@2", "grandchild@2"}));
}

TEST_F(SceneManagerRenderTest, DrawInitDrivesDepthWritesOnTransparentGeometry)
{
    // Set to true first, so that the false below has to come from the frame writing the absent
    // parameter to the driver, and not from the option's start value.
    driver->setOption(video::EVDO_ALLOW_ZWRITE_ON_TRANSPARENT, true);
    manager->drawAll();
    EXPECT_FALSE(driver->getOption(video::EVDO_ALLOW_ZWRITE_ON_TRANSPARENT)) << "absent reads as false";
    manager->getParameters()->setAttribute("Allow_ZWrite_On_Transparent", true);
    manager->drawAll();
    EXPECT_TRUE(driver->getOption(video::EVDO_ALLOW_ZWRITE_ON_TRANSPARENT));
    EXPECT_EQ(manager->getParameters()->getInt("drawn"), 0);
}

} // namespace

namespace
{

TEST_F(SceneManagerRenderTest, DefaultEntriesSortByLayerMaterialThenVertices)
{
    using Entry = CSceneManager::SDefaultNodeEntry;
    const auto firstMaterial = makeMaterial(first);
    const auto twinMaterial = makeMaterial(first);
    const auto secondMaterial = makeMaterial(second);
    RenderNode* big = addNode("big");
    big->m_vertexCount = 9;
    RenderNode* small = addNode("small");
    small->m_vertexCount = 2;
    RenderNode* top = addNode("top");
    top->setRenderingLayer(4);
    std::vector<Entry> entries = {
        Entry(big, secondMaterial, nullptr, 0), Entry(big, firstMaterial, nullptr, 0),
        Entry(small, twinMaterial, nullptr, 0), Entry(top, secondMaterial, nullptr, 0x7FFFFFFF),
        Entry(small, nullptr, nullptr, 0)};
    // Heapsort does not keep the order of equal elements, so the result rests on how the entries
    // compare: layer 4 first despite the second shader, then material, then 2 vertices before 9.
    // Both entries of small read the same in the result, so their order between themselves is not
    // checked.
    core::heapsort(entries.data(), static_cast<int>(entries.size()));
    std::vector<std::string> order;
    for (const Entry& e : entries)
        order.push_back(std::string(e.Node->getName()) + (e.Material == secondMaterial ? "/2" : ""));
    EXPECT_EQ(order, (std::vector<std::string>{"top/2", "small", "small", "big", "big/2"}));
    EXPECT_EQ(entries[0].RenderingLayer, 4) << "INT_MAX takes the node's layer";
}

} // namespace

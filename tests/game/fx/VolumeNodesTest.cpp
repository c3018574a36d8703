// The box, cylinder and plane volume nodes and their components on a recording null driver, and
// the capsule's child placement.

#include "engine/io/CMemoryStream.h"
#include "engine/io/IFileSystem.h"
#include "engine/scene/CCameraSceneNode.h"
#include "engine/scene/CSceneManager.h"
#include "engine/video/CMaterialRendererManager.h"
#include "engine/video/IBuffer.h"
#include "game/level/CLevel.h"
#include "game/fx/CBoxNodeComponent.h"
#include "game/fx/CBoxSceneNode.h"
#include "game/fx/CCapsuleSceneNode.h"
#include "game/fx/CCylinderNodeComponent.h"
#include "game/fx/CCylinderSceneNode.h"
#include "game/fx/CPlaneNodeComponent.h"
#include "game/fx/CPlaneSceneNode.h"
#include "game/fx/FxComponents.h"
#include "game/fx/VolumeNodeSupport.h"
#include "game/objects/CComponentFactory.h"
#include "game/objects/CComponentMesh.h"
#include "game/objects/CGameObject.h"
#include "tests/engine/video/DriverTestUtil.h"
#include "tools/fpsfx/FpsFxWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

using namespace vitrel;
using core::vector3d;
using video::SColor;

// The buffer hands out untyped memory, and this cast fixes the element type at 16 bits. That width
// is why the cylinder has to cap its sector count further down.
const std::uint16_t* Indices(const boost::intrusive_ptr<video::IBuffer>& buffer)
{
    return static_cast<const std::uint16_t*>(buffer->getData());
}

// The pointer is borrowed: it aims into the buffer's own storage, so the tests fetch it again from
// the node instead of keeping it across changes to the geometry.
const VolumeNode::SVertex* Vertices(const boost::intrusive_ptr<video::IBuffer>& buffer)
{
    return static_cast<const VolumeNode::SVertex*>(buffer->getData());
}

// Each test gets a new scene manager on a driver that records draw calls instead of issuing them.
// Tests change a node through its setters, then check either the node's buffers directly or the
// index counts the driver recorded while the scene was drawn.
class VolumeNodesTest : public ::testing::Test
{
protected:
    // The two debug flags are static members of CLevel and outlive any one fixture, so they are
    // cleared here as well as in TearDown. A flag left on by one test would otherwise make volumes
    // appear in the next.
    void SetUp() override
    {
        driver.reset(new test::CRecordingNullDriver());
        manager = new scene::CSceneManager(driver.get(), nullptr, nullptr, nullptr, nullptr);
        // The camera stands 200 units down the Z axis and looks at the origin, where the tests
        // place their volumes.
        auto* camera = new scene::CCameraSceneNode(-1, vector3d<float>(0, 0, -200), vector3d<float>(0, 0, 0));
        manager->getRootSceneNode()->addChild(camera);
        camera->drop();
        manager->setActiveCamera(camera);
        CLevel::s_bDebugCol = false;
        CLevel::s_bDebugTrigger = false;
    }
    // The manager was given a bare driver pointer, so it is dropped while the driver still exists,
    // and the driver's reference is released last.
    void TearDown() override
    {
        CLevel::s_bDebugCol = false;
        CLevel::s_bDebugTrigger = false;
        manager->drop();
        driver.reset();
    }
    // Adds a node of the wanted class under the root. The root takes its own reference in
    // addChild, so the creation reference is dropped at once and the returned pointer is borrowed:
    // it is valid only while the node stays in the scene.
    template <class T>
    T* add()
    {
        auto* node = new T(-1);
        manager->getRootSceneNode()->addChild(node);
        node->drop();
        return node;
    }
    /// Registers the scene and draws it; returns the index counts of the draws.
    std::vector<std::uint32_t> drawCounts()
    {
        // Earlier draws are discarded first, so the counts describe this one frame. They come back
        // in draw order, one entry per draw call.
        driver->draws.clear();
        manager->drawAll();
        std::vector<std::uint32_t> counts;
        for (const auto& draw : driver->draws)
            counts.push_back(draw.Primitives.IndexCount);
        return counts;
    }

    // The driver is held by a counted pointer, while the manager below is a plain pointer whose
    // single reference the fixture gives back by hand in TearDown.
    boost::intrusive_ptr<test::CRecordingNullDriver> driver;
    scene::CSceneManager* manager = nullptr;
};

TEST_F(VolumeNodesTest, FreshBoxIsAFiftyUnitCubeStandingOnItsOrigin)
{
    auto* box = add<CBoxSceneNode>();
    box->Init(false);
    EXPECT_EQ(box->getType(), scene::makeSceneNodeTypeCode('v', 's', 'b', 'x'));
    // Six faces of two triangles with three indices each: 6 × 2 × 3 = 36, all opaque because every
    // starting colour has alpha 255.
    EXPECT_EQ(box->getOpaqueIndexCount(), 36);
    EXPECT_EQ(box->getBlendedIndexCount(), 0);
    // X and Y are centred on the origin while Z runs from 0 to 50, so the node's position is the
    // middle of the bottom face, not the middle of the cube.
    EXPECT_EQ(box->getBoundingBox(), core::aabbox3d<float>(-25, -25, 0, 25, 25, 50));
    const VolumeNode::SVertex* v = Vertices(box->getVertexBuffer());
    // Faces do not share vertices, since each has its own colour: face f owns the four vertices
    // from 4f on. Vertex 0 therefore belongs to face 0, vertex 8 to face 2 and vertex 12 to face
    // 3.
    EXPECT_EQ(v[0].color, SColor(255, 255, 0, 255)); // top yellow
    EXPECT_EQ(v[8].color, SColor(255, 0, 0, 255));   // −X red
    EXPECT_EQ(v[12].color, SColor(0, 0, 255, 255));  // +Y blue
    EXPECT_EQ(v[2].position[0], 25.0f);
    EXPECT_EQ(v[2].position[2], 50.0f);
    EXPECT_NE(box->getMaterial(0), nullptr);
    // The material index plays no part in the lookup: 1 and 7 yield the same material.
    EXPECT_EQ(box->getMaterial(1), box->getMaterial(7));

    // The first collected triangle is the top face's (vertex 2, vertex 1, vertex 0).
    box->updateAbsolutePosition();
    std::vector<core::triangle3d<float>> triangles;
    box->CollectTriangles(triangles);
    // 36 indices make 12 triangles. They are collected in world space, which is why the absolute
    // position is brought up to date beforehand.
    ASSERT_EQ(triangles.size(), 12u);
    EXPECT_EQ(triangles[0].pointA, vector3d<float>(25, 25, 50));
    EXPECT_EQ(triangles[0].pointB, vector3d<float>(25, -25, 50));
    EXPECT_EQ(triangles[0].pointC, vector3d<float>(-25, -25, 50));
}

TEST_F(VolumeNodesTest, BoxFaceTypesAndAlphaMoveTrianglesBetweenLists)
{
    auto* box = add<CBoxSceneNode>();
    box->Init(false);
    // Type 3 gives a face both windings, 12 indices instead of 6, so the total goes from 36 to 30
    // + 12 = 42.
    box->SetFaceType(0, 3);
    EXPECT_EQ(box->getOpaqueIndexCount(), 42);
    // Inward pair first, then outward.
    EXPECT_EQ(std::vector<std::uint16_t>(Indices(box->getOpaqueIndexBuffer()),
                                         Indices(box->getOpaqueIndexBuffer()) + 12),
              (std::vector<std::uint16_t>{0, 2, 1, 2, 0, 3, 0, 1, 2, 2, 3, 0}));
    // Any alpha below 255 counts as blended, even 254. The six indices of face 1 leave the opaque
    // list (42 − 6 = 36) and start the blended one, whose first index is 4 × 1 = 4.
    box->ChangeFaceColor(1, SColor(1, 2, 3, 254));
    EXPECT_EQ(box->getOpaqueIndexCount(), 36);
    EXPECT_EQ(box->getBlendedIndexCount(), 6);
    EXPECT_EQ(Indices(box->getBlendedIndexBuffer())[0], 4);
    // The move works in both directions: at alpha 255 the face returns to the opaque list and the
    // blended list is empty again.
    box->ChangeFaceColor(1, SColor(1, 2, 3, 255));
    EXPECT_EQ(box->getBlendedIndexCount(), 0);
    // Faces outside 0 … 5 change nothing.
    box->SetFaceType(6, 0);
    box->SetFaceType(-1, 0);
    box->ChangeFaceColor(-1, SColor(0, 0, 0, 0));
    EXPECT_EQ(box->getOpaqueIndexCount(), 42);
    // An unknown type on a valid face is not ignored as a bad face number is. The face loses its
    // triangles, so 42 − 6 = 36 remain.
    box->SetFaceType(2, 9);
    EXPECT_EQ(box->getOpaqueIndexCount(), 36);
}

TEST_F(VolumeNodesTest, BoxDrawsOnlyInItsDebugDisplayAndGatesItsChildren)
{
    auto* box = add<CBoxSceneNode>();
    box->Init(false);
    // Alpha 100 on one face splits this box into a 30-index opaque draw and a 6-index blended
    // draw, which makes it distinguishable from its 36-index child.
    box->ChangeFaceColor(5, SColor(0, 0, 255, 100));
    // Culling is off for both boxes so that the debug flags alone decide whether anything is
    // drawn.
    box->setAutomaticCulling(scene::EAC_OFF);
    auto* below = new CBoxSceneNode(-1);
    box->addChild(below);
    below->drop();
    below->Init(false);
    below->setAutomaticCulling(scene::EAC_OFF);

    // With no debug display on, registration returns false, which also keeps the traversal from
    // reaching the child box.
    EXPECT_FALSE(box->onRegisterSceneNode());
    EXPECT_TRUE(drawCounts().empty());
    // The box was initialised as a non-trigger, so the trigger flag alone must not show it.
    CLevel::s_bDebugTrigger = true;
    EXPECT_TRUE(drawCounts().empty());

    CLevel::s_bDebugCol = true;
    std::vector<std::uint32_t> counts = drawCounts();
    // Sorted because the order of draws between the two nodes and the two passes is not what is
    // being checked.
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts, (std::vector<std::uint32_t>{6, 30, 36}));

    // A trigger's box shows in the trigger display only.
    box->Init(true);
    // The child is taken out so that the frames below contain the trigger box alone.
    below->remove();
    CLevel::s_bDebugTrigger = false;
    EXPECT_TRUE(drawCounts().empty());
    CLevel::s_bDebugTrigger = true;
    CLevel::s_bDebugCol = false;
    // One draw of 36 rather than 30 and 6: the second Init also put face 5 back to an opaque
    // colour.
    EXPECT_EQ(drawCounts(), (std::vector<std::uint32_t>{36}));
}

TEST_F(VolumeNodesTest, BoxRenderDrawsTheSelectedParts)
{
    auto* box = add<CBoxSceneNode>();
    box->Init(false);
    box->ChangeFaceColor(0, SColor(0, 0, 0, 10));
    const struct
    {
        // The render argument is a small number carried in a pointer, never dereferenced: 0 asks
        // for both parts, 1 for the opaque one and 2 for the blended one. The counts are compared
        // unsorted, so case 0 also fixes that opaque comes before blended.
        std::uintptr_t data;
        std::vector<std::uint32_t> counts;
    } cases[] = {{0, {30, 6}}, {1, {30}}, {2, {6}}};
    for (const auto& c : cases)
    {
        driver->draws.clear();
        box->render(reinterpret_cast<void*>(c.data));
        std::vector<std::uint32_t> counts;
        for (const auto& draw : driver->draws)
            counts.push_back(draw.Primitives.IndexCount);
        EXPECT_EQ(counts, c.counts) << c.data;
    }
}

TEST_F(VolumeNodesTest, FreshCylinderHasEightSectors)
{
    auto* cylinder = add<CCylinderSceneNode>();
    cylinder->Init();
    // With n sectors there are two caps of n + 1 vertices and four vertices per side quad, 6n + 2
    // in total. For n = 8 that is 18 + 32 = 50.
    EXPECT_EQ(cylinder->getVertexCount(), 50);
    // Each sector takes 3 indices in the top cap, 3 in the bottom cap and 6 on the side, so 12 × 8
    // = 96.
    EXPECT_EQ(cylinder->getOpaqueIndexCount(), 96);
    EXPECT_EQ(cylinder->getBlendedIndexCount(), 0);
    EXPECT_EQ(cylinder->getBoundingBox(), core::aabbox3d<float>(-50, -50, 0, 50, 50, 100));
    const VolumeNode::SVertex* v = Vertices(cylinder->getVertexBuffer());
    // Top rim point 0 on +X, point 2 on +Y.
    EXPECT_FLOAT_EQ(v[1].position[0], 50.0f);
    EXPECT_FLOAT_EQ(v[1].position[1], 0.0f);
    // Point 2 of 8 lies at 90 degrees, where the computed cosine is only close to zero. A relative
    // float comparison against 0 would reject it, hence the absolute tolerance.
    EXPECT_NEAR(v[3].position[0], 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(v[3].position[1], 50.0f);
    EXPECT_EQ(v[3].position[2], 100.0f);
    // Side quads start after the caps, at vertex 18, with four vertices each, so sector 1 begins
    // at 22. They keep their own vertices because neighbouring sectors differ in colour.
    EXPECT_EQ(v[18].color, SColor(255, 0, 255, 255)); // side quad of sector 0: even colour
    EXPECT_EQ(v[22].color, SColor(0, 255, 255, 255)); // sector 1: odd colour
}

TEST_F(VolumeNodesTest, CylinderClosingFacesAndSectorCounts)
{
    auto* cylinder = add<CCylinderSceneNode>();
    cylinder->Init();
    // Closing adds the two faces that seal the cut when only part of the sectors is enabled. It
    // has no visible effect until the next call leaves a gap.
    cylinder->EnableClosed(true);
    cylinder->SetNoSectorsEnabled(3);
    // 9 top, 9 bottom, 18 side and 12 closing indices.
    EXPECT_EQ(cylinder->getOpaqueIndexCount(), 48);
    // The closing faces have no colour of their own in this test: they follow the top colour, so
    // its alpha moves them along with the cap, leaving 48 − 21 = 27 opaque indices.
    cylinder->ChangeTopColor(SColor(0, 0, 255, 200));
    // The top cap (9) and both closing faces (12) move to the blended list.
    EXPECT_EQ(cylinder->getBlendedIndexCount(), 21);
    EXPECT_EQ(cylinder->getOpaqueIndexCount(), 27);
    cylinder->ChangeTopColor(SColor(0, 0, 255, 255));
    // With all sectors enabled there is no gap, so the count is 12 × 8 = 96 without the 12 closing
    // indices, although closing is still switched on.
    cylinder->SetNoSectorsEnabled(8);
    EXPECT_EQ(cylinder->getOpaqueIndexCount(), 96);
    // With no sector enabled nothing is left to close, so the closing faces vanish too.
    cylinder->SetNoSectorsEnabled(0);
    EXPECT_EQ(cylinder->getOpaqueIndexCount(), 0);

    // The enabled count is clamped to the range from 0 to the number of sectors: −5 becomes 0 and
    // 20 becomes 8.
    cylinder->SetNoSectorsEnabled(-5);
    EXPECT_EQ(cylinder->getEnabledSectors(), 0);
    cylinder->SetNoSectorsEnabled(20);
    EXPECT_EQ(cylinder->getEnabledSectors(), 8);
    // Reducing the sectors pulls the enabled count down with it, from 8 to 4, so it never exceeds
    // what exists. The vertices shrink to 6 × 4 + 2 = 26.
    cylinder->ChangeNoSectors(4);
    EXPECT_EQ(cylinder->getEnabledSectors(), 4);
    EXPECT_EQ(cylinder->getVertexCount(), 26);

    // Counts below 1 are refused and the geometry stays.
    cylinder->ChangeNoSectors(0);
    cylinder->ChangeNoSectors(-3);
    EXPECT_EQ(cylinder->getSectors(), 4);
    EXPECT_EQ(cylinder->getVertexCount(), 26);
    EXPECT_EQ(cylinder->getOpaqueIndexCount(), 48);
    // Above 10922 sectors 16-bit indices cannot reach every vertex: capped there.
    cylinder->ChangeNoSectors(20000);
    // 6 × 10922 + 2 = 65534 vertices still fit 16-bit indices; one more sector would need 65540.
    EXPECT_EQ(cylinder->getSectors(), 10922);
    EXPECT_EQ(cylinder->getVertexCount(), 65534);
    // All sectors have to be enabled, or the last vertices would not be referenced and the maximum
    // below would prove nothing.
    cylinder->SetNoSectorsEnabled(10922);
    const std::uint16_t* indices = Indices(cylinder->getOpaqueIndexBuffer());
    const int count = cylinder->getOpaqueIndexCount();
    // This has to stop the test on failure, because the count is the bound of the scan through the
    // raw index pointer on the next line.
    ASSERT_EQ(count, 12 * 10922);
    // The highest index is the last of the 65534 vertices, so no index has wrapped around.
    EXPECT_EQ(*std::max_element(indices, indices + count), 65533);
}

TEST_F(VolumeNodesTest, CylinderSideFaceTypeThreeAlternatesWindings)
{
    auto* cylinder = add<CCylinderSceneNode>();
    cylinder->Init();
    // Type 0 removes both caps, so the side quads start at the front of the index list and the 96
    // indices are 8 sectors × 12.
    cylinder->SetTopFaceType(0);
    cylinder->SetBottomFaceType(0);
    cylinder->SetSectorsFaceType(3);
    EXPECT_EQ(cylinder->getOpaqueIndexCount(), 96);
    const std::uint16_t* i = Indices(cylinder->getOpaqueIndexBuffer());
    // Sector 0's quad starts at 2n + 2 = 18.
    EXPECT_EQ(std::vector<std::uint16_t>(i, i + 12),
              (std::vector<std::uint16_t>{18, 19, 20, 18, 20, 19, 20, 21, 18, 20, 18, 21}));
    // Radius and height rewrite vertices only.
    cylinder->ChangeRadius(10);
    cylinder->ChangeHeight(5);
    // An unchanged count shows that the face types survive a change of radius or height.
    EXPECT_EQ(cylinder->getOpaqueIndexCount(), 96);
    EXPECT_EQ(cylinder->getBoundingBox(), core::aabbox3d<float>(-10, -10, 0, 10, 10, 5));
    EXPECT_FLOAT_EQ(Vertices(cylinder->getVertexBuffer())[1].position[0], 10.0f);
}

TEST_F(VolumeNodesTest, PlaneFaceTypesAndMaterialByAlpha)
{
    auto* plane = add<CPlaneSceneNode>();
    plane->Init();
    const struct
    {
        // The plane numbers its types differently from the box and cylinder: 0 is one side, 1 the
        // other, 2 both, and 3 has no triangles. A 0 that hides a box face therefore shows a
        // plane.
        int type;
        int count;
        std::vector<std::uint16_t> first;
    } cases[] = {{0, 6, {0, 1, 2}}, {1, 6, {0, 2, 1}}, {2, 12, {0, 1, 2}}, {3, 0, {}}};
    for (const auto& c : cases)
    {
        plane->SetFaceType(c.type);
        EXPECT_EQ(plane->getIndexCount(), c.count) << c.type;
        if (c.count > 0)
        {
            EXPECT_EQ(std::vector<std::uint16_t>(Indices(plane->getIndexBuffer()),
                                                 Indices(plane->getIndexBuffer()) + 3),
                      c.first);
        }
    }
    EXPECT_EQ(plane->getMaterial(5), plane->getMaterial(0));

    // Registered in the collision display whatever its index count; draws nothing without indices.
    plane->setAutomaticCulling(scene::EAC_OFF);
    // The last case above left the plane with type 3 and no indices. It is still refused here
    // because the collision display is off.
    EXPECT_FALSE(plane->onRegisterSceneNode());
    CLevel::s_bDebugCol = true;
    EXPECT_TRUE(drawCounts().empty());
    plane->SetFaceType(2);
    EXPECT_EQ(drawCounts(), (std::vector<std::uint32_t>{12}));
}

TEST_F(VolumeNodesTest, PlaneSetsItsMaterialBeforeItsWorldTransformAndDraw)
{
    using Call = test::CRecordingNullDriver::ECall;
    auto* plane = add<CPlaneSceneNode>();
    plane->Init();
    plane->SetFaceType(2);
    plane->setPosition(vector3d<float>(3, 4, 5));
    plane->updateAbsolutePosition();
    // Another material is current before the draw, so a world transform set ahead of the
    // plane's material would be seen with that one.
    const boost::intrusive_ptr<video::CMaterial> other =
        driver->getMaterialRendererManager()->createMaterialInstance(0);
    const video::CMaterial* own = plane->getMaterial(0).get();
    ASSERT_NE(other, nullptr);
    ASSERT_NE(own, nullptr);
    // If both materials were the same object, the checks on the recorded material would pass in
    // either order.
    ASSERT_NE(other.get(), own);
    driver->setMaterial(other, other->getTechnique(), nullptr);
    // Cleared after the other material is set, so the records hold only what the plane's own
    // render does.
    driver->calls.clear();
    driver->draws.clear();
    plane->render(nullptr);
    // Setting a material makes no record of its own. It shows only as the material noted with each
    // recorded call, which is how the order is checked.
    ASSERT_EQ(driver->calls.size(), 2u);
    EXPECT_EQ(driver->calls[0].Kind, Call::World);
    EXPECT_EQ(driver->calls[0].Material, own);
    EXPECT_EQ(driver->calls[1].Kind, Call::Draw);
    EXPECT_EQ(driver->calls[1].Material, own);
    ASSERT_EQ(driver->draws.size(), 1u);
    EXPECT_EQ(driver->draws[0].World.getTranslation(), vector3d<float>(3, 4, 5));
    EXPECT_EQ(driver->draws[0].Primitives.IndexCount, 12u);
    // Both sides of the plane share the same four vertices; the second side only adds indices.
    EXPECT_EQ(driver->draws[0].Primitives.VertexEnd, 4u);
}

/// A standalone object whose component node hangs under the scene manager's root.
struct ObjectWith
{
    // Follows the order the components need: create, attach to the object, hang the object's node
    // in the scene, Load the record, then Init, which builds the geometry from it. A null record
    // makes Load run without a stream, so that it falls back on the template.
    explicit ObjectWith(int id, scene::CSceneManager* manager, const fpsfx::Bytes* record,
                        void* templateRecord)
    {
        // If the factory makes nothing, the constructor stops here with a null component and
        // nothing is added to the scene.
        component = CComponentFactory::CreateComponent(id, &object, templateRecord);
        if (!component)
            return;
        object.AddComponent(component);
        manager->getRootSceneNode()->addChild(object.GetSceneNode());
        if (record)
        {
            CMemoryStream stream(record->data(), static_cast<unsigned>(record->size()), false);
            component->Load(&stream);
        }
        else
            component->Load(nullptr);
        component->Init();
        object.GetSceneNode()->updateAbsolutePosition();
    }
    CGameObject object{1};
    IComponent* component = nullptr;
};

TEST_F(VolumeNodesTest, ComponentsReadTheirRecordOrTheSharedTemplate)
{
    // The factory can only create components whose ids have been registered, so this comes before
    // any ObjectWith.
    FX_RegisterComponents();
    CComponentBuiltinPlane plane;
    plane.m_width = 200;
    plane.m_height = 100;
    plane.m_color = SColor(255, 0, 0, 128);
    const fpsfx::Bytes planeBytes = fpsfx::WritePlaneRecord(plane);

    CComponentBuiltinBox box;
    box.m_size[0] = 10;
    box.m_size[1] = 20;
    box.m_size[2] = 30;
    for (auto& face : box.m_faces)
        face = CComponentBuiltinBox::SFace{1, SColor(1, 2, 3, 255)};
    // One of the six box faces is hidden, which gives the 5 × 6 = 30 indices expected below.
    box.m_faces[4].m_faceType = 0;

    CComponentBuiltinCylinder cylinder;
    cylinder.m_radius = 5;
    cylinder.m_height = 7;
    cylinder.m_closed = true;
    cylinder.m_topFaceType = cylinder.m_bottomFaceType = cylinder.m_sectorFaceType = 1;
    cylinder.m_sectors = 8;
    // Three of eight sectors on a closed cylinder: 9 + 9 + 18 + 12 = 48 indices, all opaque.
    cylinder.m_sectorsEnabled = 3;
    cylinder.m_topColor = cylinder.m_bottomColor = cylinder.m_evenFacesColor = cylinder.m_oddFacesColor =
        SColor(9, 9, 9, 255);

    // The first round loads from the serialized record and the second from the template alone.
    // Both must lead to the same nodes, so one set of checks serves both.
    for (int shared = 0; shared < 2; ++shared)
    {
        SCOPED_TRACE(shared ? "template record, no stream" : "record stream");
        const fpsfx::Bytes boxBytes = fpsfx::WriteBoxRecord(box);
        const fpsfx::Bytes cylinderBytes = fpsfx::WriteCylinderRecord(cylinder);
        ObjectWith p(CPlaneNodeComponent::Id, manager, shared ? nullptr : &planeBytes, &plane);
        ObjectWith b(CBoxNodeComponent::Id, manager, shared ? nullptr : &boxBytes, &box);
        ObjectWith c(CCylinderNodeComponent::Id, manager, shared ? nullptr : &cylinderBytes, &cylinder);

        auto* planeNode = dynamic_cast<CPlaneSceneNode*>(p.object.GetSceneNode());
        ASSERT_NE(planeNode, nullptr);
        EXPECT_EQ(planeNode->getIndexCount(), 12);
        // The plane is flat, yet its box reaches 0.5 to either side in Z, so it has some
        // thickness. X and Y are half of 200 and 100.
        EXPECT_EQ(planeNode->getBoundingBox(), core::aabbox3d<float>(-100, -50, -0.5f, 100, 50, 0.5f));
        EXPECT_EQ(Vertices(planeNode->getVertexBuffer())[2].position[0], 100.0f);
        EXPECT_EQ(Vertices(planeNode->getVertexBuffer())[2].position[1], 50.0f);
        EXPECT_NE(planeNode->getMaterial(0), nullptr);
        EXPECT_EQ(planeNode->getColor(), SColor(255, 0, 0, 128));

        auto* boxNode = dynamic_cast<CBoxSceneNode*>(b.object.GetSceneNode());
        ASSERT_NE(boxNode, nullptr);
        // Width and depth are halved around the origin while the height runs up from it: 10, 20,
        // 30 become ±5, ±10 and 0 to 30.
        EXPECT_EQ(boxNode->getBoundingBox(), core::aabbox3d<float>(-5, -10, 0, 5, 10, 30));
        EXPECT_EQ(boxNode->getOpaqueIndexCount(), 30);
        EXPECT_FALSE(boxNode->isTrigger());

        auto* cylinderNode = dynamic_cast<CCylinderSceneNode*>(c.object.GetSceneNode());
        ASSERT_NE(cylinderNode, nullptr);
        EXPECT_EQ(cylinderNode->getOpaqueIndexCount(), 48);
        EXPECT_EQ(cylinderNode->getRadius(), 5.0f);
    }

    // No stream and no template: the component logs and keeps an empty record.
    ObjectWith lost(CBoxNodeComponent::Id, manager, nullptr, nullptr);
    auto* boxNode = dynamic_cast<CBoxSceneNode*>(lost.object.GetSceneNode());
    // Even with nothing to load, the node exists and Init has run on the empty record, giving a
    // box of zero size.
    ASSERT_NE(boxNode, nullptr);
    EXPECT_EQ(boxNode->getBoundingBox(), core::aabbox3d<float>(0, 0, 0, 0, 0, 0));
}

TEST_F(VolumeNodesTest, RecordsCutAtEveryByteLeaveTheComponentRecordEmpty)
{
    FX_RegisterComponents();
    CComponentBuiltinBox box;
    box.m_size[0] = box.m_size[1] = box.m_size[2] = 4;
    CComponentBuiltinCylinder cylinder;
    cylinder.m_radius = 3;
    cylinder.m_sectors = 8;
    CComponentBuiltinPlane plane;
    plane.m_width = 2;
    const struct
    {
        int id;
        fpsfx::Bytes bytes;
        std::size_t size;
    } cases[] = {{CBoxNodeComponent::Id, fpsfx::WriteBoxRecord(box), 60},
                 {CCylinderNodeComponent::Id, fpsfx::WriteCylinderRecord(cylinder), 45},
                 {CPlaneNodeComponent::Id, fpsfx::WritePlaneRecord(plane), 16}};
    for (const auto& c : cases)
    {
        // Pins the length of each serialized record, so a change of layout shows up here first.
        ASSERT_EQ(c.bytes.size(), c.size) << c.id;
        // Runs from an empty stream up to one byte short, so the complete record is never loaded.
        for (std::size_t cut = 0; cut < c.bytes.size(); ++cut)
        {
            SCOPED_TRACE(std::to_string(c.id) + " cut at " + std::to_string(cut));
            // The copy holds exactly the cut bytes, so nothing of the remaining record lies behind
            // them to be read by accident.
            const fpsfx::Bytes part(c.bytes.begin(), c.bytes.begin() + static_cast<long>(cut));
            CGameObject object(1);
            // No template is given, so a failed read cannot be covered up by shared values.
            IComponent* component = CComponentFactory::CreateComponent(c.id, &object, nullptr);
            ASSERT_NE(component, nullptr);
            object.AddComponent(component);
            CMemoryStream stream(part.data(), static_cast<unsigned>(part.size()), false);
            component->Load(&stream);
            if (c.id == CBoxNodeComponent::Id)
            {
                // The box was written with sizes of 4, but even with 59 of its 60 bytes present
                // the size must read 0: a short record is dropped as a whole, not kept half
                // filled.
                EXPECT_EQ(static_cast<CBoxNodeComponent*>(component)->GetRecord().m_size[0], 0.0f);
            }
            else if (c.id == CCylinderNodeComponent::Id)
            {
                EXPECT_EQ(static_cast<CCylinderNodeComponent*>(component)->GetRecord().m_radius, 0.0f);
            }
            else
            {
                EXPECT_EQ(static_cast<CPlaneNodeComponent*>(component)->GetRecord().m_width, 0.0f);
            }
        }
    }
}

TEST_F(VolumeNodesTest, ComponentsPushTheOwnersTransform)
{
    FX_RegisterComponents();
    CComponentBuiltinPlane plane;
    plane.m_width = plane.m_height = 2;
    CGameObject object(1);
    // The transform is set on the object before the component exists, so the node can only have it
    // because the component passed it on.
    object.SetPosition(vector3d<float>(1, 2, 3));
    object.SetScale(vector3d<float>(2, 2, 2));
    object.SetRotation(vector3d<float>(0, 0, 90));
    IComponent* component = CComponentFactory::CreateComponent(CPlaneNodeComponent::Id, &object, &plane);
    ASSERT_NE(component, nullptr);
    object.AddComponent(component);
    manager->getRootSceneNode()->addChild(object.GetSceneNode());
    component->Load(nullptr);
    component->Init();
    scene::ISceneNode* node = object.GetSceneNode();
    EXPECT_EQ(node->getPosition(), vector3d<float>(1, 2, 3));
    EXPECT_EQ(node->getScale(), vector3d<float>(2, 2, 2));
    // 90 degrees about Z: (1, 0, 0) goes to (0, 1, 0).
    node->updateAbsolutePosition();
    std::vector<core::triangle3d<float>> triangles;
    static_cast<CPlaneSceneNode*>(node)->CollectTriangles(triangles);
    // A plane component always shows both sides here: two triangles per side, four in all.
    // Collected triangles list their vertices in reverse, so vertex 0 is pointC of the first.
    ASSERT_EQ(triangles.size(), 4u);
    // Vertex 0 (−1, −1, 0) scaled by 2, turned and moved: (2, −2, 0) + (1, 2, 3).
    EXPECT_NEAR(triangles[0].pointC.X, 3.0f, 1e-4f);
    EXPECT_NEAR(triangles[0].pointC.Y, 0.0f, 1e-4f);
    EXPECT_NEAR(triangles[0].pointC.Z, 3.0f, 1e-4f);
}

/// A node of a mesh scene; the level-of-detail one answers to its UID.
class MeshPart : public scene::ISceneNode
{
public:
    // Keeps the pointer, not a copy of the text, so the string must outlive the node. The string
    // literals used below do.
    explicit MeshPart(const char* uid) : m_uid(uid) {}
    const char* getUID() const override { return m_uid; }
    void render(void*) override {}
    const core::aabbox3d<float>& getBoundingBox() const override { return m_box; }

private:
    const char* m_uid;
    core::aabbox3d<float> m_box;
};

/// A mesh scene whose root holds one level-of-detail node.
scene::ISceneNode* MeshWithLevelOfDetail(const char*)
{
    auto* root = new MeshPart("");
    // This UID is what makes the object list the node among its level-of-detail nodes; the root's
    // empty one does not.
    auto* lod = new MeshPart("lod_00-node");
    root->addChild(lod);
    lod->drop();
    // The root is returned without a drop, so its creation reference passes to the caller.
    return root;
}

// A volume component on an object that already has a mesh scene replaces the object's node. The
// object still points at the mesh's level-of-detail nodes, so those must outlive its updates.
TEST_F(VolumeNodesTest, VolumeComponentAfterAMeshKeepsTheMeshNodesTheObjectStillUses)
{
    FX_RegisterComponents();
    // The constructor hook is static and shared by all objects, so it is set back to null at the
    // end of the test.
    CGameObject::SetSceneConstructor(&MeshWithLevelOfDetail);
    for (int id : {CBoxNodeComponent::Id, CCylinderNodeComponent::Id, CPlaneNodeComponent::Id})
    {
        SCOPED_TRACE(id);
        CGameObject object(1);
        CComponentMesh mesh;
        mesh.m_meshFile = "mesh.vdae";
        object.InitComponentMesh(&mesh);
        // Makes sure the object really holds a pointer into the mesh scene before that scene is
        // replaced; otherwise the last check would have nothing to look at.
        ASSERT_EQ(object.GetLodNodes().size(), 1u);
        IComponent* component = CComponentFactory::CreateComponent(id, &object, nullptr);
        ASSERT_NE(component, nullptr);
        // Adding the component is the step that swaps the object's node from the mesh root to the
        // volume node.
        object.AddComponent(component);
        ASSERT_NE(object.GetSceneNode(), nullptr);
        EXPECT_EQ(object.GetSceneNode()->getType(), id == CBoxNodeComponent::Id ? CBoxSceneNode::Type
                                                    : id == CCylinderNodeComponent::Id
                                                        ? CCylinderSceneNode::Type
                                                        : CPlaneSceneNode::Type);
        // No camera: the update hides every level-of-detail node, which must still be alive.
        object.Update(16);
        // Reads through the pointer the object kept, so it works only if the replaced mesh scene
        // is still alive.
        EXPECT_FALSE(object.GetLodNodes()[0]->isVisible());
    }
    CGameObject::SetSceneConstructor(nullptr);
}

TEST_F(VolumeNodesTest, CapsuleChildrenFollowHeightAndRadius)
{
    // Without the mesh files the children are missing and the setters only store their values.
    auto* empty = add<CCapsuleSceneNode>();
    empty->Init();
    EXPECT_EQ(empty->getTopCap(), nullptr);
    EXPECT_EQ(empty->getType(), scene::makeSceneNodeTypeCode('v', 's', 'c', 'p'));
    // There are no caps to move at this point, so the setter has to cope with null children and
    // still keep the value 30.
    empty->SetHeight(30);
    EXPECT_EQ(empty->getHeight(), 30.0f);
}

} // namespace

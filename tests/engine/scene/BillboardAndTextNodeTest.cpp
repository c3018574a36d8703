// The billboard's size, colours, quad and attributes, and the text node's own state, on a
// recording null driver.

#include "SceneManagerTestSupport.h"

#include "engine/io/CAttributes.h"
#include "engine/scene/CBillboardSceneNode.h"
#include "engine/scene/CCameraSceneNode.h"
#include "engine/scene/CEmptySceneNode.h"
#include "engine/scene/CSkyBoxSceneNode.h"
#include "engine/scene/CTextSceneNode.h"
#include "tests/support/scene/TestFont.h"

#include <gtest/gtest.h>

namespace
{

using namespace scenetest;
using namespace vitrel;
using namespace vitrel::scene;
using video::SColor;

// Every test starts from the same scene: an active camera at z = -10 looking at the origin, and a
// white 6 by 6 billboard centred at (1, 2, 3).
class BillboardAndTextNodeTest : public ::testing::Test, public SceneManagerFixture
{
protected:
    BillboardAndTextNodeTest()
    {
        // With transforms kept out of the log, a single billboard render can be compared with
        // exactly one draw entry.
        driver->m_logTransforms = false;
        camera = new CCameraSceneNode(-1, vector3df(0, 0, -10), vector3df(0, 0, 0));
        manager->getRootSceneNode()->addChild(camera);
        // The scene graph holds the remaining reference after this drop, so the raw member
        // pointers stay valid only while their nodes are attached to the root.
        camera->drop();
        manager->setActiveCamera(camera);
        bill = new CBillboardSceneNode(driver.get(), -1, vector3df(1, 2, 3), core::dimension2d<float>(6, 6),
                                       SColor(255, 255, 255, 255), SColor(255, 255, 255, 255));
        manager->getRootSceneNode()->addChild(bill);
        bill->drop();
        // Some tests call render directly without running a frame first, so the absolute positions
        // have to be brought up to date here.
        manager->getRootSceneNode()->updateAbsolutePosition(true);
    }

    static vector3df position(const CBillboardSceneNode* node, int i)
    {
        const float* p = node->getVertices()[i].Position;
        return vector3df(p[0], p[1], p[2]);
    }

    CCameraSceneNode* camera;
    CBillboardSceneNode* bill;
};

TEST_F(BillboardAndTextNodeTest, BillboardSizeBoxAndColours)
{
    // The box is smaller than the quad: a size of 6 gives edges at 2, while the corners of the
    // rendered quad lie 3 from the centre along each axis.
    EXPECT_EQ(bill->getBoundingBox().MinEdge, vector3df(-2, -2, -2));
    EXPECT_EQ(bill->getBoundingBox().MaxEdge, vector3df(2, 2, 2));
    bill->setSize(core::dimension2d<float>(0, 0));
    EXPECT_EQ(bill->getSize(), core::dimension2d<float>(1, 1));
    EXPECT_TRUE(bill->getBoundingBox().isEmpty()) << "the box comes from the size given";

    const SColor red(255, 0, 0, 255), blue(0, 0, 255, 255);
    bill->setColor(red, blue);
    SColor top, bottom;
    bill->getColor(top, bottom);
    EXPECT_EQ(top, red);
    EXPECT_EQ(bottom, blue);
    // Vertices 1 and 3 form the top edge and 0 and 2 the bottom one, matching the corner positions
    // checked in the quad test.
    for (int i : {1, 3})
        EXPECT_EQ(bill->getVertices()[i].Color, red);
    for (int i : {0, 2})
        EXPECT_EQ(bill->getVertices()[i].Color, blue);
    EXPECT_EQ(bill->getMaterialCount(), 1u);
    EXPECT_EQ(bill->getType(), ESNT_BILLBOARD);

    // Attributes colour all four corners and turn a width of 0 into 1.
    io::CAttributes attributes;
    bill->serializeAttributes(&attributes);
    EXPECT_EQ(attributes.getColor("Shade_Top"), red);
    attributes.setAttribute("Width", 0.0f);
    // The bottom shade is left as serialised, which is why corner 2 of the other node must come
    // out blue.
    attributes.setAttribute("Shade_Top", SColor(0, 255, 0, 255));
    // This node starts with a different size and zero colours, so the expected values can only
    // have come from the attributes. It never joins the scene, so the test has to drop it itself.
    auto* other = new CBillboardSceneNode(driver.get(), -1, vector3df(0, 0, 0),
                                          core::dimension2d<float>(2, 2), SColor(0u), SColor(0u));
    other->deserializeAttributes(&attributes);
    EXPECT_EQ(other->getSize(), core::dimension2d<float>(1, 1));
    EXPECT_EQ(other->getVertices()[3].Color, SColor(0, 255, 0, 255));
    EXPECT_EQ(other->getVertices()[2].Color, blue);
    other->drop();

    // A clone keeps size and material but is white.
    const auto material = makeMaterial(first);
    bill->setMaterial(material);
    ISceneNode* copy = bill->clone();
    auto* billCopy = dynamic_cast<CBillboardSceneNode*>(copy);
    ASSERT_NE(billCopy, nullptr);
    EXPECT_EQ(billCopy->getSize(), bill->getSize());
    // Index 5 is past the single material the node reports, yet it still answers with that
    // material.
    EXPECT_EQ(billCopy->getMaterial(5), material);
    billCopy->getColor(top, bottom);
    EXPECT_EQ(top, SColor(255, 255, 255, 255));
    copy->drop();
}

TEST_F(BillboardAndTextNodeTest, BillboardQuadFacesTheCameraAndNullDataOnlyUpdates)
{
    // Camera on −Z looking along +Z with up +Y: H = view × up = (0, 0, 1) × (0, 1, 0) = (−1, 0, 0),
    // V = view × H = (0, −1, 0): vertex 0 (+H +V) is left and below the centre.
    log.clear();
    bill->render(nullptr);
    EXPECT_TRUE(log.empty()) << "null data draws nothing";
    // Half the size of 6 is 3, so vertex 0 is (1, 2, 3) + 3H + 3V = (-2, -1, 3) and vertex 3, on
    // the opposite side, is (4, 5, 3).
    EXPECT_EQ(position(bill, 0), vector3df(1 - 3, 2 - 3, 3));
    EXPECT_EQ(position(bill, 3), vector3df(1 + 3, 2 + 3, 3));
    EXPECT_EQ(bill->getVertices()[1].Normal[2], -1.0f);

    // The pointer is just a non-null marker that turns the update into an update plus a draw of
    // the four corners.
    bill->render(reinterpret_cast<void*>(1));
    EXPECT_EQ(log, (Log{"draw 4"}));

    // Looking along the up vector: H comes from (U.y, U.x, U.z) and the quad is still spanned.
    camera->setTarget(vector3df(0, 10, -10));
    // View and up are now both (0, 1, 0), so their cross product is zero. Without the replacement
    // axis (1, 0, 0) the corners would collapse onto the centre and vertices 0 and 3 would
    // coincide.
    camera->setUpVector(vector3df(0, 1, 0));
    bill->render(nullptr);
    EXPECT_NE(position(bill, 0), position(bill, 3));
}

TEST_F(BillboardAndTextNodeTest, TextNodeState)
{
    auto* font = new testsupport::TestFont(nullptr);
    auto* text = new CTextSceneNode(4, font, manager->getSceneCollisionManager(), vector3df(0, 0, 0),
                                    L"hello", SColor(0u));
    // One reference belongs to the test and one to the text node.
    EXPECT_EQ(font->getReferenceCount(), 2);
    // The argument points into the node's own text, so the new string must be copied before the
    // old storage is released or overwritten.
    text->setText(text->getText() + 2);
    EXPECT_STREQ(text->getText(), L"llo") << "a substring of its own text";
    EXPECT_EQ(text->getAutomaticCulling(), EAC_OFF);
    EXPECT_EQ(text->getBoundingBox().MaxEdge, vector3df(1, 1, 1));
    EXPECT_EQ(text->clone(), nullptr);
    manager->getRootSceneNode()->addChild(text);
    text->drop();
    manager->setActiveCamera(nullptr);
    manager->drawAll();
    ASSERT_EQ(font->Calls.size(), 1u) << "drawn without a camera, off screen";
    EXPECT_EQ(font->Calls[0].Position.UpperLeftCorner, core::position2d<int>(-1000, -1000));
    // The test has already dropped its reference, so removal destroys the node, and its hold on
    // the font goes with it.
    text->remove();
    EXPECT_EQ(font->getReferenceCount(), 1);
    font->drop();
}

TEST_F(BillboardAndTextNodeTest, SkyBoxWithoutTexturesDrawsNothing)
{
    const boost::intrusive_ptr<video::ITexture> none;
    auto* sky = new CSkyBoxSceneNode(driver.get(), none, none, none, none, none, none, 9);
    manager->getRootSceneNode()->addChild(sky);
    sky->drop();
    EXPECT_EQ(sky->getAutomaticCulling(), EAC_OFF);
    EXPECT_TRUE(sky->getBoundingBox().isEmpty());
    EXPECT_EQ(sky->getMaterialCount(), 6u);
    // Valid indices run from 0 to 5, so 6 is the first one that answers null.
    EXPECT_EQ(sky->getMaterial(6), nullptr);
    bill->setVisible(false);
    log.clear();
    manager->drawAll();
    // Counting one exact entry keeps the check independent of whatever else the frame logs.
    EXPECT_EQ(std::count(log.begin(), log.end(), std::string("draw 24")), 0);
    // With no parent given, the copy belongs to the test alone, hence the drop below.
    ISceneNode* copy = sky->clone(nullptr, nullptr);
    EXPECT_EQ(copy->getID(), 9);
    EXPECT_EQ(copy->getParent(), nullptr);
    EXPECT_EQ(copy->getMaterial(2), sky->getMaterial(2)) << "materials are shared";
    copy->drop();
    // The plain clone slot is the base's: no node, so a cloned parent leaves its sky box behind.
    EXPECT_EQ(static_cast<ISceneNode*>(sky)->clone(), nullptr);
    auto* group = new CEmptySceneNode(3);
    manager->getRootSceneNode()->addChild(group);
    group->drop();
    // Removing the sky box releases the root's reference, which is the last one. This extra
    // reference keeps the node alive until the group has taken its own.
    sky->grab();
    sky->remove();
    group->addChild(sky);
    sky->drop();
    ISceneNode* groupCopy = group->clone();
    // The group does have the sky box as a child, but that child's clone is null, so the copy ends
    // up with no children.
    EXPECT_EQ(groupCopy->getChildCount(), 0u);
    groupCopy->drop();
}

} // namespace

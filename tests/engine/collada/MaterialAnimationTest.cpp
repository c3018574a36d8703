#include "AnimationPlaybackFixture.h"

#include "engine/collada/CApplicatorInfo.h"
#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CRootSceneNode.h"
#include "engine/collada/CSceneNodeAnimator.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/EShaderParameterTypes.h"
#include "tools/vdae/VdaeEffects.h"

#include <gtest/gtest.h>

namespace vitrel
{
namespace
{

using testsupport::VdaeAnimation;
using testsupport::VdaeAnimationLibrary;

class MaterialAnimation : public test::AnimationPlaybackFixture
{
};

/// Material-parameter channels bind to the root's material with an applicator record naming the
/// channel's parameter and the renderer's id for it (0xFFFF for a parameter it lacks).
TEST_F(MaterialAnimation, MaterialColourChannelsBindToTheRootsMaterial)
{
    testsupport::VdaeWriter w;
    testsupport::VdaeNode n;
    n.id = "N";
    testsupport::writeScene(w, {n});
    testsupport::VdaeEffect fx;
    fx.id = "fx";
    fx.nullTechniques = {{"t", std::vector<testsupport::VdaePass>(1)}};
    testsupport::VdaeNewParam diffuse;
    diffuse.name = "DiffuseColor";
    diffuse.meaning = video::ESPT_DIFFUSE_COLOR;
    diffuse.value = testsupport::VdaeValue::floats(7, {1, 1, 1, 1});
    fx.nullParams = {diffuse};
    testsupport::writeEffects(w, {fx});
    testsupport::VdaeMaterial material;
    material.id = "mat";
    material.effectUrl = "#fx";
    testsupport::writeMaterials(w, {material});
    VdaeAnimation colour;
    colour.target = "mat";
    colour.type = 86;
    colour.parameter = "DiffuseColor";
    colour.outputType = 1;
    colour.components = 4;
    colour.msKeys({0, 1000}).values(std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 255});
    VdaeAnimation missing = colour;
    missing.parameter = "NoSuchParameter";
    VdaeAnimationLibrary library;
    library.animations = {colour, missing};
    writeBytes("material.vdae", testsupport::buildWithStream(w, testsupport::writeAnimations(w, library)));

    collada::CRootSceneNode* root = collada::CColladaDatabase::constructScene(
        m_device->getVideoDriver(), "material.vdae", &collada::CColladaDatabase::DefaultFactory);
    ASSERT_NE(root, nullptr);
    struct Drop
    {
        collada::CRootSceneNode* root;
        ~Drop() { root->drop(); }
    } drop{root};
    ASSERT_EQ(root->getAnimators().size(), 1u);
    auto* animator = dynamic_cast<collada::CSceneNodeAnimator*>(root->getAnimators().front());
    ASSERT_NE(animator, nullptr);
    boost::intrusive_ptr<video::CMaterial> built = root->getMaterial("mat", m_device->getVideoDriver());
    ASSERT_TRUE(built);
    animator->forceBind();
    ASSERT_EQ(animator->getTargetCount(), 2);
    EXPECT_EQ(animator->getBinding(0).Target, built.get());
    ASSERT_NE(animator->getBinding(0).Applicator, nullptr);

    // The applicator names the channel's parameter and carries the renderer's id for it.
    auto* info = dynamic_cast<const collada::animation_track::CMaterialApplicatorInfo*>(
        animator->getBinding(0).Applicator);
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->getParameterName(), "DiffuseColor");
    EXPECT_EQ(info->getParameterID(), built->getMaterialRenderer()->getParameterID("DiffuseColor", 0));
    auto* none = dynamic_cast<const collada::animation_track::CMaterialApplicatorInfo*>(
        animator->getBinding(1).Applicator);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->getParameterID(), 0xFFFF);
    // Playing writes through the setter, which ignores what the renderer does not have.
    animator->animateNode(nullptr, 0);
    animator->animateNode(nullptr, 1000);
    {
        // Adding by id builds and appends the record's material again; an id that names no
        // material adds nothing; removing leaves the list as it is.
        const unsigned int count = root->getMaterialCount();
        const boost::intrusive_ptr<video::CMaterial> again =
            root->addMaterial("mat", m_device->getVideoDriver());
        ASSERT_TRUE(again);
        EXPECT_EQ(root->getMaterialCount(), count + 1);
        EXPECT_EQ(root->getMaterial(count), again);
        EXPECT_EQ(root->addMaterial("absent", m_device->getVideoDriver()), nullptr);
        EXPECT_EQ(root->addMaterial(static_cast<const char*>(nullptr), m_device->getVideoDriver()), nullptr);
        root->removeMaterial(again);
        EXPECT_EQ(root->getMaterialCount(), count + 1);
        EXPECT_EQ(root->getMaterial("mat", nullptr), built) << "the first entry of the id still answers";
    }
}

} // namespace
} // namespace vitrel

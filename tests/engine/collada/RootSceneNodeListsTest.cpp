/*
 * Exercises two lists that a root scene node keeps: the particle systems below it, found by name
 * and attached at post-load, and the image-list animations with the material parameters they
 * drive. RecordingParticleSystem stands in for a real system and writes each attach call to a log
 * that the test owns. The scenes come from fx.vdae, written anew before each test. Reference
 * counts and the number of cached files show who keeps what alive, so the order of the drop calls
 * matters.
 */
#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CRootSceneNode.h"
#include "engine/collada/IParticleSystemSceneNode.h"
#include "engine/scene/ECullingTypes.h"
#include "engine/collada/SAnimation.h"
#include "engine/video/CMaterial.h"
#include "tests/engine/collada/ResCacheFixture.h"
#include "tools/video/MaterialRendererBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace vitrel;
using collada::CColladaDatabase;
using collada::CRootSceneNode;

/// A particle system node that records what drives it.
class RecordingParticleSystem : public collada::IParticleSystemSceneNode
{
public:
    // The log is borrowed and must outlive the node, because attach writes through it. The root
    // may be null, as it is for a system that stands alone.
    RecordingParticleSystem(const CColladaDatabase& database, CRootSceneNode* root, std::string uid,
                            std::vector<std::string>* log)
        : IParticleSystemSceneNode(database, nullptr, root), m_uid(std::move(uid)), m_log(log)
    {
    }
    const char* getUID() const override { return m_uid.c_str(); }
    void render(void*) override {}
    const core::aabbox3d<float>& getBoundingBox() const override { return m_box; }
    void initParticleSystem(video::IVideoDriver*, bool) override {}
    std::int32_t getParticleCount() const override { return 0; }
    void* getParticleSystemParameter(const char*) override { return nullptr; }
    void setParticleMesh(boost::intrusive_ptr<scene::CMeshBuffer>) override {}
    void init() override {}
    void attach(scene::ISceneNode* root) override
    {
        // Both outcomes are logged, so an attach to some other node shows up as a wrong entry
        // instead of going unnoticed.
        m_log->push_back(m_uid + (root == getRoot() ? " attached to its root" : " attached elsewhere"));
    }

private:
    std::string m_uid;
    std::vector<std::string>* m_log;
    core::aabbox3d<float> m_box;
};

class RootSceneNodeListsTest : public test::ResCacheFixture
{
protected:
    void SetUp() override
    {
        ResCacheFixture::SetUp();
        writeBytes("fx.vdae", sceneFile("emitter"));
    }
};

TEST_F(RootSceneNodeListsTest, SystemsRegisterWithTheRootAndAttachAtPostLoad)
{
    CColladaDatabase db("fx.vdae", &CColladaDatabase::DefaultFactory);
    CRootSceneNode* root = db.constructScene(m_device->getVideoDriver());
    ASSERT_NE(root, nullptr);
    std::vector<std::string> log;
    auto* smoke = new RecordingParticleSystem(db, root, "Smoke", &log);
    auto* sparks = new RecordingParticleSystem(db, root, "sparks", &log);
    root->addChild(smoke);
    root->addChild(sparks);
    // The root took its own reference in addChild. Giving up the creator's reference leaves the
    // root as owner, and the raw pointers stay valid until root->drop().
    smoke->drop();
    sparks->drop();

    // Neither value is set in this test, so these are the defaults a new system starts with.
    EXPECT_EQ(smoke->getAutomaticCulling(), scene::EAC_FRUSTUM_BOX);
    EXPECT_EQ(smoke->getID(), -1);
    EXPECT_EQ(root->getParticleSystem("smoke"), smoke); // letter case ignored
    EXPECT_EQ(root->getParticleSystem("SPARKS"), sparks);
    // The whole name has to match; having "Smoke" as a prefix is not enough. A null name is
    // answered with null.
    EXPECT_EQ(root->getParticleSystem("smoke2"), nullptr);
    EXPECT_EQ(root->getParticleSystem(nullptr), nullptr);

    root->onPostLoad();
    // The exact comparison checks three things: systems are attached in the order they were added,
    // each of them once, and none before onPostLoad, since an earlier call would have left an
    // extra entry.
    EXPECT_EQ(log, (std::vector<std::string>{"Smoke attached to its root", "sparks attached to its root"}));
    root->drop();
}

TEST_F(RootSceneNodeListsTest, ASystemHasItsMaterialsIsNotClonedAndKeepsTheFileLoaded)
{
    std::vector<std::string> log;
    RecordingParticleSystem* system = nullptr;
    {
        CColladaDatabase db("fx.vdae", nullptr);
        ASSERT_NE(db.getResFile(), nullptr);
        // The system outlives the database object it was built from, which goes at the end of this
        // block.
        system = new RecordingParticleSystem(db, nullptr, "alone", &log);
    }
    EXPECT_EQ(m_manager->getResFileCount(), 1u); // its database copy holds the file
    EXPECT_EQ(system->getMaterialCount(), 0u);
    // With no materials, index 0 is already out of range and yields null.
    EXPECT_EQ(system->getMaterial(0), nullptr);
    EXPECT_EQ(system->clone(), nullptr);
    system->drop();
    EXPECT_EQ(m_manager->getResFileCount(), 0u); // auto-unloaded with the last handle
}

TEST_F(RootSceneNodeListsTest, AnImageListAnimationSetsTheTextureOfEveryMaterialItRecorded)
{
    using namespace video;
    // Parameter 0 is a single texture and parameter 1 an array of two, which lets the test tell
    // apart both the parameter index and the array element that get written.
    boost::intrusive_ptr<CMaterialRenderer> renderer =
        test::CMaterialRendererBuilder()
            .parameter("Base", ESPT_TEXTURE, ESPVT_SAMPLER2D)
            .parameter("Detail", ESPT_TEXTURE, ESPVT_SAMPLER2D, 2)
            .technique("t")
            .build();
    ASSERT_TRUE(renderer);
    boost::intrusive_ptr<CMaterial> first = CMaterial::allocate(renderer, "first", 0);
    boost::intrusive_ptr<CMaterial> second = CMaterial::allocate(renderer, "second", 0);
    boost::intrusive_ptr<ITexture> frame = test::makeFixtureTexture();
    boost::intrusive_ptr<ITexture> other = test::makeFixtureTexture();
    // Both animations are zeroed and so equal in content; only their addresses tell them apart.
    collada::SAnimation flicker{}, unrelated{};

    CColladaDatabase db("fx.vdae", &CColladaDatabase::DefaultFactory);
    CRootSceneNode* root = db.constructScene(m_device->getVideoDriver());
    ASSERT_NE(root, nullptr);
    // Records: flicker drives parameter 0 of first and parameter 1 of second, while unrelated
    // drives parameter 1 of first. One animation can thus reach several materials, and one
    // material can belong to several animations.
    root->addIFLAnimation(&flicker, first, 0);
    root->addIFLAnimation(&flicker, second, 1);
    root->addIFLAnimation(&unrelated, first, 1);
    // Going from frame to other and back makes the materials replace a texture they hold. A
    // reference not given back on the way would show in the count of frame below.
    root->setIFLAnimationValue(&flicker, frame);
    root->setIFLAnimationValue(&flicker, other);
    root->setIFLAnimationValue(&flicker, frame);

    boost::intrusive_ptr<ITexture> value;
    ASSERT_TRUE(first->getParameter(0, 0, value));
    EXPECT_EQ(value, frame);
    ASSERT_TRUE(second->getParameter(1, 0, value));
    EXPECT_EQ(value, frame);
    ASSERT_TRUE(second->getParameter(1, 1, value)); // only element 0 is set
    EXPECT_EQ(value, nullptr);
    // This read also leaves value null, so it holds no texture when the references to frame are
    // counted.
    ASSERT_TRUE(first->getParameter(1, 0, value)); // the other animation's parameter is untouched
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(frame->getReferenceCount(), 3); // this test and the two materials

    // An animation nothing recorded sets nothing; the root's references go with it.
    root->setIFLAnimationValue(nullptr, other);
    EXPECT_EQ(first->getReferenceCount(), 3); // this test and two records
    root->drop();
    // Dropping the root destroys it and its records, which gives back both of their references.
    EXPECT_EQ(first->getReferenceCount(), 1);
}

} // namespace

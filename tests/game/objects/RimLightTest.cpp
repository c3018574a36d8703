/*
 * Checks the functions that set or scale the rim-light intensity and assign the rim texture over a
 * scene subtree. The fixture supplies a null device and two material renderers, one with the rim
 * parameters and one without. Each test hangs materials on stub nodes whose type codes decide
 * whether they are affected, calls a function on a node and reads the parameters back through the
 * material references it kept. Nodes are raw pointers owned by their tree, which is freed by
 * dropping its root.
 */
#include "game/objects/RimLight.h"

#include "engine/core/IDevice.h"
#include "engine/core/SDeviceHooks.h"
#include "engine/io/IFileSystem.h"
#include "engine/scene/IMeshSceneNode.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialVertexAttributeMap.h"
#include "engine/video/CMeshBuffer.h"
#include "engine/video/CNullDriver.h"
#include "engine/video/CTextureManager.h"
#include "tests/engine/video/ImageFileUtil.h"
#include "tools/video/MaterialRendererBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace vitrel;
using video::CMaterial;
using MaterialPtr = boost::intrusive_ptr<CMaterial>;

/// A mesh that is only its list of materials, one per buffer.
class MaterialMesh : public scene::IMesh
{
public:
    explicit MaterialMesh(std::vector<MaterialPtr> materials) : m_materials(std::move(materials)) {}
    boost::intrusive_ptr<scene::IMesh> clone() const override
    {
        // The copy shares the materials, so a parameter changed through one mesh shows in the
        // other. Passing false makes the pointer adopt the reference that the new object starts
        // with instead of adding a second one, which would keep the mesh from being freed.
        return boost::intrusive_ptr<scene::IMesh>(new MaterialMesh(m_materials), false);
    }
    std::uint32_t getMeshBufferCount() const override
    {
        return static_cast<std::uint32_t>(m_materials.size());
    }
    // The count above is that of the materials, yet every buffer is null, so this mesh serves only
    // code that goes through getMaterial.
    boost::intrusive_ptr<scene::CMeshBuffer> getMeshBuffer(std::uint32_t) const override { return nullptr; }
    MaterialPtr getMaterial(std::uint32_t index) const override
    {
        // An index past the end gives the same null as an empty entry in the list.
        return index < m_materials.size() ? m_materials[index] : nullptr;
    }
    boost::intrusive_ptr<video::CMaterialVertexAttributeMap>
    getMaterialVertexAttributeMap(std::uint32_t) const override
    {
        return nullptr;
    }
    // Does nothing, so the list stays as constructed and a function under test shows its effect
    // only through changes to the materials themselves.
    void setMaterial(std::uint32_t, const MaterialPtr&,
                     const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>&) override
    {
    }
    const core::aabbox3d<float>& getBoundingBox() const override { return m_box; }
    void setBoundingBox(const core::aabbox3d<float>& box) override { m_box = box; }

private:
    std::vector<MaterialPtr> m_materials;
    core::aabbox3d<float> m_box;
};

/// A mesh node answering a given type code.
class MeshNode : public scene::IMeshSceneNode
{
public:
    // The four letters are packed into the value getType returns, so a test can pose as any node
    // kind, even an unknown one. The 5 leaves room for the literal's terminating zero, which is
    // not read.
    MeshNode(const char code[5], std::vector<MaterialPtr> materials)
        : m_type(static_cast<scene::E_SCENE_NODE_TYPE>(
              scene::makeSceneNodeTypeCode(code[0], code[1], code[2], code[3]))),
          m_mesh(new MaterialMesh(std::move(materials)), false)
    {
    }
    void render(void*) override {}
    const core::aabbox3d<float>& getBoundingBox() const override { return m_mesh->getBoundingBox(); }
    scene::E_SCENE_NODE_TYPE getType() const override { return m_type; }
    void setMesh(const boost::intrusive_ptr<scene::IMesh>& mesh) override { m_mesh = mesh; }
    boost::intrusive_ptr<scene::IMesh> getMesh() const override { return m_mesh; }

    /// Adds a child, handing over the creator's reference to the parent.
    MeshNode* add(MeshNode* child)
    {
        addChild(child);
        child->drop();
        // The pointer stays good only while the tree holds the child, so it must not be used once
        // the root has been dropped.
        return child;
    }

private:
    scene::E_SCENE_NODE_TYPE m_type;
    boost::intrusive_ptr<scene::IMesh> m_mesh;
};

/// Materials with or without the rim-light parameters, on renderers of a null device whose file
/// system reads a scratch folder.
class RimLightTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The copy is taken before the next call can alter the shared hooks. TearDown puts it
        // back, so later tests find the hooks as they were.
        saved = getDeviceHooks();
        video::installDeviceHooks();
        device = createDevice(video::EDT_NULL, {64, 64});
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(device->getFileSystem()->changeWorkingDirectoryTo(dir.Path.c_str()));
        video::IVideoDriver* driver = device->getVideoDriver();
        rim = test::CMaterialRendererBuilder()
                  .parameter("Diffuse", video::ESPT_CONSTANT, video::ESPVT_FLOAT)
                  .parameter("RimLightIntensity", video::ESPT_CONSTANT, video::ESPVT_FLOAT)
                  .parameter("RimMap", video::ESPT_TEXTURE, video::ESPVT_SAMPLER2D)
                  .technique("t")
                  .build(driver);
        // Lacking both rim parameters, this renderer yields materials on which a lookup by those
        // names has nothing to find.
        plain = test::CMaterialRendererBuilder()
                    .parameter("Diffuse", video::ESPT_CONSTANT, video::ESPVT_FLOAT)
                    .technique("t")
                    .build(driver);
        ASSERT_TRUE(rim && plain);
    }
    void TearDown() override
    {
        // The renderers were built with the device's driver and are released before the device.
        // TearDown also runs after a failed assertion in SetUp, so the device may still be null
        // here.
        rim.reset();
        plain.reset();
        if (device)
            device->drop();
        getDeviceHooks() = saved;
    }

    MaterialPtr rimMaterial(float intensity)
    {
        MaterialPtr material = CMaterial::allocate(rim, "rim", 0);
        material->setParameter(material->getMaterialRenderer()->getParameterID("RimLightIntensity"), 0u,
                               intensity);
        return material;
    }
    static float intensity(const MaterialPtr& material)
    {
        // No test expects -1, so a read that leaves the variable untouched makes the comparison
        // fail.
        float value = -1.0f;
        material->getParameter(material->getMaterialRenderer()->getParameterID("RimLightIntensity"), 0u,
                               value);
        return value;
    }
    static boost::intrusive_ptr<video::ITexture> rimMap(const MaterialPtr& material)
    {
        boost::intrusive_ptr<video::ITexture> texture;
        material->getParameter(material->getMaterialRenderer()->getParameterID("RimMap"), 0u, texture);
        return texture;
    }

    test::CScratchDir dir;
    SDeviceHooks saved;
    IDevice* device = nullptr;
    boost::intrusive_ptr<video::CMaterialRenderer> rim, plain;
};

TEST_F(RimLightTest, IntensityReachesTheMeshKindsOfTheWholeSubtree)
{
    // A plain node holding a Collada mesh holding, in turn, a skinned and a modular-skin mesh;
    // an engine mesh node and an unknown kind beside them keep their values.
    const MaterialPtr top = rimMaterial(2.0f), skin = rimMaterial(3.0f), modular = rimMaterial(4.0f),
                      engineMesh = rimMaterial(5.0f), other = rimMaterial(6.0f);
    MaterialPtr plainMaterial = CMaterial::allocate(plain, "plain", 0);
    auto* root = new MeshNode("daen", {rimMaterial(7.0f)});
    // The mesh also carries a material without the intensity parameter and a null one, and the
    // walk has to get past both to reach the nodes below.
    MeshNode* mesh = root->add(new MeshNode("daem", {top, plainMaterial, nullptr}));
    MeshNode* skinNode = mesh->add(new MeshNode("daes", {skin}));
    skinNode->add(new MeshNode("daeM", {modular}));
    root->add(new MeshNode("mesh", {engineMesh}));
    root->add(new MeshNode("unkn", {other}));

    // Scaling multiplies, so 2, 3 and 4 become 1, 1.5 and 2. The daen root keeps its 7 but its
    // children are still visited.
    ScaleRimlightIntensity(root, 0.5f);
    EXPECT_EQ(intensity(top), 1.0f);
    EXPECT_EQ(intensity(skin), 1.5f);
    EXPECT_EQ(intensity(modular), 2.0f);
    EXPECT_EQ(intensity(engineMesh), 5.0f);
    EXPECT_EQ(intensity(other), 6.0f);
    EXPECT_EQ(intensity(root->getMesh()->getMaterial(0)), 7.0f) << "the root is a plain Collada node";

    // The call starts below the first mesh, which therefore keeps 1. Setting replaces the value,
    // so the earlier 1.5 and 2 both become 9.
    SetRimlightIntensity(skinNode, 9.0f);
    EXPECT_EQ(intensity(top), 1.0f) << "only the subtree of the node given";
    EXPECT_EQ(intensity(skin), 9.0f);
    EXPECT_EQ(intensity(modular), 9.0f);

    // A material shared by two buffers is changed once per buffer.
    auto* shared = new MeshNode("daem", {top, top});
    // The intensity of top is 1 at this point, and two passes with factor 2 take it to 2 and then
    // to 4.
    ScaleRimlightIntensity(shared, 2.0f);
    EXPECT_EQ(intensity(top), 4.0f);
    shared->drop();
    root->drop();
    // A null node has to be tolerated; the check is simply that the call returns.
    ScaleRimlightIntensity(nullptr, 2.0f);
}

TEST_F(RimLightTest, TextureFromTheTexturesFolderOrAnEmptyReference)
{
    ASSERT_EQ(std::system(("mkdir -p '" + dir.Path + "/textures'").c_str()), 0);
    // A 2 x 2 uncompressed 24-bit TGA.
    test::writeBytes(dir.file("textures/rim_blue.tga"), {0, 0,  2,    0, 0, 0, 0, 0, 0, 0, 0, 0, 2,  0,  2,
                                                         0, 24, 0x20, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    const MaterialPtr first = rimMaterial(1.0f), second = rimMaterial(1.0f);
    auto* node = new MeshNode("daem", {first});
    node->add(new MeshNode("daes", {second}));

    // Only the bare name is passed. The textures folder and the .tga ending are supplied by the
    // function, as the lookup by full path below confirms.
    SetRimlightTexture(node, "rim_blue");
    ASSERT_TRUE(rimMap(first));
    // Both materials must refer to one texture object, the same one the texture manager returns
    // for that path.
    EXPECT_EQ(rimMap(first), rimMap(second));
    EXPECT_EQ(rimMap(first),
              device->getVideoDriver()->getTextureManager()->getTexture("./textures/rim_blue.tga"));

    // Both materials still hold rim_blue here, so the checks show that a name without a file
    // clears the old texture instead of leaving it in place.
    SetRimlightTexture(node, "missing");
    EXPECT_FALSE(rimMap(first));
    EXPECT_FALSE(rimMap(second));
    node->drop();
}

} // namespace

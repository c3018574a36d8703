#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CImage.h"
#include "engine/collada/CResFactory.h"
#include "engine/collada/IAnimationTrackEx.h"
#include "engine/collada/SCollada.h"
#include "engine/io/CMemoryReadFile.h"
#include "engine/video/ITexture.h"
#include "engine/video/IVideoDriver.h"
#include "tests/engine/collada/ResCacheFixture.h"

#include <gtest/gtest.h>

namespace
{

using namespace vitrel;
using collada::CColladaDatabase;
using collada::CResFile;
using collada::SCollada;
using testsupport::VdaePlace;
using testsupport::VdaeWriter;

/// A factory that records the images it is asked for and gives each a new null-driver texture.
class RecordingFactory : public collada::CResFactory
{
public:
    boost::intrusive_ptr<video::ITexture> getTexture(CResFile*, const core::stringc& folder, io::IReadFile*,
                                                     video::IVideoDriver* driver,
                                                     collada::SImage* image) override
    {
        asked.push_back(image->Id.c_str());
        folders.push_back(folder.c_str());
        if (!driver)
            return nullptr;
        boost::intrusive_ptr<video::ITexture> texture =
            driver->createTexture(image->Id.c_str(), video::STextureDesc());
        made.push_back(texture);
        return texture;
    }
    std::vector<std::string> asked;
    std::vector<std::string> folders;
    std::vector<boost::intrusive_ptr<video::ITexture>> made;
};

/// A sampler value at `at` naming image `index`: value → slot → index.
void samplerValue(VdaeWriter& w, VdaePlace at, std::int32_t index)
{
    const VdaePlace value = w.alloc(4);
    const VdaePlace slot = w.alloc(4);
    w.ref(at, value);
    w.ref(value, slot);
    w.put32(slot, static_cast<std::uint32_t>(index));
}

struct SMaterialRow
{
    std::string id;
    std::int32_t effect;
    std::string externalFile;
    std::string effectURL;
    std::vector<std::int32_t> samplerImages;
};

/// The main file of these tests: images i0 (kind 0), i1 (kind 1), i2 (kind 0); effects fx0 (a
/// sampler of image 2) and fx1; `materials`; two geometries and a morph over targets 1 and 5;
/// emitters of mesh source 2 over the node "N" (one instance) and over a missing node; an
/// animation of node position with float keys and one with key storage 3.
std::vector<std::uint8_t> mainFile(const std::vector<SMaterialRow>& materials,
                                   const char* version = "0,0,0,777", std::uint32_t postProcessed = 0,
                                   std::uint32_t trailing = 0)
{
    VdaeWriter w;
    testsupport::VdaeNode node;
    node.id = "N";
    node.instances.push_back({3, "#g0", "", 0, {}});
    const VdaePlace root = w.root();
    w.refStr(root, version);
    w.put32(root + 12, 1);
    const VdaePlace scene = w.array(root + 148, 1, 16);
    w.refStr(scene, "scene");
    testsupport::writeNodes(w, scene + 8, {node});
    w.put32(root + 16, postProcessed);
    w.setTrailingSize(trailing);

    const VdaePlace images = w.array(root + 76, 3, 20);
    const char* names[] = {"i0", "i1", "i2"};
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        w.refStr(images + 20 * i, names[i]);
        w.refStr(images + 20 * i + 8, std::string(names[i]) + ".png");
        w.put32(images + 20 * i + 12, i == 1 ? 1 : 0);
    }

    const VdaePlace effects = w.array(root + 84, 2, 116);
    w.refStr(effects, "fx0");
    w.refStr(effects + 116, "fx1");
    const VdaePlace newParams = w.array(effects + 40, 1, 24);
    w.put32(newParams + 4, 12);
    samplerValue(w, newParams + 20, 2);

    const VdaePlace records = w.array(root + 92, static_cast<std::uint32_t>(materials.size()), 36);
    for (std::size_t m = 0; m < materials.size(); ++m)
    {
        const SMaterialRow& row = materials[m];
        const VdaePlace at = records + static_cast<std::uint32_t>(36 * m);
        w.refStr(at, row.id);
        if (!row.externalFile.empty())
            w.refStr(at + 8, row.externalFile);
        if (!row.effectURL.empty())
            w.refStr(at + 12, row.effectURL);
        w.put32(at + 24, static_cast<std::uint32_t>(row.effect));
        const VdaePlace params = w.array(at + 16, static_cast<std::uint32_t>(row.samplerImages.size()), 24);
        for (std::size_t p = 0; p < row.samplerImages.size(); ++p)
        {
            w.put32(params + static_cast<std::uint32_t>(24 * p + 8), 11 + static_cast<std::uint32_t>(p % 4));
            samplerValue(w, params + static_cast<std::uint32_t>(24 * p + 20), row.samplerImages[p]);
        }
    }

    const VdaePlace geometries = w.array(root + 100, 2, 16);
    w.refStr(geometries, "g0");
    w.refStr(geometries + 16, "g1");
    const VdaePlace controllers = w.array(root + 108, 1, 12);
    w.put32(controllers, 1);
    w.refStr(controllers + 4, "morph");
    const VdaePlace morph = w.alloc(32);
    w.ref(controllers + 8, morph);
    w.put32(morph + 16, 2);
    const VdaePlace targets = w.alloc(8);
    w.ref(morph + 20, targets);
    w.put32(targets, 1);
    w.put32(targets + 4, 5);

    const VdaePlace emitters = w.array(root + 116, 2, 144);
    const char* urls[] = {"#N", "#missing"};
    for (std::uint32_t e = 0; e < 2; ++e)
    {
        w.put32(emitters + 144 * e + 80, 2);
        const VdaePlace shape = w.alloc(8);
        w.ref(emitters + 144 * e + 84, shape);
        w.refStr(shape, urls[e]);
    }

    const VdaePlace animations = w.array(root + 36, 2, 32);
    for (std::uint32_t a = 0; a < 2; ++a)
    {
        const VdaePlace at = animations + 32 * a;
        w.array(at + 4, 1, 28);
        const VdaePlace channel = w.array(at + 12, 1, 16);
        w.refStr(channel + 4, "N");
        w.put32(channel + 8, 1);
    }
    const VdaePlace storage = w.alloc(12);
    w.put32(storage, 3);
    w.ref(animations + 32 + 28, storage);
    return w.build();
}

/// A file of effects only: "extfx".
std::vector<std::uint8_t> effectFile()
{
    VdaeWriter w;
    testsupport::writeScene(w, {});
    const VdaePlace effects = w.array(w.root() + 84, 1, 116);
    w.refStr(effects, "extfx");
    return w.build();
}

class ResFilePostLoadTest : public test::ResCacheFixture
{
protected:
    void SetUp() override
    {
        ResCacheFixture::SetUp();
        m_manager->setFactory(&m_factory);
    }
    RecordingFactory m_factory;
};

TEST_F(ResFilePostLoadTest, LinksEffectsSamplersMorphTargetsAndEmitters)
{
    writeBytes("ext.vdae", effectFile());
    writeBytes("main.vdae", mainFile({{"inRange", 1, "", "", {1, -1, 3, 2}},
                                      {"atCount", 2, "", "", {}},
                                      {"negative", -2, "", "", {}},
                                      {"external", -1, "ext.vdae", "#extfx", {}},
                                      {"externalGone", -1, "gone.vdae", "#extfx", {}},
                                      {"noFile", -1, "", "", {}}}));
    test::LogCapture log;
    CColladaDatabase db("main.vdae", nullptr);
    ASSERT_NE(db.getResFile(), nullptr);
    SCollada* root = db.getRoot();
    EXPECT_EQ(root->PostProcessed, 1u);

    collada::SMaterial* material = db.getMaterial("inRange");
    EXPECT_EQ(material->Effect.get(), db.getEffect(1));
    const collada::SImage* expected[] = {db.getImage(1), nullptr, nullptr, db.getImage(2)};
    for (std::uint32_t p = 0; p < 4; ++p)
    {
        auto* value = static_cast<collada::SSamplerValue*>(material->Params[p].Value.get());
        EXPECT_EQ(value->Slot->Image.get(), expected[p]) << p;
    }
    for (const char* id : {"atCount", "negative", "externalGone", "noFile"})
        EXPECT_EQ(db.getMaterial(id)->Effect.get(), nullptr) << id;
    CColladaDatabase ext("ext.vdae", nullptr);
    EXPECT_EQ(db.getMaterial("external")->Effect.get(), ext.getEffect("extfx"));
    EXPECT_TRUE(logged(log, "File : [gone.vdae] not found", ELL_ERROR));

    auto* fxSampler = static_cast<collada::SSamplerValue*>(db.getEffect(0)->Params1[0].Value.get());
    EXPECT_EQ(fxSampler->Slot->Image.get(), db.getImage(2));

    collada::SMorph* morph = db.getController("morph")->getMorph();
    EXPECT_EQ(morph->Targets.get()[0].get(), db.getGeometry(1));
    EXPECT_EQ(morph->Targets.get()[1].get(), nullptr);

    EXPECT_EQ(db.getEmitter(0)->Shape->MeshInstance.get(),
              db.getNode("N")->Instances[0].get<collada::SInstance>());
    EXPECT_EQ(db.getEmitter(1)->Shape->MeshInstance.get(), nullptr);

    const res::File& file = db.getResFile()->getFile();
    EXPECT_NE(file.getObject(db.getAnimation(0)->Track), nullptr);
    EXPECT_EQ(file.getObject(db.getAnimation(1)->Track), nullptr);
    EXPECT_EQ(db.getResFile()->getFullPath(), nullptr);

    // The external effect's file stays loaded while this file points into it, even with
    // auto-unload on and no handle left on it.
    CResFile* extFile = ext.getResFile();
    ext = CColladaDatabase();
    EXPECT_EQ(m_manager->get("ext.vdae", false), extFile);
}

TEST_F(ResFilePostLoadTest, TexturesComeFromTheFactoryForKindZeroAndLeaveWithTheFile)
{
    writeBytes("sub/main.vdae", mainFile({}));
    CResFile* file = m_manager->get("sub/main.vdae", true);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(m_factory.asked, (std::vector<std::string>{"i0", "i2"}));
    EXPECT_EQ(m_factory.folders[0], m_root + "/sub");
    ASSERT_EQ(m_factory.made.size(), 2u);
    SCollada* root = file->getRoot();
    EXPECT_EQ(file->getFile().getObject(root->Images[0].Texture), m_factory.made[0].get());
    EXPECT_EQ(file->getFile().getObject(root->Images[1].Texture), nullptr);
    EXPECT_EQ(m_factory.made[0]->getReferenceCount(), 2);

    m_manager->updateExternalResources(file, nullptr);
    EXPECT_EQ(m_factory.asked.size(), 5u);
    EXPECT_NE(file->getFile().getObject(root->Images[1].Texture), nullptr);
    EXPECT_EQ(m_factory.made[0]->getReferenceCount(), 1); // replaced

    EXPECT_EQ(m_manager->unload("sub/main.vdae", false), 0);
    for (const auto& texture : m_factory.made)
        EXPECT_EQ(texture->getReferenceCount(), 1);
}

TEST_F(ResFilePostLoadTest, AnImageProcessedBeforeOnlyRecreatesTextures)
{
    writeBytes("done.vdae", mainFile({{"m", 0, "", "", {1}}}, "0,0,0,777", 1));
    CColladaDatabase db("done.vdae", nullptr);
    ASSERT_NE(db.getResFile(), nullptr);
    EXPECT_EQ(m_factory.asked, (std::vector<std::string>{"i0", "i1", "i2"}));
    // Nothing was linked: the material's effect cell still holds its index, no track was chosen.
    EXPECT_EQ(db.getMaterial("m")->Effect.raw(), 0u);
    EXPECT_EQ(db.getResFile()->getFile().getObject(db.getAnimation(0)->Track), nullptr);
}

TEST_F(ResFilePostLoadTest, AWrongVersionLogsTheBannerAndLoads)
{
    writeBytes("old.vdae", mainFile({}, "0,0,0,776"));
    test::LogCapture log;
    CColladaDatabase db("old.vdae", nullptr);
    ASSERT_NE(db.getResFile(), nullptr);
    const std::vector<std::string> banner = {"- Error - Collada binary version check failed -----",
                                             "- Expected versions : 0,0,0,777",
                                             m_root + "/old.vdae",
                                             "0,0,0,776",
                                             "- The file will be loaded\t\t\t\t\t\t\t -",
                                             "- see CColladaDatabase::setVersionCheckBehavior(...) -",
                                             "------------------------------------------------------"};
    std::vector<std::string> warnings;
    for (const auto& entry : log.entries)
        if (entry.level == ELL_WARNING)
            warnings.push_back(entry.text);
    EXPECT_EQ(warnings, banner);
    EXPECT_EQ(db.getRoot()->PostProcessed, 1u);
}

TEST_F(ResFilePostLoadTest, AFileWithStreamedDataKeepsItsFullPath)
{
    writeBytes("streamed.vdae", mainFile({}, "0,0,0,777", 0, 16));
    CColladaDatabase db("streamed.vdae", nullptr);
    ASSERT_NE(db.getResFile(), nullptr);
    const core::stringc* path = db.getResFile()->getFullPath();
    ASSERT_NE(path, nullptr);
    EXPECT_NE(path->find("streamed.vdae"), core::stringc::npos);
}

TEST_F(ResFilePostLoadTest, ImagesHoldTheirTextureAndTheFile)
{
    writeBytes("img.vdae", mainFile({}));
    collada::CImage* image = nullptr;
    {
        CColladaDatabase db("img.vdae", nullptr);
        EXPECT_EQ(db.constructImage("none", nullptr), nullptr);
        EXPECT_EQ(db.constructImage(3, nullptr), nullptr);
        image = db.constructImage("i0", nullptr);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getReferenceCount(), 1);
        EXPECT_STREQ(image->getObjectID().c_str(), "i0");
        EXPECT_EQ(image->getImage(), db.getImage(0));
        EXPECT_EQ(image->getTexture(), m_factory.made[0]);
        collada::CImage* noTexture = db.constructImage(1, nullptr);
        EXPECT_EQ(noTexture->getTexture(), nullptr);
        noTexture->drop();
    }
    EXPECT_EQ(m_manager->getResFileCount(), 1u); // the image's handle keeps it
    EXPECT_EQ(m_factory.made[0]->getReferenceCount(), 3);
    image->drop();
    EXPECT_EQ(m_manager->getResFileCount(), 0u); // auto-unloaded with the last handle
    EXPECT_EQ(m_factory.made[0]->getReferenceCount(), 1);
}

/// A read file that hands out one external buffer by name.
class ExternalBufferFile : public io::CMemoryReadFile
{
public:
    ExternalBufferFile() : io::CMemoryReadFile(nullptr, 0, "holder", false) {}
    void* getExternalBuffer(const char* name, long* size) override
    {
        if (std::string(name) != "packed.png")
            return nullptr;
        *size = sizeof(m_bytes);
        return m_bytes;
    }

private:
    char m_bytes[8] = {};
};

TEST_F(ResFilePostLoadTest, TheDefaultFactoryTriesTheFolderThenTheBareNameThenTheReadFile)
{
    struct SSource
    {
        std::vector<std::string> names;
        std::vector<std::string> aliases;
        std::string answerFor;
        boost::intrusive_ptr<video::ITexture> texture;
    } source;
    boost::intrusive_ptr<video::ITexture> made =
        m_device->getVideoDriver()->createTexture("t", video::STextureDesc());
    source.texture = made;
    collada::CResFactory::STextureSource hooks;
    hooks.byName = [](video::IVideoDriver*, const char* path, const char* alias, void* user)
    {
        SSource* s = static_cast<SSource*>(user);
        s->names.push_back(path);
        s->aliases.push_back(alias ? alias : "-");
        return s->answerFor == path ? s->texture : boost::intrusive_ptr<video::ITexture>();
    };
    hooks.byFile = [](video::IVideoDriver*, io::IReadFile* file, const char* alias, void* user)
    {
        SSource* s = static_cast<SSource*>(user);
        s->names.push_back(std::string("file:") + file->getFileName() + ":" +
                           std::to_string(file->getSize()));
        s->aliases.push_back(alias ? alias : "-");
        return s->texture;
    };
    hooks.user = &source;
    const collada::CResFactory::STextureSource saved = collada::CResFactory::getTextureSource();
    collada::CResFactory::setTextureSource(hooks);
    collada::CResFactory factory;
    ExternalBufferFile holder;

    source.answerFor = "tex.png";
    EXPECT_EQ(factory.getTextureImpl("/d", nullptr, nullptr, "tex.png", "alias"), made);
    EXPECT_EQ(source.names, (std::vector<std::string>{"/d/tex.png", "tex.png"}));
    EXPECT_EQ(source.aliases, (std::vector<std::string>{"alias", "alias"}));

    source.names.clear();
    EXPECT_EQ(factory.getTextureImpl("/d", &holder, nullptr, "packed.png", nullptr), made);
    EXPECT_EQ(source.names.back(), "file:/d/packed.png:8");
    source.names.clear();
    EXPECT_EQ(factory.getTextureImpl("/d", &holder, nullptr, "other.png", nullptr), nullptr);
    EXPECT_EQ(source.names.size(), 2u);
    EXPECT_EQ(factory.getTextureImpl("/d", &holder, nullptr, nullptr, nullptr), nullptr);
    collada::CResFactory::setTextureSource(saved);
}

} // namespace

/*
 * Checks what happens to a resource file between reading its image and handing it out: indices and
 * URLs become pointers, animations get tracks, images get textures, and all of it is undone when
 * the file goes. The inputs are built word by word with VdaeWriter, mostly through `mainFile`, and
 * opened through the manager so that post-load processing runs as part of the open. A recording
 * factory stands in for texture creation in the first fixture, while the last one uses the default
 * factory and the texture manager. Reference counts on textures and files are the main evidence of
 * who still holds what.
 */
#include "engine/collada/Arena.h"
#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CImage.h"
#include "engine/collada/CResFactory.h"
#include "engine/collada/IAnimationTrackEx.h"
#include "engine/collada/SCollada.h"
#include "engine/collada/SceneNodeTracks.h"
#include "engine/io/CMemoryReadFile.h"
#include "engine/video/CTextureManager.h"
#include "engine/video/ITexture.h"
#include "engine/video/IVideoDriver.h"
#include "tests/engine/collada/ResCacheFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

using namespace vitrel;
using collada::CColladaDatabase;
using collada::CResFile;
using collada::SCollada;
using testsupport::VdaePlace;
using testsupport::VdaeWriter;

/// A factory that records the images it is asked for and gives each a new null-driver texture,
/// not registered with the texture manager.
class RecordingFactory : public collada::CResFactory
{
public:
    // The request is recorded before the driver is looked at, so `asked` counts calls even when no
    // texture results. `made` keeps a reference to each texture, which is why a texture that
    // everyone else has let go of still shows a count of 1 in the tests.
    boost::intrusive_ptr<video::ITexture> getTexture(CResFile*, const core::stringc& folder, io::IReadFile*,
                                                     video::CTextureManager* textures,
                                                     collada::SImage* image) override
    {
        asked.push_back(image->Id.c_str());
        folders.push_back(folder.c_str());
        managers.push_back(textures);
        if (!driver)
            return nullptr;
        boost::intrusive_ptr<video::ITexture> texture =
            driver->createTexture(image->Id.c_str(), video::STextureDesc());
        made.push_back(texture);
        return texture;
    }
    video::IVideoDriver* driver = nullptr;
    std::vector<std::string> asked;
    std::vector<std::string> folders;
    std::vector<video::CTextureManager*> managers;
    std::vector<boost::intrusive_ptr<video::ITexture>> made;
};

/// A sampler value at `at` naming image `index`: value → slot → index.
void samplerValue(VdaeWriter& w, VdaePlace at, std::int32_t index)
{
    // Two separate words are needed because the sampler reaches its image through a slot. The
    // index is stored as a raw 32-bit word, so -1 is written as 0xFFFFFFFF and must be read back
    // as signed to count as out of range.
    const VdaePlace value = w.alloc(4);
    const VdaePlace slot = w.alloc(4);
    w.ref(at, value);
    w.ref(value, slot);
    w.put32(slot, static_cast<std::uint32_t>(index));
}

// One material to write. `effect` is an index into the file's own effects; a row can instead name
// an effect in another file through `externalFile` and `effectURL`. Empty strings leave their
// cells unwritten, and each entry of `samplerImages` becomes one sampler parameter.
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
                                   std::uint32_t trailing = 0,
                                   const std::function<void(VdaeWriter&)>& more = nullptr)
{
    // Offsets added to `root` and to the records are byte positions in the image layout, and the
    // second number given to `array` is the record size. Both must match the structures the engine
    // reads, or the checks would look at the wrong cells.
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

    // Image records are 20 bytes apart, with the id at 0, the file name at 8 and the kind at 12.
    // Just i1 has kind 1, so a normal load is expected to ask for textures for i0 and i2.
    const VdaePlace images = w.array(root + 76, 3, 20);
    const char* names[] = {"i0", "i1", "i2"};
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        w.refStr(images + 20 * i, names[i]);
        w.refStr(images + 20 * i + 8, std::string(names[i]) + ".png");
        w.put32(images + 20 * i + 12, i == 1 ? 1 : 0);
    }

    // The second effect starts at byte 116, one record on. The single parameter belongs to fx0 and
    // names image 2, which shows that samplers of effects are linked as well as those of
    // materials.
    const VdaePlace effects = w.array(root + 84, 2, 116);
    w.refStr(effects, "fx0");
    w.refStr(effects + 116, "fx1");
    const VdaePlace newParams = w.array(effects + 40, 1, 24);
    w.put32(newParams + 4, 12);
    samplerValue(w, newParams + 20, 2);

    // An empty `materials` gives an array of zero records, and the loop below then writes nothing;
    // several tests use the file that way.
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
            // The type word runs through 11, 12, 13 and 14 as p goes from 0 to 3, so a row with
            // four samplers covers four parameter types. The value cell lies at byte 20 of each
            // 24-byte parameter.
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
    // There are two geometries, so target 1 resolves to g1 while target 5 is out of range and has
    // to end as null.
    w.put32(targets, 1);
    w.put32(targets + 4, 5);

    const VdaePlace emitters = w.array(root + 116, 2, 144);
    const char* urls[] = {"#N", "#missing"};
    for (std::uint32_t e = 0; e < 2; ++e)
    {
        // Both emitters get the same source kind and differ in the URL alone: "#N" can be found in
        // the scene, "#missing" cannot.
        w.put32(emitters + 144 * e + 80, 2);
        const VdaePlace shape = w.alloc(8);
        w.ref(emitters + 144 * e + 84, shape);
        w.refStr(shape, urls[e]);
    }

    const VdaePlace animations = w.array(root + 36, 2, 32);
    for (std::uint32_t a = 0; a < 2; ++a)
    {
        // Both animations have one sampler record and one channel aimed at node "N", so the key
        // storage set further down is what tells them apart.
        const VdaePlace at = animations + 32 * a;
        w.array(at + 4, 1, 28);
        const VdaePlace channel = w.array(at + 12, 1, 16);
        w.refStr(channel + 4, "N");
        w.put32(channel + 8, 1);
    }
    const VdaePlace storage = w.alloc(12);
    w.put32(storage, 3);
    // 32 + 28 is the cell at byte 28 of the second animation record. The first record's cell stays
    // unset, and that animation is the one expected to get a track.
    w.ref(animations + 32 + 28, storage);
    // The caller's additions come last, when the root and its arrays exist, and before `build`
    // turns the writer's content into bytes.
    if (more)
        more(w);
    return w.build();
}

/// Stores `bytes` at `at`, four to a word.
void putBytes(VdaeWriter& w, VdaePlace at, const std::vector<std::uint8_t>& bytes)
{
    // The length must be a multiple of four, since each step reads bytes i to i + 3. The lowest
    // byte comes first: E8 03 00 00 becomes 0x000003E8, which is 1000.
    for (std::size_t i = 0; i < bytes.size(); i += 4)
        w.put32(at + static_cast<std::uint32_t>(i),
                std::uint32_t(bytes[i]) | std::uint32_t(bytes[i + 1]) << 8 |
                    std::uint32_t(bytes[i + 2]) << 16 | std::uint32_t(bytes[i + 3]) << 24);
}

/// A file of effects only: "extfx".
std::vector<std::uint8_t> effectFile()
{
    // The empty scene list still goes through writeScene, so this file has the same basic root as
    // the others and adds one effect record at the cell `mainFile` uses for effects.
    VdaeWriter w;
    testsupport::writeScene(w, {});
    const VdaePlace effects = w.array(w.root() + 84, 1, 116);
    w.refStr(effects, "extfx");
    return w.build();
}

class ResFilePostLoadTest : public test::ResCacheFixture
{
protected:
    // The base set-up must run first because it creates the device and the manager used here. The
    // manager is given the address of a fixture member, which outlives it: the base TearDown drops
    // the manager before the fixture is destroyed.
    void SetUp() override
    {
        ResCacheFixture::SetUp();
        m_factory.driver = m_device->getVideoDriver();
        m_manager->setFactory(&m_factory);
    }
    RecordingFactory m_factory;
};

// Opens one file holding valid and invalid references side by side. A reference that cannot be
// resolved has to end as a null pointer, and the load has to succeed all the same.
TEST_F(ResFilePostLoadTest, LinksEffectsSamplersMorphTargetsAndEmitters)
{
    writeBytes("ext.vdae", effectFile());
    // With three images, the samplers 1, -1, 3, 2 give image 1, null, null and image 2: -1 lies
    // below the range and 3 is just past its end. With two effects, index 1 is the last valid one
    // and 2 is the first invalid one. The rows with effect -1 separate an external file that
    // exists, one that does not, and no file name at all.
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
    // Opening ext.vdae by path gives the cached file that main.vdae already caused to load, so the
    // two effect pointers can be compared directly.
    CColladaDatabase ext("ext.vdae", nullptr);
    EXPECT_EQ(db.getMaterial("external")->Effect.get(), ext.getEffect("extfx"));
    EXPECT_TRUE(logged(log, "File : [gone.vdae] not found", ELL_ERROR));

    auto* fxSampler = static_cast<collada::SSamplerValue*>(db.getEffect(0)->Params1[0].Value.get());
    EXPECT_EQ(fxSampler->Slot->Image.get(), db.getImage(2));

    collada::SMorph* morph = db.getController("morph")->getMorph();
    EXPECT_EQ(morph->Targets.get()[0].get(), db.getGeometry(1));
    EXPECT_EQ(morph->Targets.get()[1].get(), nullptr);

    // The emitter's "#N" names a node, but what it is linked to is that node's first instance.
    EXPECT_EQ(db.getEmitter(0)->Shape->MeshInstance.get(),
              db.getNode("N")->Instances[0].get<collada::SInstance>());
    EXPECT_EQ(db.getEmitter(1)->Shape->MeshInstance.get(), nullptr);

    const res::File& file = db.getResFile()->getFile();
    EXPECT_NE(file.getObject(db.getAnimation(0)->Track), nullptr);
    // Key storage 3 gets no track, while the animation without an encoding does.
    EXPECT_EQ(file.getObject(db.getAnimation(1)->Track), nullptr);
    // The file was built with a trailing size of 0, and no full path is kept for it.
    EXPECT_EQ(db.getResFile()->getFullPath(), nullptr);

    // The external effect's file stays loaded while this file points into it, even with
    // auto-unload on and no handle left on it.
    CResFile* extFile = ext.getResFile();
    // The pointer was taken beforehand, because assigning an empty handle lets go of the file.
    // Looking it up with create off then proves that it is still cached and was not opened afresh.
    ext = CColladaDatabase();
    EXPECT_EQ(m_manager->get("ext.vdae", false), extFile);
}

TEST_F(ResFilePostLoadTest, TexturesComeFromTheFactoryForKindZeroAndLeaveWithTheFile)
{
    writeBytes("sub/main.vdae", mainFile({}));
    CResFile* file = m_manager->get("sub/main.vdae", true);
    ASSERT_NE(file, nullptr);
    // i1 has kind 1 and is skipped during the load. The folder passed along is that of the file
    // itself, as an absolute path and without a trailing slash.
    EXPECT_EQ(m_factory.asked, (std::vector<std::string>{"i0", "i2"}));
    EXPECT_EQ(m_factory.folders[0], m_root + "/sub");
    EXPECT_EQ(m_factory.managers[0], m_device->getVideoDriver()->getTextureManager());
    ASSERT_EQ(m_factory.made.size(), 2u);
    SCollada* root = file->getRoot();
    EXPECT_EQ(file->getFile().getObject(root->Images[0].Texture), m_factory.made[0].get());
    EXPECT_EQ(file->getFile().getObject(root->Images[1].Texture), nullptr);
    // One reference belongs to the factory's `made` list and the other to the image record in the
    // file.
    EXPECT_EQ(m_factory.made[0]->getReferenceCount(), 2);

    // An explicit update asks for every image whatever its kind, so three requests join the first
    // two and make five. i1 gets its first texture, and the old texture of i0 loses the file's
    // reference.
    m_manager->updateExternalResources(file, nullptr);
    EXPECT_EQ(m_factory.asked.size(), 5u);
    EXPECT_NE(file->getFile().getObject(root->Images[1].Texture), nullptr);
    EXPECT_EQ(m_factory.made[0]->getReferenceCount(), 1); // replaced

    EXPECT_EQ(m_manager->unload("sub/main.vdae", false), 0);
    // After the unload, all five textures, replaced ones included, are down to the reference in
    // `made`; a higher count would mean that the file had leaked one.
    for (const auto& texture : m_factory.made)
        EXPECT_EQ(texture->getReferenceCount(), 1);
}

// The flag stored in the image must not be mistaken for work done in this process: pointers and
// tracks still have to be set up on the first run after a load.
TEST_F(ResFilePostLoadTest, AFileThatSaysItIsProcessedIsProcessedAndOnlyASecondRunIsShort)
{
    // The root's word 16 says "processed" and its segment list holds one segment whose data cells
    // claim key data at arena offset 0x1000 with one holder.
    writeBytes("done.vdae", mainFile({{"m", 0, "", "", {1}}}, "0,0,0,777", 1, 0,
                                     [](VdaeWriter& w)
                                     {
                                         const VdaePlace list = w.alloc(8);
                                         w.ref(w.root() + 48, list);
                                         w.put32(list, 1);
                                         const VdaePlace segment = w.alloc(24);
                                         w.ref(list + 4, segment);
                                         putBytes(w, segment, {0x00, 0x00, 0x00, 0x00,   // start 0
                                                               0xE8, 0x03, 0x00, 0x00,   // end 1000
                                                               0x01, 0x00, 0x00, 0x00,   // holders 1
                                                               0x00, 0x00, 0x00, 0x00,   // key data offset
                                                               0x10, 0x00, 0x00, 0x00,   // key data size 16
                                                               0x00, 0x10, 0x00, 0x00}); // key data 0x1000
                                     }));
    CColladaDatabase db("done.vdae", nullptr);
    ASSERT_NE(db.getResFile(), nullptr);
    SCollada* root = db.getRoot();
    EXPECT_EQ(root->PostProcessed, 1u);
    // Everything was linked: the effect, the track, textures for kind 0 only; nothing holds the
    // segment's data.
    EXPECT_EQ(db.getMaterial("m")->Effect.get(), db.getEffect(0));
    EXPECT_NE(db.getResFile()->getFile().getObject(db.getAnimation(0)->Track), nullptr);
    EXPECT_EQ(m_factory.asked, (std::vector<std::string>{"i0", "i2"}));
    const collada::SAnimationSegment* segment = db.getAnimationSegment(0);
    ASSERT_NE(segment, nullptr);
    EXPECT_EQ(segment->End, 1000);
    // The holder count 1 and the key data offset 0x1000 written in the file are both reset to 0.
    // Kept as they were, they would claim arena memory that this file never allocated.
    EXPECT_EQ(segment->Data.RefCount, 0u);
    EXPECT_EQ(segment->Data.Data.raw(), 0u);

    // Processing the same image again only recreates the textures.
    m_manager->postLoadProcess(db.getResFile(), nullptr);
    EXPECT_EQ(m_factory.asked, (std::vector<std::string>{"i0", "i2", "i0", "i1", "i2"}));
    EXPECT_EQ(db.getMaterial("m")->Effect.get(), db.getEffect(0));
}

// The offsets and scales of 16-bit keys are followed for every key decoded: a cell of them that
// the relocation table does not list, that lies too near the end of the image for the channel's
// three components, or off a float's alignment leaves its animation without a track, logged.
TEST_F(ResFilePostLoadTest, QuantisedKeysNeedTheirOffsetsAndScalesInTheImage)
{
    // An unlisted cell keeps the value written in it, read as an arena offset as it stands: here
    // one inside another range (another file's data).
    res::Arena& arena = res::Arena::Instance();
    // A real range of 4096 bytes, so that offset `other` + 256 lies inside allocated memory. A
    // check that just asked whether the address is valid would accept it; what must be noticed is
    // that it lies outside this file.
    const std::uint32_t other = arena.allocate(4096);
    ASSERT_NE(other, 0u);
    struct Case
    {
        const char* id;
        const char* fault; ///< null: the 16-bit position track
    } cases[] = {
        {"listed", nullptr},
        {"unlisted", "quantised keys' offsets or scales outside the file"},
        {"misaligned", "quantised keys' offsets or scales not aligned to a float"},
        {"short", "quantised keys' offsets or scales run past the file"},
    };
    const std::uint32_t count = sizeof cases / sizeof cases[0];
    VdaeWriter w;
    const VdaePlace root = w.root();
    w.refStr(root, "0,0,0,777");
    // One animation per row of `cases`, at the same index, so a new case needs its own row and its
    // own scales cell below.
    const VdaePlace animations = w.array(root + 36, count, 32);
    std::vector<VdaePlace> encodings;
    for (std::uint32_t a = 0; a < count; ++a)
    {
        const VdaePlace at = animations + 32 * a;
        w.refStr(at, cases[a].id);
        w.array(at + 4, 1, 28);
        const VdaePlace channel = w.array(at + 12, 1, 16);
        w.refStr(channel + 4, "N");
        w.put32(channel + 8, 1); // node position, three numbers per key
        // Key encoding: type 1 (16-bit keys), scales, offsets.
        const VdaePlace encoding = w.alloc(12);
        w.put32(encoding, 1);
        w.ref(at + 28, encoding);
        encodings.push_back(encoding);
    }
    // Three floats each: 1 1 1 scales, 0 0 0 offsets (a fourth word for the shifted cell).
    const VdaePlace scales = w.alloc(16);
    // The fourth float leaves room for the shifted cell: from byte 2 of 16 there are 14 bytes
    // left, enough for the 12 that are read, so alignment is the sole fault of that case.
    w.putFloats(scales, {1.0f, 1.0f, 1.0f, 1.0f});
    const VdaePlace offsets = w.alloc(12);
    // All four cases share these good offsets, which leaves the scales cell as the one thing that
    // can cost an animation its track.
    for (std::uint32_t a = 0; a < count; ++a)
        w.ref(encodings[a] + 8, offsets);
    w.ref(encodings[0] + 4, scales);
    w.put32(encodings[1] + 4, other + 256); // not in the relocation table
    w.ref(encodings[2] + 4, scales + 2);
    // One float last in the data: only the four bytes of the external-name record follow it.
    const VdaePlace last = w.alloc(4);
    w.putFloat(last, 1.0f);
    // Four bytes of this float and four bytes after it make eight, short of the twelve that three
    // floats take.
    w.ref(encodings[3] + 4, last);
    writeBytes("quantised.vdae", w.build());

    test::LogCapture log;
    CColladaDatabase db("quantised.vdae", nullptr);
    ASSERT_NE(db.getResFile(), nullptr);
    const res::File& file = db.getResFile()->getFile();
    // Confirms that loading left the unlisted cell untouched; had it been relocated, the case
    // would no longer test what it is meant to.
    ASSERT_EQ(db.getAnimation(1)->OffsetScale->Scales.raw(), other + 256);
    for (std::uint32_t a = 0; a < count; ++a)
    {
        collada::IAnimationTrackEx* track = file.getObject(db.getAnimation(a)->Track);
        if (!cases[a].fault)
        {
            // The good case must get the shared position track for 16-bit keys, so comparing with
            // the instance checks the chosen type as well as that a track exists.
            EXPECT_EQ(track, (collada::animation_track::SceneNodePositionTrack<short>::getInstance()));
            continue;
        }
        EXPECT_EQ(track, nullptr) << cases[a].id;
        EXPECT_TRUE(logged(
            log, std::string("Animation \"") + cases[a].id + "\" of \"\" has no track: " + cases[a].fault,
            ELL_WARNING))
            << cases[a].id;
    }
    // The file goes first, while the range that its unlisted cell points into is still allocated.
    db = CColladaDatabase();
    arena.release(other);
}

// A version mismatch is reported but does not stop the load, and post-load processing still runs,
// as the flag checked at the end shows.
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
    // Other levels are filtered out, and the whole list is then compared, so a missing, extra or
    // reordered warning fails the test. The banner's lines are all logged as warnings, including
    // the one whose text says "Error".
    std::vector<std::string> warnings;
    for (const auto& entry : log.entries)
        if (entry.level == ELL_WARNING)
            warnings.push_back(entry.text);
    EXPECT_EQ(warnings, banner);
    EXPECT_EQ(db.getRoot()->PostProcessed, 1u);
}

TEST_F(ResFilePostLoadTest, AFileWithStreamedDataKeepsItsFullPath)
{
    // The trailing size of 16 is the difference from the files above that keep no full path.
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
        // An unknown name and an index just past the last of the three images both give null, not
        // an empty image object.
        EXPECT_EQ(db.constructImage("none", nullptr), nullptr);
        EXPECT_EQ(db.constructImage(3, nullptr), nullptr);
        // The caller owns the one reference it gets here and must drop it, which happens after the
        // database handle has gone.
        image = db.constructImage("i0", nullptr);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getReferenceCount(), 1);
        EXPECT_STREQ(image->getObjectID().c_str(), "i0");
        EXPECT_EQ(image->getImage(), db.getImage(0));
        EXPECT_EQ(image->getTexture(), m_factory.made[0]);
        // Image 1 has kind 1, so it was given no texture at load. The image object is still
        // created and has to be dropped.
        collada::CImage* noTexture = db.constructImage(1, nullptr);
        EXPECT_EQ(noTexture->getTexture(), nullptr);
        noTexture->drop();
    }
    EXPECT_EQ(m_manager->getResFileCount(), 1u); // the image's handle keeps it
    // Three holders: the factory's `made` list, the file's image record and the image object.
    // Dropping the image releases its own reference and, by unloading the file, the file's as
    // well, which leaves 1.
    EXPECT_EQ(m_factory.made[0]->getReferenceCount(), 3);
    image->drop();
    EXPECT_EQ(m_manager->getResFileCount(), 0u); // auto-unloaded with the last handle
    EXPECT_EQ(m_factory.made[0]->getReferenceCount(), 1);
}

/// A read file that hands out one external buffer, a 4 x 4 TGA, for the name "packed.tga".
class ExternalBufferFile : public io::CMemoryReadFile
{
public:
    // The memory file itself has no content; it matters just as the holder of the external buffer.
    ExternalBufferFile() : io::CMemoryReadFile(nullptr, 0, "holder", false), m_bytes(test::tgaFile(4)) {}
    // Misses are counted too, so a test can tell whether the read file was consulted at all. The
    // returned pointer stays owned by this object, and `size` is left untouched on a miss.
    void* getExternalBuffer(const char* name, long* size) override
    {
        ++asked;
        if (std::string(name) != "packed.tga")
            return nullptr;
        *size = static_cast<long>(m_bytes.size());
        return m_bytes.data();
    }
    int asked = 0;

private:
    std::vector<std::uint8_t> m_bytes;
};

// Each picture has its own width, 1, 2, 4 or 8, so the width of the result tells which place it
// was read from.
TEST_F(ResFilePostLoadTest, TheDefaultFactoryTriesTheFolderThenTheBareNameThenTheReadFile)
{
    // "both.tga" lies in the folder (2 x 2) and in the working directory (1 x 1): the folder wins.
    writeBytes("d/both.tga", test::tgaFile(2));
    writeBytes("both.tga", test::tgaFile(1));
    writeBytes("bare.tga", test::tgaFile(8));
    video::CTextureManager* textures = m_device->getVideoDriver()->getTextureManager();
    const core::stringc folder = (m_root + "/d").c_str();
    collada::CResFactory factory;
    ExternalBufferFile holder;
    test::LogCapture log;

    boost::intrusive_ptr<video::ITexture> both =
        factory.getTextureImpl(folder, &holder, textures, "both.tga", "alias");
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->getWidth(), 2u);
    EXPECT_STREQ(both->getName().c_str(), "alias");
    // The file name given here does not exist, so getting the same texture back shows that the
    // alias is what is looked up.
    EXPECT_EQ(textures->getTexture("unused", "alias"), both); // registered under the alias
    EXPECT_EQ(holder.asked, 0);

    // bare.tga is missing from the folder d and is found in the working directory, still without
    // asking the read file.
    boost::intrusive_ptr<video::ITexture> bare =
        factory.getTextureImpl(folder, &holder, textures, "bare.tga", nullptr);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getWidth(), 8u);
    EXPECT_EQ(holder.asked, 0);

    boost::intrusive_ptr<video::ITexture> packed =
        factory.getTextureImpl(folder, &holder, textures, "packed.tga", nullptr);
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(packed->getWidth(), 4u);
    EXPECT_STREQ(packed->getName().c_str(), (m_root + "/d/packed.tga").c_str()); // the memory file's name
    EXPECT_EQ(holder.asked, 1);

    // The read file is asked as the last resort and has no such buffer, so its count goes from 1
    // to 2 and the result is null.
    EXPECT_EQ(factory.getTextureImpl(folder, &holder, textures, "other.tga", nullptr), nullptr);
    EXPECT_EQ(holder.asked, 2);
    // Without a read file, a name or a texture manager the result is null, and in none of these
    // calls is the holder asked, so its count stays at 2.
    EXPECT_EQ(factory.getTextureImpl(folder, nullptr, textures, "other.tga", nullptr), nullptr);
    EXPECT_EQ(factory.getTextureImpl(folder, &holder, textures, nullptr, nullptr), nullptr);
    EXPECT_EQ(factory.getTextureImpl(folder, &holder, nullptr, "bare.tga", nullptr), nullptr);
    EXPECT_EQ(holder.asked, 2);
}

/// The default factory over the texture manager, for what a file's release does to its textures.
class ResFileTextureReleaseTest : public test::ResCacheFixture
{
protected:
    // The manager keeps its default factory here. The files are written after the base set-up,
    // which provides the temporary folder, and `m_textures` is borrowed from the driver.
    void SetUp() override
    {
        ResCacheFixture::SetUp();
        // The images of `mainFile` name "i0.png" and "i2.png" (kind 0): TGAs known by content.
        writeBytes("main.vdae", mainFile({}));
        writeBytes("i0.png", test::tgaFile(1));
        writeBytes("i2.png", test::tgaFile(2));
        m_textures = m_device->getVideoDriver()->getTextureManager();
    }

    // Textures are registered under their absolute path, so the temporary root has to be put in
    // front of the name.
    bool registered(const std::string& name) const
    {
        return m_textures->getRegistry().getId((m_root + "/" + name).c_str()) !=
               video::CTextureManager::CRegistry::InvalidId;
    }

    video::CTextureManager* m_textures = nullptr;
};

TEST_F(ResFileTextureReleaseTest, TexturesOnlyTheManagerStillHoldsLeaveItWithTheFile)
{
    CResFile* file = m_manager->get("main.vdae", true);
    ASSERT_NE(file, nullptr);
    SCollada* root = file->getRoot();
    video::ITexture* first = file->getFile().getObject(root->Images[0].Texture);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getWidth(), 1u);
    EXPECT_EQ(file->getFile().getObject(root->Images[2].Texture)->getWidth(), 2u);
    EXPECT_TRUE(registered("i0.png"));
    EXPECT_TRUE(registered("i2.png"));

    // The reference must be taken before the unload, since `first` is a plain pointer that keeps
    // nothing alive. i2's texture gets no such holder, and that is why it leaves the registry
    // while i0's stays.
    boost::intrusive_ptr<video::ITexture> kept(first); // someone else uses i0's texture
    EXPECT_EQ(m_manager->unload("main.vdae", false), 0);
    EXPECT_TRUE(registered("i0.png"));
    EXPECT_FALSE(registered("i2.png"));
    EXPECT_EQ(kept->getReferenceCount(), 2); // this test and the manager
}

// The setting is changed after the load, so it is its value at the time of the unload that
// decides. The file goes as before, but even textures with no other user stay registered.
TEST_F(ResFileTextureReleaseTest, WithoutAutoUnloadTheManagerKeepsThem)
{
    ASSERT_NE(m_manager->get("main.vdae", true), nullptr);
    m_manager->setAutoUnload(false);
    EXPECT_EQ(m_manager->unload("main.vdae", false), 0);
    EXPECT_TRUE(registered("i0.png"));
    EXPECT_TRUE(registered("i2.png"));
}

} // namespace

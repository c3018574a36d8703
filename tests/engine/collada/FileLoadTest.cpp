/*
 * Loads .vdae images built in memory and checks the records, header words and references that come
 * out. richScene() writes a file and expectRichScene() reads the same values back, so one content
 * can be run through streamed loading, in-place loading and different table orders; the two must
 * be changed together. Streamed loading drops the relocation table from the image, while in-place
 * loading keeps the file's layout, which is why expected offsets differ between them. References
 * in a loaded image are offsets into the shared res::Arena, and the last test checks them against
 * a file written byte by byte.
 */
#include "engine/collada/Arena.h"
#include "engine/collada/CResFileReader.h"
#include "engine/collada/File.h"
#include "engine/collada/SCollada.h"
#include "engine/io/CMemoryReadFile.h"
#include "tests/engine/collada/VdaeTestUtil.h"
#include "tests/engine/video/LogCapture.h"
#include "tools/vdae/VdaeWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace vitrel;
using namespace vitrel::collada;
using testsupport::VdaeInstance;
using testsupport::VdaeNode;
using testsupport::VdaePlace;
using testsupport::VdaeWriter;

namespace
{

// Reads by memcpy, as the image is a plain char buffer. `offset` counts from the start of the
// image, not of the file; in a streamed image the two differ past the table.
std::uint32_t imageWord(const res::File& file, std::uint32_t offset)
{
    std::uint32_t value;
    std::memcpy(&value, file.getImage() + offset, 4);
    return value;
}

// Takes an offset into the whole arena, the form that relocated references have, so it also
// reaches on-demand blocks, which lie outside the file's image.
std::uint32_t wordAt(std::uint32_t arenaOffset)
{
    std::uint32_t value;
    std::memcpy(&value, res::Arena::Base + arenaOffset, 4);
    return value;
}

// A null string becomes "(null)", as building a std::string from a null pointer is undefined.
std::string text(const res::String& s)
{
    return s.c_str() ? s.c_str() : "(null)";
}

// A scene with every library the loader's records describe, each field given a distinct value.
std::vector<std::uint8_t> richScene()
{
    VdaeWriter w;
    VdaeNode arm;
    arm.id = "arm";
    arm.position[0] = 4;
    arm.position[1] = 5;
    arm.position[2] = 6;
    arm.visible = false;
    // The fields are type, URL, external file, rendering layer and bound material indices. The
    // negative layer shows that the value is read as signed.
    arm.instances.push_back({2, "#morph", "other.vdae", -3, {}});
    VdaeNode body;
    body.id = "body";
    body.name = "Body";
    body.sid = "b";
    body.position[0] = 1;
    body.position[1] = 2;
    body.position[2] = 3;
    // These fractions are exact in binary floating point, so the checks can compare with ==.
    body.rotation[0] = 0.125f;
    body.rotation[1] = 0.25f;
    body.rotation[2] = 0.5f;
    body.rotation[3] = 0.75f;
    body.scale[0] = 2;
    body.scale[1] = 3;
    body.scale[2] = 4;
    body.userProperty = "prop=1";
    body.instances.push_back({3, "#g0", "", 5, {0, 1}});
    body.instances.push_back({9, "#fx", "", 7, {}});
    body.children.push_back(arm);
    VdaeNode lamp;
    lamp.id = "lamp";
    lamp.instances.push_back({4, "#light", "", 0, {}});
    testsupport::writeScene(w, {body, lamp});

    const VdaePlace root = w.root();
    w.put32(root + 16, 0);

    // array() writes a count and a pointer at the given place and returns the first record; ref()
    // writes a pointer that the loader relocates, while put32() writes a plain word that it leaves
    // alone.
    const VdaePlace anim = w.array(root + 36, 1, 32);
    w.refStr(anim, "anim");
    const VdaePlace info = w.alloc(24);
    w.put32(info + 16, 6);
    w.put32(info + 20, 3);
    w.ref(anim + 8, info);
    const VdaePlace channel = w.alloc(16);
    w.refStr(channel + 4, "body");
    w.put32(channel + 8, 14);
    // getSubIndex() reads 3 back from 0x203: the 2 in the next byte is not part of the index.
    w.put32(channel + 12, 0x203);
    w.ref(anim + 16, channel);
    // Not a reference: the value must come through relocation unchanged, which Track.raw() checks.
    w.put32(anim + 20, 0xDEAD);
    const VdaePlace selector = w.alloc(8);
    w.put32(selector, 2);
    w.put32(selector + 4, 3);
    w.ref(anim + 24, selector);
    const VdaePlace keys = w.alloc(4);
    w.put32(keys, 1);
    w.ref(anim + 28, keys);

    // Segments sit one step further away than the lists held in the root itself: the root points
    // to an eight-byte record, and that record holds the count and the pointer to the 24-byte
    // segments.
    const VdaePlace segments = w.alloc(8);
    w.ref(root + 48, segments);
    const VdaePlace segment = w.array(segments, 1, 24);
    w.put32(segment, 100);
    w.put32(segment + 4, 2500);

    w.refStr(w.array(root + 52, 1, 12), "clip");
    w.refStr(w.array(root + 60, 1, 28), "camera");

    const VdaePlace light = w.array(root + 68, 1, 24);
    w.refStr(light, "light");
    w.putFloats(light + 12, {0.5f, 0.25f, 1.0f});

    const VdaePlace image = w.array(root + 76, 2, 20);
    w.refStr(image, "img");
    w.refStr(image + 8, "tex.png");
    w.put32(image + 12, 1);
    // Records lie end to end, so image + 20 is the id of the second 20-byte record.
    w.refStr(image + 20, "img2");

    const VdaePlace effect = w.array(root + 84, 1, 116);
    w.refStr(effect, "fx-effect");
    // Offset 68 is the third of the effect's parameter lists, Params2; the others are left empty.
    const VdaePlace newParams = w.array(effect + 68, 2, 24);
    w.refStr(newParams, "diffuseSampler");
    w.put32(newParams + 4, 11);
    w.put32(newParams + 24 + 4, 6);

    const VdaePlace material = w.array(root + 92, 1, 36);
    w.refStr(material, "mat");
    w.refStr(material + 12, "#fx-effect");
    const VdaePlace params = w.array(material + 16, 1, 24);
    w.refStr(params + 4, "diffuse");
    w.put32(params + 8, 12);
    // The parameter's value goes through two pointers: params to sampler, sampler to slot, and the
    // slot holds image index 1, which is "img2".
    const VdaePlace sampler = w.alloc(4);
    const VdaePlace slot = w.alloc(4);
    w.put32(slot, 1);
    w.ref(sampler, slot);
    w.ref(params + 20, sampler);
    // All bits set reads back as index -1: the effect is named by its URL and not by index.
    w.put32(material + 24, 0xFFFFFFFF);

    const VdaePlace geometry = w.array(root + 100, 2, 16);
    w.refStr(geometry, "g0");
    w.refStr(geometry + 16, "g1");
    w.put32(geometry + 16 + 8, 1);

    const VdaePlace controller = w.array(root + 108, 1, 12);
    // Type 1 makes getMorph() return the record and getSkin() return null.
    w.put32(controller, 1);
    w.refStr(controller + 4, "morph");
    const VdaePlace morph = w.alloc(32);
    w.ref(controller + 8, morph);
    w.put32(morph + 16, 2);
    const VdaePlace targets = w.alloc(8);
    w.put32(targets, 0);
    w.put32(targets + 4, 1);
    w.ref(morph + 20, targets);
    const VdaePlace weights = w.alloc(8);
    w.putFloats(weights, {0.25f, 0.75f});
    w.ref(morph + 28, weights);

    const VdaePlace emitter = w.array(root + 116, 1, 144);
    w.refStr(emitter, "fx");
    w.put32(emitter + 80, 2);
    // The shape's second word stays unset, and the check expects a null MeshInstance.
    const VdaePlace shape = w.alloc(8);
    w.refStr(shape, "#body");
    w.ref(emitter + 84, shape);

    w.refStr(w.array(root + 124, 1, 232), "vnps");
    const VdaePlace force = w.array(root + 132, 1, 16);
    w.refStr(force, "wind");
    w.put32(force + 8, 1);
    w.refStr(w.array(root + 140, 1, 36), "coronas");
    return w.build();
}

// ASSERT_ macros leave this function but not the calling test, which goes on to its next
// statement. Here they guard the null and size conditions that later lines rely on before
// indexing.
void expectRichScene(const SCollada* root)
{
    ASSERT_NE(root, nullptr);
    // The version, the scene instance and the visual scene come from writeScene(), not from
    // richScene() itself.
    EXPECT_EQ(text(root->Version), "0,0,0,777");
    EXPECT_EQ(root->UpAxis, 1u);
    EXPECT_EQ(root->PostProcessed, 0u);

    ASSERT_EQ(root->Scene.size(), 1u);
    EXPECT_EQ(root->Scene[0].Type, 6u);
    EXPECT_EQ(text(root->Scene[0].get<SInstance>()->URL), "#scene");

    ASSERT_EQ(root->VisualScenes.size(), 1u);
    const SVisualScene& scene = root->VisualScenes[0];
    EXPECT_EQ(text(scene.Id), "scene");
    EXPECT_EQ(text(scene.Name), "Scene");
    ASSERT_EQ(scene.Nodes.size(), 2u);
    const SNode& body = scene.Nodes[0];
    EXPECT_EQ(text(body.Id), "body");
    EXPECT_EQ(text(body.Name), "Body");
    EXPECT_EQ(text(body.Sid), "b");
    EXPECT_EQ(body.Position, core::vector3d<float>(1, 2, 3));
    EXPECT_EQ(body.Rotation.X, 0.125f);
    EXPECT_EQ(body.Rotation.Y, 0.25f);
    EXPECT_EQ(body.Rotation.Z, 0.5f);
    EXPECT_EQ(body.Rotation.W, 0.75f);
    EXPECT_EQ(body.Scale, core::vector3d<float>(2, 3, 4));
    // Not set in richScene(): nodes are visible by default, which is why `arm` sets the flag to
    // false.
    EXPECT_NE(body.Visible, 0u);
    ASSERT_NE(body.UserProperty.get(), nullptr);
    EXPECT_EQ(text(body.UserProperty->Text), "prop=1");
    EXPECT_EQ(body.Billboard.get(), nullptr);

    ASSERT_EQ(body.Instances.size(), 2u);
    EXPECT_EQ(body.Instances[0].Type, 3u);
    const SInstanceGeometry* geometry = body.Instances[0].get<SInstanceGeometry>();
    // The external file was given as an empty string, and that is stored as a null reference, not
    // as an empty text.
    EXPECT_EQ(geometry->ExternalFile.get(), nullptr);
    EXPECT_EQ(text(geometry->URL), "#g0");
    EXPECT_EQ(geometry->RenderingLayer, 5);
    ASSERT_EQ(geometry->BoundMaterials.size(), 2u);
    EXPECT_EQ(geometry->BoundMaterials[0].MaterialIndex, 0u);
    EXPECT_EQ(geometry->BoundMaterials[1].MaterialIndex, 1u);
    EXPECT_EQ(body.Instances[1].Type, 9u);
    const SInstanceEmitter* emitterInstance = body.Instances[1].get<SInstanceEmitter>();
    EXPECT_EQ(text(emitterInstance->URL), "#fx");
    EXPECT_EQ(emitterInstance->RenderingLayer, 7);
    EXPECT_EQ(emitterInstance->Strings.size(), 0u);

    ASSERT_EQ(body.Children.size(), 1u);
    const SNode& arm = body.Children[0];
    EXPECT_EQ(text(arm.Id), "arm");
    EXPECT_EQ(arm.Name.get(), nullptr);
    EXPECT_EQ(arm.Position, core::vector3d<float>(4, 5, 6));
    EXPECT_EQ(arm.Visible, 0u);
    EXPECT_EQ(arm.Children.size(), 0u);
    ASSERT_EQ(arm.Instances.size(), 1u);
    const SInstanceController* skin = arm.Instances[0].get<SInstanceController>();
    EXPECT_EQ(text(skin->ExternalFile), "other.vdae");
    EXPECT_EQ(text(skin->URL), "#morph");
    EXPECT_EQ(skin->RenderingLayer, -3);
    EXPECT_EQ(text(scene.Nodes[1].Id), "lamp");
    EXPECT_EQ(scene.Nodes[1].Instances[0].Type, 4u);

    ASSERT_EQ(root->Animations.size(), 1u);
    const SAnimation& anim = root->Animations[0];
    EXPECT_EQ(text(anim.Id), "anim");
    EXPECT_EQ(anim.Samplers.data()->OutputType, 6u);
    EXPECT_EQ(anim.Samplers.data()->OutputComponentCount, 3u);
    EXPECT_EQ(text(anim.Channels.data()->TargetId), "body");
    EXPECT_EQ(anim.Channels.data()->ChannelType, SChannel::MORPH_WEIGHT);
    EXPECT_EQ(anim.Channels.data()->getSubIndex(), 3);
    EXPECT_EQ(anim.Track.raw(), 0xDEADu);
    EXPECT_EQ(anim.DefaultValue->Mask, 2u);
    EXPECT_EQ(anim.DefaultValue->Count, 3u);
    EXPECT_EQ(anim.OffsetScale->Type, 1u);
    EXPECT_EQ(root->Events.get(), nullptr);
    ASSERT_EQ(root->Segments->Count, 1);
    EXPECT_EQ(root->Segments->Segments.get()[0].Start, 100);
    EXPECT_EQ(root->Segments->Segments.get()[0].End, 2500);
    ASSERT_EQ(root->AnimationClips.size(), 1u);
    EXPECT_EQ(text(root->AnimationClips[0].Id), "clip");

    EXPECT_EQ(text(root->Cameras[0].Id), "camera");
    EXPECT_EQ(text(root->Lights[0].Id), "light");
    EXPECT_EQ(root->Lights[0].Color, core::vector3d<float>(0.5f, 0.25f, 1.0f));

    ASSERT_EQ(root->Images.size(), 2u);
    EXPECT_EQ(text(root->Images[0].Id), "img");
    EXPECT_EQ(text(root->Images[0].FileName), "tex.png");
    EXPECT_EQ(root->Images[0].Kind, 1u);
    EXPECT_EQ(text(root->Images[1].Id), "img2");

    ASSERT_EQ(root->Effects.size(), 1u);
    const SEffect& effect = root->Effects[0];
    EXPECT_EQ(text(effect.Id), "fx-effect");
    EXPECT_EQ(effect.Params0.size(), 0u);
    EXPECT_EQ(effect.Params1.size(), 0u);
    ASSERT_EQ(effect.getParamList(2).size(), 2u);
    EXPECT_EQ(text(effect.Params2[0].Name), "diffuseSampler");
    EXPECT_EQ(effect.Params2[0].Type, 11u);
    EXPECT_EQ(effect.Params2[1].Type, 6u);
    EXPECT_EQ(effect.Params3.size(), 0u);

    ASSERT_EQ(root->Materials.size(), 1u);
    const SMaterial& material = root->Materials[0];
    EXPECT_EQ(text(material.Id), "mat");
    EXPECT_EQ(material.ExternalFile.get(), nullptr);
    EXPECT_EQ(text(material.EffectURL), "#fx-effect");
    EXPECT_EQ(material.Effect.index(), -1);
    ASSERT_EQ(material.Params.size(), 1u);
    EXPECT_EQ(text(material.Params[0].Name), "diffuse");
    EXPECT_TRUE(SParam::isSampler(material.Params[0].Type));
    const SSamplerValue* sampler = material.Params[0].Value.as<SSamplerValue>();
    EXPECT_EQ(sampler->Slot->Image.index(), 1);

    ASSERT_EQ(root->Geometries.size(), 2u);
    EXPECT_EQ(text(root->Geometries[1].Id), "g1");
    EXPECT_EQ(root->Geometries[0].External, 0u);
    EXPECT_EQ(root->Geometries[1].External, 1u);

    ASSERT_EQ(root->Controllers.size(), 1u);
    const SController& controller = root->Controllers[0];
    EXPECT_EQ(text(controller.Id), "morph");
    EXPECT_EQ(controller.getSkin(), nullptr);
    const SMorph* morph = controller.getMorph();
    ASSERT_NE(morph, nullptr);
    EXPECT_EQ(morph->TargetCount, 2u);
    EXPECT_EQ(morph->Targets.get()[1].index(), 1);
    EXPECT_EQ(morph->Weights.get()[0], 0.25f);
    EXPECT_EQ(morph->Weights.get()[1], 0.75f);

    EXPECT_EQ(text(root->Emitters[0].Id), "fx");
    EXPECT_EQ(root->Emitters[0].MeshSource, 2u);
    EXPECT_EQ(text(root->Emitters[0].Shape->NodeURL), "#body");
    EXPECT_EQ(root->Emitters[0].Shape->MeshInstance.get(), nullptr);
    EXPECT_EQ(text(root->VNPSEmitters[0].Id), "vnps");
    EXPECT_EQ(text(root->Forces[0].Id), "wind");
    EXPECT_EQ(root->Forces[0].Kind, 1u);
    EXPECT_EQ(text(root->Coronas[0].Id), "coronas");
}

} // namespace

TEST(ResFileLoad, StreamedAndInPlaceLoadsGiveTheSameRecords)
{
    const std::vector<std::uint8_t> bytes = richScene();
    res::File streamed;
    ASSERT_EQ(test::loadStreamed(streamed, bytes), 0);
    EXPECT_TRUE(streamed.isLoaded());
    EXPECT_FALSE(streamed.isInPlace());
    EXPECT_EQ(streamed.getBlockCount(), 0u);
    expectRichScene(streamed.getRoot());

    res::File inPlace;
    ASSERT_EQ(inPlace.Init(bytes.data(), bytes.size()), 0);
    EXPECT_TRUE(inPlace.isInPlace());
    expectRichScene(inPlace.getRoot());
    // Both files are loaded at the same time, so each must have an image of its own.
    EXPECT_NE(streamed.getRoot(), inPlace.getRoot());
}

// The loader relocates cells as it reads them when the table lists them in ascending order, and
// after reading when it does not: both give the same records.
TEST(ResFileLoad, TheTablesOrderDoesNotMatter)
{
    const std::vector<std::uint8_t> written = richScene();
    // Word 16 of the header is the number of table entries, and the table starts at offset 60.
    // Entry 0, the header word at 24, stays first; the loop collects entries 1 to n - 1.
    const std::uint32_t n = testsupport::getWord(written, 16);
    std::vector<std::uint32_t> entries;
    for (std::uint32_t i = 1; i < n; ++i)
        entries.push_back(testsupport::getWord(written, 60 + 4 * i));
    std::vector<std::uint32_t> ascending = entries;
    std::sort(ascending.begin(), ascending.end());
    // If the writer already listed the cells in ascending order, the ascending case would test
    // nothing new.
    ASSERT_NE(ascending, entries);
    std::vector<std::uint32_t> descending(ascending.rbegin(), ascending.rend());
    for (const auto* order : {&ascending, &descending})
    {
        SCOPED_TRACE(order == &ascending ? "ascending" : "descending");
        std::vector<std::uint8_t> bytes = written;
        for (std::uint32_t i = 1; i < n; ++i)
            testsupport::setEntry(bytes, i, (*order)[i - 1]);
        res::File streamed;
        ASSERT_EQ(test::loadStreamed(streamed, bytes), 0);
        expectRichScene(streamed.getRoot());
        res::File inPlace;
        ASSERT_EQ(inPlace.Init(bytes.data(), bytes.size()), 0);
        expectRichScene(inPlace.getRoot());
    }
}

// Data larger than the pieces the loader reads at a time, with references across them.
TEST(ResFileLoad, ReferencesAcrossTheReadPieces)
{
    VdaeWriter w;
    testsupport::writeScene(w, {});
    const std::uint32_t size = 3u << 18;
    const VdaePlace data = w.alloc(size);
    // 3 << 18 is 786432 bytes, and the cells sit at both ends and around 262144 and 524288. Cell i
    // refers to cell 5 - i, so 0 and 786428 point at each other, as do 262080 and 524292, and
    // 262084 and 262144: in each pair one pointer leads forward and the other back.
    const std::uint32_t cells[] = {0, (1u << 18) - 64, (1u << 18) - 60, 1u << 18, (2u << 18) + 4, size - 4};
    for (std::uint32_t i = 0; i < 6; ++i)
        w.ref(data + cells[i], data + cells[5 - i]);
    const std::vector<std::uint8_t> bytes = w.build();
    res::File file;
    ASSERT_EQ(test::loadStreamed(file, bytes), 0);
    // Streamed, the data behind the 60-byte header moves down by the size of the table. With a
    // six-entry table ending at 84, file offset 100 would become image offset 60 + (100 - 84) =
    // 76.
    const std::uint32_t dataAt = file.getImageOffset() + 60 + (w.fileOffset(data) - w.layout().tableEnd);
    for (std::uint32_t i = 0; i < 6; ++i)
    {
        std::uint32_t value;
        std::memcpy(&value, res::Arena::Base + dataAt + cells[i], 4);
        EXPECT_EQ(value, dataAt + cells[5 - i]) << "cell " << i;
    }
}

TEST(ResFileLoad, ThroughAnEngineFile)
{
    std::vector<std::uint8_t> bytes = richScene();
    // The vector keeps owning the bytes, so it has to outlive `file`.
    io::IReadFile* file =
        io::createMemoryReadFile(bytes.data(), static_cast<long>(bytes.size()), "scene.vdae", false);
    // The name given to the engine file passes through the reader into the loaded file.
    CResFileReader reader(file);
    EXPECT_STREQ(reader.getName(), "scene.vdae");
    res::File loaded;
    EXPECT_EQ(loaded.Init(&reader), 0);
    expectRichScene(loaded.getRoot());
    EXPECT_STREQ(loaded.getName(), "scene.vdae");
    file->drop();
}

// The header words after loading, worked by hand from the layout: streamed, a file offset o past
// the table lies at image offset o − 4n; in place the image is the file.
TEST(ResFileLoad, HeaderAfterRelocation)
{
    VdaeWriter w;
    testsupport::writeScene(w, {});
    std::vector<std::uint8_t> bytes = w.build();
    testsupport::setWord(bytes, 4, 0x00050000); // flags 5 in the high half-word
    const testsupport::VdaeLayout& l = w.layout();

    res::File streamed;
    ASSERT_EQ(test::loadStreamed(streamed, bytes), 0);
    // The loader adds bit 15 of the flags half-word, which is bit 31 of the word: flags 0x0005
    // become 0x8005.
    EXPECT_EQ(imageWord(streamed, 4), 0x80050000u);
    EXPECT_EQ(imageWord(streamed, 32), streamed.getImageOffset() + 60 + (l.root - l.tableEnd));
    // The table is not part of a streamed image, so its pointer is cleared.
    EXPECT_EQ(imageWord(streamed, 24), 0u);
    // One four-byte word per table entry is dropped, and the arena block is exactly as large as
    // what remains.
    EXPECT_EQ(streamed.getImageSize(), l.size - 4 * l.relocationCount);
    EXPECT_EQ(res::Arena::Instance().sizeOf(streamed.getImageOffset()), streamed.getImageSize());
    EXPECT_EQ(reinterpret_cast<char*>(streamed.getRoot()), streamed.getImage() + 60 + (l.root - l.tableEnd));

    res::File inPlace;
    ASSERT_EQ(inPlace.Init(bytes.data(), bytes.size()), 0);
    EXPECT_EQ(imageWord(inPlace, 4), 0x80050000u);
    // No shift here: the table stays, so the root is at its file offset.
    EXPECT_EQ(imageWord(inPlace, 32), inPlace.getImageOffset() + l.root);
    EXPECT_EQ(imageWord(inPlace, 24), inPlace.getImageOffset() + 60);
    // The in-place table's entries become the arena offsets of their slots.
    EXPECT_EQ(imageWord(inPlace, 60), inPlace.getImageOffset() + 24);
    EXPECT_EQ(imageWord(inPlace, 64), inPlace.getImageOffset() + 32);
}

TEST(ResFileLoad, RelocatingTwiceChangesNothing)
{
    const std::vector<std::uint8_t> bytes = richScene();
    for (bool inPlace : {false, true})
    {
        SCOPED_TRACE(inPlace ? "in place" : "streamed");
        res::File file;
        ASSERT_EQ(inPlace ? file.Init(bytes.data(), bytes.size()) : test::loadStreamed(file, bytes), 0);
        const std::vector<char> before(file.getImage(), file.getImage() + file.getImageSize());
        // Init() without arguments runs the relocation on the image already held. Adding the image
        // offset a second time would spoil the references, so the whole image is compared byte by
        // byte.
        EXPECT_EQ(file.Init(), 0);
        EXPECT_EQ(std::vector<char>(file.getImage(), file.getImage() + file.getImageSize()), before);
        expectRichScene(file.getRoot());
    }
}

TEST(ResFileLoad, OneEntryLeavesTheRootFieldUnrelocated)
{
    VdaeWriter w;
    // Leaves the root word at 32 out of the table, so the one entry left is the table pointer at
    // 24.
    w.setListRoot(false);
    std::vector<std::uint8_t> bytes = w.build();
    ASSERT_EQ(w.layout().relocationCount, 1u);
    res::File file;
    ASSERT_EQ(test::loadStreamed(file, bytes), 0);
    EXPECT_EQ(imageWord(file, 32), w.layout().root);
    // The word still holds a file offset. Treating it as an arena offset would point into
    // unrelated memory, so the caller gets null.
    EXPECT_EQ(file.getRoot(), nullptr);
}

TEST(ResFileLoad, WrongMagicIsMinusOneFromTheRelocationAndOneFromTheLoads)
{
    std::vector<std::uint8_t> bytes = richScene();
    bytes[3] = 'X';
    test::LogCapture log;
    res::File file;
    EXPECT_EQ(test::loadStreamed(file, bytes), 1);
    EXPECT_EQ(file.Init(bytes.data(), bytes.size()), 1);
    EXPECT_FALSE(file.isLoaded());
    EXPECT_EQ(file.getImage(), nullptr);
    // After the failed loads there is no image, and the bare relocation call returns -1 where the
    // loads returned 1.
    EXPECT_EQ(file.Init(), -1);
}

TEST(ResFileLoad, ObjectsLiveInTheFilesSideTable)
{
    struct Counted : IReferenceCounted
    {
    };
    // Counts deletions in a variable of the test, so they can be checked after the object is gone.
    struct Owned
    {
        explicit Owned(int* d) : deleted(d) {}
        ~Owned() { ++*deleted; }
        int* deleted;
    };
    struct Slots
    {
        res::ObjectSlot<Counted> counted;
        res::ObjectSlot<Owned> owned;
        res::ObjectSlot<int> shared;
    };

    res::File file;
    ASSERT_EQ(test::loadStreamed(file, richScene()), 0);
    // Lays the cells over header words from offset 40 of the loaded image. The pointer is of no
    // use after release().
    Slots* slots = reinterpret_cast<Slots*>(file.getImage() + 40);
    // A run-time cell holds whatever the file had there: it names nothing of this file.
    slots->counted.setRaw(1);
    EXPECT_EQ(file.getObject(slots->counted), nullptr);

    Counted* counted = new Counted;
    file.setObject(slots->counted, counted);
    // setObject() takes a reference of its own: one comes from `new`, one is held by the file.
    EXPECT_EQ(counted->getReferenceCount(), 2);
    EXPECT_EQ(file.getObject(slots->counted), counted);
    int deleted = 0;
    // A unique_ptr hands ownership to the file. The second call deletes the object from the first,
    // which is why `deleted` is 1 afterwards.
    file.setObject(slots->owned, std::make_unique<Owned>(&deleted));
    file.setObject(slots->owned, std::make_unique<Owned>(&deleted));
    EXPECT_EQ(deleted, 1);
    // A plain pointer is stored without ownership; a static int must not be deleted.
    static int singleton = 7;
    file.setObject(slots->shared, &singleton);
    EXPECT_EQ(file.getObject(slots->shared), &singleton);
    // Another cell with the same entry number does not see the object.
    res::ObjectSlot<Counted> other = slots->counted;
    // The copy holds the same number at another address, so the lookup must also check which cell
    // is asking.
    EXPECT_EQ(file.getObject(other), nullptr);

    // Storing null empties the cell and gives the file's reference back.
    file.setObject(slots->counted, static_cast<Counted*>(nullptr));
    EXPECT_EQ(counted->getReferenceCount(), 1);
    EXPECT_EQ(file.getObject(slots->counted), nullptr);
    file.setObject(slots->counted, counted);
    // release() drops the counted object and deletes the second Owned, taking `deleted` from 1 to
    // 2. The test's own reference to `counted` remains until drop().
    file.release();
    EXPECT_EQ(counted->getReferenceCount(), 1);
    EXPECT_EQ(deleted, 2);
    counted->drop();
}

// One file laid out byte by byte from the format, without the writer: 60-byte header, six table
// entries, a string table holding the version, the 188-byte root record, a data record, the
// external-name record (length 1: no external file), two on-demand blocks sharing one buffer and
// an 8-byte trailing part.
//
//   file offset  content
//     0          header
//    60          table: 24, 32, 100 (root's version), 288, 292 (data record), 340 (inside block 1)
//    84          string table: length 10, "0,0,0,777\0" padded to 12
//   100          root record (188 bytes), version -> 88
//   288          data record: -> block 1 (file offset 332), -> the version string (88)
//   296          external-name record: length 1, one zero byte padded to 4
//   304          on-demand start: descriptors {12, 320}, {12, 332}
//   320          block 0: flag 1, payload 0xA0A0A0A0, 0xA1A1A1A1
//   332          block 1: flag 2, payload 0xB1, -> data record (288)
//   344          trailing part, not loaded
//   352          end of file
//
// Streamed, a byte at file offset o >= 84 lies at image offset o - 24; block 1 begins 12 bytes
// after block 0 in the shared buffer; a reference to block 1 becomes its payload (block + 4); the
// entry at 340 is a slot 8 bytes into block 1.
TEST(ResFileLoad, AFileLaidOutByteByByte)
{
    std::vector<std::uint8_t> bytes(352, 0);
    // Writes the least significant byte first: put(8, 60) stores 3C 00 00 00 at offsets 8 to 11.
    const auto put = [&bytes](std::uint32_t at, std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    bytes[0] = 0x42;
    bytes[1] = 0x52;
    bytes[2] = 0x45;
    bytes[3] = 0x53;
    bytes[4] = 0x34; // not read
    bytes[5] = 0x12;
    bytes[6] = 0x03; // flags 0x0003: kept, bit 15 added
    bytes[7] = 0x00;
    put(8, 60);
    put(12, 352);
    put(16, 6);
    put(20, 0);
    put(24, 60);
    put(28, 84);
    put(32, 100);
    put(36, 296);
    put(44, 40); // on-demand size: descriptors 16, blocks 12 and 12
    put(48, 2);
    put(52, 0);
    put(56, 8);
    const std::uint32_t entries[6] = {24, 32, 100, 288, 292, 340};
    for (std::uint32_t i = 0; i < 6; ++i)
        put(60 + 4 * i, entries[i]);
    // The length 10 counts the nine characters and the terminator. References to the string use
    // 88, past the length word at 84.
    put(84, 10);
    const char version[] = "0,0,0,777";
    std::memcpy(&bytes[88], version, sizeof version);
    put(100, 88);
    // Refers to the start of block 1, flag word included; after loading the reference leads to the
    // payload instead.
    put(288, 332);
    put(292, 88);
    put(296, 1);
    // Each descriptor is a size and a file offset; block 1 follows block 0 directly at 320 + 12 =
    // 332.
    put(304, 12);
    put(308, 320);
    put(312, 12);
    put(316, 332);
    put(320, 1);
    put(324, 0xA0A0A0A0);
    put(328, 0xA1A1A1A1);
    put(332, 2);
    put(336, 0xB1);
    put(340, 288);
    for (std::uint32_t at = 344; at < 352; ++at)
        bytes[at] = 0xEE;

    res::File file;
    ASSERT_EQ(test::loadStreamed(file, bytes), 0);
    const std::uint32_t image = file.getImageOffset();
    // 352 - 24 - 40 - 8 = 280: the table, the on-demand part and the trailing part stay out of the
    // image.
    EXPECT_EQ(file.getImageSize(), 352u - 4 * 6 - 40 - 8);
    EXPECT_EQ(file.getOnDemandStart(), 304u);
    EXPECT_EQ(file.getTrailingSize(), 8u);
    EXPECT_EQ(imageWord(file, 4) & 0xFFFFu, 0x1234u);
    EXPECT_EQ(imageWord(file, 4) >> 16, 0x8003u);
    EXPECT_EQ(imageWord(file, 32), image + 100 - 24);
    ASSERT_NE(file.getRoot(), nullptr);
    EXPECT_STREQ(file.getRoot()->Version.c_str(), "0,0,0,777");
    // The characters are at image offset 88 - 24 = 64, and raw() shows the arena offset that the
    // cell holds.
    EXPECT_EQ(file.getRoot()->Version.raw(), image + 88 - 24);

    ASSERT_EQ(file.getBlockCount(), 2u);
    const std::uint32_t block0 = file.getBlockOffset(0);
    const std::uint32_t block1 = file.getBlockOffset(1);
    EXPECT_EQ(block1 - block0, 12u);
    EXPECT_EQ(wordAt(block0), 1u);
    EXPECT_EQ(wordAt(block0 + 4), 0xA0A0A0A0u);
    EXPECT_EQ(wordAt(block1), 2u);
    EXPECT_EQ(wordAt(block1 + 4), 0xB1u);
    // The slot at 340 lies in the on-demand part, outside the image, yet it is relocated too: the
    // data record is at 288 - 24 = 264 in the image.
    EXPECT_EQ(wordAt(block1 + 8), image + 288 - 24);
    EXPECT_EQ(imageWord(file, 288 - 24), block1 + 4);
    EXPECT_EQ(imageWord(file, 292 - 24), image + 88 - 24);
    // The external-name record and the unlisted words are copied as they are.
    EXPECT_EQ(imageWord(file, 296 - 24), 1u);
}

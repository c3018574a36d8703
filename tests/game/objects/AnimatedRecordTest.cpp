// The animated object's record (component 12): its fields in stream order through the record
// factory, and hostile records that must be refused without reading past their bytes.

#include "engine/io/CMemoryStream.h"
#include "game/objects/CComponentAnimated.h"
#include "game/objects/GenerateComponentTemplate.h"
#include "tests/engine/video/LogCapture.h"
#include "tools/gol/AnimationRecordWriter.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using testsupport::AnimatedRecord;
using testsupport::GolBytes;

std::unique_ptr<IComponentBase> Read(const GolBytes& bytes, CMemoryStream** keep = nullptr)
{
    // The stream is static so that the pointer handed out through `keep` is still valid after the
    // return. The next call replaces it, so only the latest pointer may be used.
    static std::unique_ptr<CMemoryStream> stream;
    stream.reset(new CMemoryStream(bytes.Data().data(), static_cast<unsigned int>(bytes.Size()), false));
    if (keep)
        *keep = stream.get();
    return std::unique_ptr<IComponentBase>(GenerateComponentTemplate(12, stream.get()));
}

TEST(AnimatedRecord, FieldsAreReadInStreamOrderAndTheRecordEndsWhereItsBytesEnd)
{
    AnimatedRecord record;
    record.animationFile = "door.vdae";
    record.defaultClip = "open";
    // Both fractions used here, -2.5 and 0.5, are exact in binary, so the test can compare floats
    // for equality.
    record.defaultSpeed = -2.5f;
    record.defaultLoop = true;
    record.mixing = true;
    record.blending = false;
    // The second filter has no nodes and must still come back as an entry of its own.
    record.filters = {{{"Bip01_Head", 1.0f}, {"Bip01_Spine1", 0.5f}}, {}};
    record.reserved = 7;
    record.updateCollision = true;
    record.interpolateKeys = false;
    GolBytes bytes = record.Write();
    bytes.Byte(0xA5); // what follows the record
    CMemoryStream* stream = nullptr;
    std::unique_ptr<IComponentBase> read = Read(bytes, &stream);
    const auto* animated = dynamic_cast<const CComponentAnimated*>(read.get());
    ASSERT_NE(animated, nullptr);
    EXPECT_EQ(animated->animationFile, "door.vdae");
    EXPECT_EQ(animated->defaultClip, "open");
    EXPECT_EQ(animated->defaultSpeed, -2.5f);
    EXPECT_TRUE(animated->defaultLoop);
    EXPECT_TRUE(animated->mixing);
    EXPECT_FALSE(animated->blending);
    ASSERT_EQ(animated->filters.size(), 2u);
    ASSERT_EQ(animated->filters[0].nodes.size(), 2u);
    EXPECT_EQ(animated->filters[0].nodes[1].nodeName, "Bip01_Spine1");
    EXPECT_EQ(animated->filters[0].nodes[1].weight, 0.5f);
    EXPECT_TRUE(animated->filters[1].nodes.empty());
    EXPECT_EQ(animated->reserved, 7);
    EXPECT_TRUE(animated->updateCollision);
    EXPECT_FALSE(animated->interpolateKeys);
    // One less than the size means the reader stopped just before the trailing 0xA5.
    EXPECT_EQ(stream->GetPos(), static_cast<int>(bytes.Size()) - 1);
}

TEST(AnimatedRecord, HostileRecordsAreRefusedWithALogLine)
{
    // The six fields in front of the filter list, all valid, so the refusal in the cases built on
    // them comes from what is appended.
    const GolBytes head = GolBytes().Str("a.vdae").Str("").Float(1.0f).Flag(false).Flag(false).Flag(true);
    struct Case
    {
        const char* what;
        GolBytes bytes;
    };
    // A negative count refuses the whole record here, whereas the cinematic record reads one as an
    // empty list. The last case announces a 40-character name and supplies one byte.
    const Case cases[] = {
        {"negative filter count", GolBytes(head).Count(-1).Byte(0).Flag(false).Flag(true)},
        {"filter count beyond the bytes left", GolBytes(head).Count(0x40000000).Byte(0)},
        {"negative count inside a filter", GolBytes(head).Count(1).Count(-5).Byte(0).Flag(false).Flag(true)},
        {"cut inside the last flag", GolBytes(head).Count(0).Byte(0).Flag(false)},
        {"cut inside the file name", GolBytes().Short(40).Byte('a')},
    };
    for (const Case& c : cases)
    {
        // A fresh capture for each case, so a line logged by an earlier one cannot satisfy the
        // check.
        vitrel::test::LogCapture log;
        EXPECT_EQ(Read(c.bytes), nullptr) << c.what;
        EXPECT_FALSE(log.entries.empty()) << c.what;
    }
}

} // namespace

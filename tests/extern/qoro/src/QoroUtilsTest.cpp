// Loading data sources by file name: decoder choice by extension and the loading-flag dispatch.
#include "EmitterFixture.h"
#include "QoroFileFixtures.h"

#include "extern/qoro/src/DataObj.h"
#include "extern/qoro/src/DecoderMSWav.h"
#include "extern/qoro/src/DecoderInterface.h"
#include "extern/qoro/src/QoroUtils.h"
#include "extern/qoro/src/StreamCFile.h"
#include "tools/wav/WavWriter.h"

namespace
{

using qoro::QoroUtils;

// The text after the last dot must equal a known extension in full, whatever its case: "x.mpc8"
// does not pass as mpc, and in "a.b/file" the last dot belongs to a directory, so nothing matches
// and the result is -1.
TEST(QoroUtilsTest, DecoderTypeComesFromTheWholeLastExtension)
{
    struct ExtensionCase
    {
        const char* path;
        int type;
    };
    const ExtensionCase cases[] = {
        {"a.wav", 1},         {"music/theme.OGG", 2}, {"x.ogg", 2},  {"x.mpc", 3},     {"x.QrN", 4},
        {"x.mpc8", -1},       {"x.wav.bak", -1},      {"noext", -1}, {"a.b/file", -1}, {"x.", -1},
        {"dir.wav/x.ogg", 2},
    };
    for (const ExtensionCase& c : cases)
        EXPECT_EQ(QoroUtils::DecoderTypeFromExtension(c.path), c.type) << c.path;
    EXPECT_EQ(QoroUtils::DecoderTypeFromExtension(nullptr), -1);
}

class QoroUtilsLoadTest : public qoro_test::EmitterTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the registrations below already use the
        // engine. They expect id 1 since type 0 is taken: the flag test meets it as the memory
        // stream and the raw PCM decoder.
        EmitterTest::SetUp();
        // Stream 1 is the file stream, decoder 1 the WAV decoder, as in a running engine.
        ASSERT_EQ(engine->RegisterStreamType(&qoro::StreamCFileFactory), 1);
        ASSERT_EQ(engine->RegisterDecoderType(&qoro::DecoderMSWavFactory), 1);
        path = dir.Write(
            "s.wav",
            testsupport::WavWriter().Pcm(1, 8000, 16).Data(testsupport::WavWriter::Ramp16(5, 300)).Bytes());
    }

    // The cast is unchecked, so a test must first establish that the handle refers to a loaded
    // source.
    static qoro::DataObj* Source(qoro::DataHandle& h)
    {
        return static_cast<qoro::DataObj*>(h.GetObjectPointer());
    }

    qoro_test::TempDir dir;
    std::string path;
};

TEST_F(QoroUtilsLoadTest, FlagsChooseHowTheSourceIsHeld)
{
    struct FlagCase
    {
        int flags;
        int streamType;
        int decoderType;
        bool readyAtOnce;
    };
    // Value 3 is a choice of its own, not 1 and 2 combined: 2 leaves decoder 0, while 3 keeps
    // decoder 1. In 0x10001 the low part picks the same holding as 1, and the high bit only defers
    // the work.
    const FlagCase cases[] = {
        {0, 1, 1, true},        // streamed from the file
        {1, 0, 1, true},        // the file in memory
        {3, 0, 1, true},        // in memory, not decoded
        {2, 0, 0, true},        // decoded to raw PCM
        {0x10001, 0, 1, false}, // asynchronous, to memory: completed by a sources pass
    };
    for (const FlagCase& c : cases)
    {
        SCOPED_TRACE(c.flags);
        qoro::DataHandle h = QoroUtils::LoadDataSourceFromFileEx(
            path.c_str(), 1, static_cast<qoro::QoroSourceLoadingFlags>(c.flags), 0);
        ASSERT_TRUE(engine->IsValid(h));
        EXPECT_EQ(engine->IsReady(h), c.readyAtOnce);
        // Lets the asynchronous case finish. The stream, decoder and track fields are read after
        // this pass because they need not be filled in before it; for the other cases the pass
        // must change nothing.
        internal->UpdateSources();
        EXPECT_TRUE(engine->IsReady(h));
        EXPECT_EQ(Source(h)->m_stream->GetType(), c.streamType);
        EXPECT_EQ(Source(h)->m_decoder->GetType(), c.decoderType);
        EXPECT_EQ(Source(h)->m_trackParams.numSamples, 300);
        // Whatever the holding, the emitter plays the same frames.
        qoro_test::FakeVoice* voice = nullptr;
        qoro::EmitterHandle e = Create(h, voice);
        engine->Play(e, false, 0.0f);
        Pass();
        EXPECT_EQ(voice->uploaded, testsupport::WavWriter::Ramp16(5, 300));
    }
}

// Failure is reported through the handle, whose id is -1. The output is captured meanwhile to keep
// expected messages out of the test log.
TEST_F(QoroUtilsLoadTest, MissingEmptyAndUnknownFilesGiveTheInvalidHandle)
{
    const std::string empty = dir.Write("e.wav", std::vector<uint8_t>());
    testing::internal::CaptureStdout();
    EXPECT_EQ(QoroUtils::LoadDataSourceFromFileToRAM(dir.File("none.wav").c_str(), 1, 0).GetId(), -1);
    EXPECT_EQ(QoroUtils::LoadDataSourceFromFileToRAM(empty.c_str(), 1, 0).GetId(), -1);
    EXPECT_EQ(QoroUtils::LoadDataSourceFromFileAutoDetectDecoder(dir.File("s.wav.bak").c_str(), 0).GetId(),
              -1);
    // Decoder type 5 has no factory in any engine.
    EXPECT_EQ(QoroUtils::LoadDataSourceFromFileEx(path.c_str(), 5, qoro::QORO_SOURCE_LOAD_TO_RAM, 0).GetId(),
              -1);
    testing::internal::GetCapturedStdout();
    // A good load after the failures shows that they left the engine usable, and the second
    // argument must arrive as the source's group.
    qoro::DataHandle h = QoroUtils::LoadDataSourceFromFileAutoDetectDecoderEx(
        path.c_str(), 3, qoro::QORO_SOURCE_LOAD_TO_RAM, nullptr);
    EXPECT_TRUE(engine->IsReady(h));
    EXPECT_EQ(Source(h)->m_group, 3);
}

} // namespace

/*
 * Checks how the engine loads, converts and destroys data sources, using raw PCM files filled with
 * a known byte pattern. The fixture starts an engine with no update thread, so asynchronous loads
 * and destruction wait until a test calls Pass, and the checks can look at the state before and
 * after it. Its helpers write a file, load it and read a source's stream back for comparison with
 * the pattern. Type ids in the load calls depend on the order of registration in SetUp. The last
 * test replaces this engine with one initialised through the public facade.
 */
#include "QoroFileFixtures.h"
#include "QoroTestFakes.h"

#include "extern/qoro/src/DataObj.h"
#include "extern/qoro/src/DecoderRaw.h"
#include "extern/qoro/src/FileSystemInterface.h"
#include "extern/qoro/src/QoroEngine.h"
#include "extern/qoro/src/QoroEngineInternal.h"
#include "extern/qoro/src/StreamCFile.h"
#include "extern/qoro/src/StreamMemoryBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

using qoro::DataHandle;
using qoro::DataObj;
using qoro::QoroSourceLoadingFlags;
using qoro::StreamCursorInterface;
using qoro::TrackParams;
using qoro_test::Pattern;
using qoro_test::TempDir;

bool Contains(const std::string& text, const std::string& fragment)
{
    return text.find(fragment) != std::string::npos;
}

/// One second of 16-bit mono at 8000 Hz: 16000 bytes.
TrackParams OneSecondMono()
{
    TrackParams params;
    params.numChannels = 1;
    params.samplingRate = 8000;
    params.bitsPerSample = 16;
    params.numSamples = 8000;
    return params;
}

/// An engine with the real memory and file streams (ids 0, 1) and the raw decoder (id 0), no
/// update thread: the test runs the passes.
class DataSourceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        engine = qoro::QoroEngine::GetQoroEngine();
        ASSERT_NE(engine, nullptr);
        qoro::QoroEngine::GetInternal()->SetDriverFactory(&qoro_test::CreateFakeDriver);
        // Initialises the internal object and not the facade, whose Initialize would register the
        // built-in types itself and start the update thread. The ids asserted below and the manual
        // passes depend on neither having happened.
        qoro::QoroEngine::GetInternal()->Initialize();
        ASSERT_EQ(engine->RegisterStreamType(&qoro::StreamMemoryBufferFactory), 0);
        ASSERT_EQ(engine->RegisterStreamType(&qoro::StreamCFileFactory), 1);
        ASSERT_EQ(engine->RegisterDecoderType(&qoro::DecoderRawFactory), 0);
    }
    void TearDown() override
    {
        // The engine is a singleton, so it must be gone before the next test asks for a fresh one.
        // Handles local to a test body have already been destroyed when this runs.
        qoro::QoroEngine::DestroyQoroEngine();
        EXPECT_EQ(qoro::QoroEngine::GetInternal(), nullptr);
    }

    // Runs one engine update on the calling thread. Queued loads and destructions take effect
    // here, which makes their timing exact.
    void Pass() { engine->UpdateThreaded(); }

    /// Writes `size` pattern bytes and returns the file's path.
    std::string WriteFile(const std::string& name, int size)
    {
        return dir.Write(name, Pattern(static_cast<std::size_t>(size)));
    }

    DataHandle LoadFile(const std::string& path, TrackParams params, int group = 0)
    {
        // Stream type 1 reads the path as a file and decoder 0 is raw PCM. Raw data has no header,
        // so `params` is the only source of its format.
        return engine->LoadDataSource(1, const_cast<char*>(path.c_str()), 0, &params, group);
    }

    DataHandle LoadFileAsync(const std::string& path, TrackParams params, unsigned flags)
    {
        return engine->LoadDataSourceAsync(1, const_cast<char*>(path.c_str()), 0, &params, 0,
                                           static_cast<QoroSourceLoadingFlags>(flags));
    }

    /// The data source behind a live handle that has found it.
    static DataObj* Source(const DataHandle& handle)
    {
        return static_cast<DataObj*>(handle.GetObjectPointer());
    }

    /// Every byte of a data source's stream.
    static std::vector<uint8_t> StreamBytes(const DataHandle& handle)
    {
        DataObj* source = Source(handle);
        // Reads through a cursor of its own. The vector starts at the stream's declared size and
        // shrinks to what Read returned, so a short read shows up as a size difference in the
        // caller's comparison.
        std::vector<uint8_t> bytes(static_cast<std::size_t>(source->m_stream->Size()));
        StreamCursorInterface* cursor = source->m_stream->CreateNewCursor();
        if (!cursor)
            return {};
        bytes.resize(static_cast<std::size_t>(cursor->Read(bytes.data(), static_cast<int>(bytes.size()))));
        source->m_stream->DestroyCursor(cursor);
        return bytes;
    }

    int Count()
    {
        // Sixteen slots are ample, as the tests using this expect two sources at most.
        DataHandle all[16];
        return engine->GetAllDataSources(all, 16);
    }

    // As a member, the directory outlives TearDown, so files are still there while the engine may
    // be streaming from them.
    TempDir dir;
    qoro::QoroEngine* engine = nullptr;
};

TEST_F(DataSourceTest, LoadsAFileStreamedAtOnce)
{
    TrackParams params = OneSecondMono();
    params.numSamples = 16000;
    params.samplingRate = 8000;
    // 16000 mono frames at 8000 Hz last 2 seconds and take 32000 bytes. Group 259 does not fit in
    // a byte, where it would become 3, so the check below also shows that the group is kept whole.
    DataHandle handle = LoadFile(WriteFile("a.pcm", 32000), params, 259);
    ASSERT_GE(handle.GetId(), 1);
    EXPECT_TRUE(engine->IsReady(handle));
    EXPECT_FLOAT_EQ(engine->GetDuration(handle), 2.0f);
    qoro::DebugChunk_dataSource info{};
    Source(handle)->GetDebugInfo(info);
    EXPECT_EQ(info.streamType, 1);
    EXPECT_EQ(info.decoderType, 0);
    EXPECT_EQ(info.group, 259);
    EXPECT_EQ(info.numChannels, 1);
    // Both values are -1 until they are set.
    EXPECT_EQ(engine->GetUid(handle), -1);
    EXPECT_EQ(engine->GetUserData(handle), -1);
}

TEST_F(DataSourceTest, SynchronousLoadFailures)
{
    const std::string path = WriteFile("a.pcm", 100);
    TrackParams params = OneSecondMono();
    struct Case
    {
        const char* what;
        int streamType;
        std::string streamParam;
        int decoderType;
        TrackParams* decoderParam;
        bool message;
    };
    // Registered types that fail on their input print the warning; an unregistered type id is
    // refused without it. The null decoder parameter leaves the raw decoder with no channel count.
    const Case cases[] = {
        {"missing file", 1, dir.File("missing.pcm"), 0, &params, true},
        {"decoder without channels", 1, path, 0, nullptr, true},
        {"unregistered decoder", 1, path, 5, &params, false},
        {"unregistered stream", 4, path, 0, &params, false},
    };
    for (const Case& c : cases)
    {
        testing::internal::CaptureStdout();
        DataHandle handle = engine->LoadDataSource(c.streamType, const_cast<char*>(c.streamParam.c_str()),
                                                   c.decoderType, c.decoderParam, 0);
        // Pushes buffered output out before the capture ends, so that the message is not missed.
        std::fflush(stdout);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(handle.GetId(), -1) << c.what;
        EXPECT_EQ(Contains(out, "[QORO W2] Could not create DataSource\n"), c.message) << c.what;
    }
    // No pass has run, so a failed load must not leave even a queued source behind.
    EXPECT_EQ(Count(), 0);
}

TEST_F(DataSourceTest, AsynchronousLoadsCompleteOnThePassByLoadingMode)
{
    // The header claims one second (16000 bytes) but the file holds 10000: decoding into memory
    // keeps the whole second, the missing part silent.
    const std::string path = WriteFile("a.pcm", 10000);
    struct Case
    {
        const char* what;
        unsigned flags;
        int streamType;
        int streamSize;
    };
    // Streaming keeps the file stream (type 1). The two other modes replace it with a memory
    // stream (type 0), holding either the 10000 encoded bytes or the full 16000 bytes of decoded
    // audio.
    const Case cases[] = {
        {"streamed", 0x10000, 1, 10000},
        {"load to RAM", 0x10001, 0, 10000},
        {"load and decode", 0x10002, 0, 16000},
    };
    for (const Case& c : cases)
    {
        DataHandle handle = LoadFileAsync(path, OneSecondMono(), c.flags);
        ASSERT_GE(handle.GetId(), 1) << c.what;
        // Before the pass the handle is valid but not ready, and the duration is still 0.
        EXPECT_TRUE(engine->IsValid(handle)) << c.what;
        EXPECT_FALSE(engine->IsReady(handle)) << c.what;
        EXPECT_EQ(engine->GetDuration(handle), 0.0f) << c.what;
        Pass();
        ASSERT_TRUE(engine->IsReady(handle)) << c.what;
        // The duration follows the declared 8000 frames, so it is one second in each mode although
        // the file holds less.
        EXPECT_FLOAT_EQ(engine->GetDuration(handle), 1.0f) << c.what;
        DataObj* source = Source(handle);
        EXPECT_EQ(source->m_stream->GetType(), c.streamType) << c.what;
        EXPECT_EQ(source->m_stream->Size(), c.streamSize) << c.what;
        EXPECT_EQ(source->m_decoder->GetType(), 0) << c.what;
        std::vector<uint8_t> expected = Pattern(10000);
        // Pads with zeros only in the decoded case, from 10000 to 16000 bytes; for the other two
        // the size is already right.
        expected.resize(static_cast<std::size_t>(c.streamSize), 0);
        EXPECT_EQ(StreamBytes(handle), expected) << c.what;
        engine->ReleaseDatasource(handle);
        Pass();
        EXPECT_FALSE(engine->IsValid(handle)) << c.what;
    }
}

TEST_F(DataSourceTest, FailedAsynchronousLoadsNeverBecomeReady)
{
    TrackParams huge;
    huge.numChannels = 8;
    huge.samplingRate = 48000;
    huge.bitsPerSample = 32;
    // Eight channels of four bytes over 2147483647 frames come to about 68.7 billion bytes, far
    // beyond a 32-bit size.
    huge.numSamples = 0x7FFFFFFF;
    struct Case
    {
        const char* what;
        std::string path;
        TrackParams params;
        unsigned flags;
        const char* message;
    };
    const Case cases[] = {
        {"streamed, missing file", dir.File("missing.pcm"), OneSecondMono(), 0x10000,
         "Unable to load data source"},
        {"to RAM, missing file", dir.File("missing.pcm"), OneSecondMono(), 0x10001, nullptr},
        {"decode, missing file", dir.File("missing.pcm"), OneSecondMono(), 0x10002, nullptr},
        {"decode, header beyond any buffer", WriteFile("a.pcm", 64), huge, 0x10002, nullptr},
    };
    for (const Case& c : cases)
    {
        testing::internal::CaptureStdout();
        DataHandle handle = LoadFileAsync(c.path, c.params, c.flags);
        ASSERT_GE(handle.GetId(), 1) << c.what;
        Pass();
        std::fflush(stdout);
        const std::string out = testing::internal::GetCapturedStdout();
        // A null message means that the output is not checked for that case, not that it must be
        // empty.
        if (c.message)
        {
            EXPECT_TRUE(Contains(out, c.message)) << c.what;
        }
        EXPECT_FALSE(engine->IsReady(handle)) << c.what;
        // Failure shows as a source that never becomes ready. The handle itself stays valid, so
        // callers have to ask IsReady before using it.
        EXPECT_TRUE(engine->IsValid(handle)) << c.what;
        EXPECT_EQ(engine->CreateEmitterAsync(handle, 0, nullptr).GetId(), -1) << c.what;
        {
            DataHandle dropped(handle); // a dropped reference queues it: it dies on the next pass
        }
        Pass();
        // `handle` is still in scope here, yet the source is gone: dropping one reference is
        // enough for a failed load, whereas a loaded source lives on while another handle remains.
        EXPECT_FALSE(engine->IsValid(handle)) << c.what;
    }
}

TEST_F(DataSourceTest, DecodedSizesAreComputedWideAndBounded)
{
    struct Case
    {
        TrackParams params;
        int32_t size;
    };
    // The fields are channels, rate, bits and frames; the size is channels times bits / 8 times
    // frames, so {2, 44100, 24, 10} gives 2 * 3 * 10 = 60. With 536870911 frames of four bytes the
    // result is 2147483644, and one frame more passes the int32 limit. In {-2, 8000, 16, -1} the
    // signs would cancel to a plausible 4, hence a check on each factor and not only on the
    // product.
    const Case cases[] = {
        {{1, 8000, 16, 8000}, 16000},
        {{2, 44100, 24, 10}, 60},
        {{2, 44100, 4, 1000}, 0}, // below one byte per sample: integer division gives 0
        {{0, 8000, 16, 8000}, 0},
        {{-2, 8000, 16, 8000}, 0},
        {{2, 8000, 16, -1}, 0},
        // Whole tracks up to the int32 byte count: 38 minutes of 16-bit stereo at 44 100 Hz, and
        // the last frame count that fits.
        {{2, 44100, 16, 100000000}, 400000000},
        {{2, 48000, 16, 536870911}, 2147483644},
        {{2, 48000, 16, 536870912}, 0}, // 2^31 bytes
        {{1, 8000, 8, 0x7FFFFFFF}, 0x7FFFFFFF},
        {{8, 48000, 32, 0x7FFFFFFF}, 0}, // overflows 32 bits
        {{0x10000, 48000, 16, 0x10000}, 0},
        // Products far beyond 64 bits and pairs of negative factors are refused before computing.
        {{0x7FFFFFFF, 48000, 0x7FFFFFF8, 0x7FFFFFFF}, 0},
        {{-2, 8000, 16, -1}, 0},
        {{2, 8000, -16, -1}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataObj::DecodedSize(c.params), c.size)
            << c.params.numChannels << " " << c.params.bitsPerSample << " " << c.params.numSamples;
}

TEST_F(DataSourceTest, ConvertToRawDecodesTheWholeTrackIntoMemory)
{
    DataHandle source = LoadFile(WriteFile("a.pcm", 16000), OneSecondMono(), 6);
    ASSERT_TRUE(engine->IsReady(source));
    // Marks the original, so the checks below can show that the new source takes over the group
    // but not the uid.
    engine->SetUid(source, 42);
    DataHandle raw = engine->ConvertToRawSource(source);
    ASSERT_GE(raw.GetId(), 1);
    EXPECT_NE(raw.GetId(), source.GetId());
    EXPECT_TRUE(engine->IsReady(raw));
    EXPECT_EQ(Source(raw)->m_stream->GetType(), 0);
    EXPECT_EQ(Source(raw)->m_decoder->GetType(), 0);
    EXPECT_EQ(Source(raw)->GetGroup(), 6);
    EXPECT_EQ(engine->GetUid(raw), -1);
    EXPECT_EQ(StreamBytes(raw), Pattern(16000));
    EXPECT_FLOAT_EQ(engine->GetDuration(raw), 1.0f);
    // The source is untouched.
    EXPECT_EQ(Source(source)->m_stream->GetType(), 1);
    EXPECT_EQ(engine->GetUid(source), 42);
}

// The file holds 10000 of the 16000 bytes its parameters declare. This conversion shrinks the
// result to what was decoded and warns, while an asynchronous load with decoding keeps the full
// size and fills the rest with silence.
TEST_F(DataSourceTest, ConvertToRawKeepsWhatAShortDecodeDelivered)
{
    DataHandle source = LoadFile(WriteFile("a.pcm", 10000), OneSecondMono());
    testing::internal::CaptureStdout();
    DataHandle raw = engine->ConvertToRawSource(source);
    std::fflush(stdout);
    EXPECT_TRUE(Contains(
        testing::internal::GetCapturedStdout(),
        "[QORO W4] (ConvertToRawSource) Data size not the size expected : 10000 B instead of 16000 B\n"));
    ASSERT_GE(raw.GetId(), 1);
    EXPECT_EQ(Source(raw)->m_stream->Size(), 10000);
    EXPECT_EQ(StreamBytes(raw), Pattern(10000));
}

// Only the storage changes: the new source has a memory stream but keeps the decoder type, track
// parameters and group. The original goes on streaming from its file.
TEST_F(DataSourceTest, ConvertToRamCopiesTheEncodedBytes)
{
    DataHandle source = LoadFile(WriteFile("a.pcm", 16000), OneSecondMono(), 3);
    DataHandle ram = engine->ConvertToRamBufferSource(source);
    ASSERT_GE(ram.GetId(), 1);
    EXPECT_EQ(Source(ram)->m_stream->GetType(), 0);
    EXPECT_EQ(Source(ram)->m_decoder->GetType(), 0);
    EXPECT_EQ(Source(ram)->m_trackParams.numSamples, 8000);
    EXPECT_EQ(Source(ram)->GetGroup(), 3);
    EXPECT_EQ(StreamBytes(ram), Pattern(16000));
    EXPECT_EQ(Source(source)->m_stream->GetType(), 1);
}

TEST_F(DataSourceTest, ConversionsRefuseSourcesThatAreNotReady)
{
    const std::string path = WriteFile("a.pcm", 16000);
    DataHandle loading = LoadFileAsync(path, OneSecondMono(), 0x10000);
    DataHandle invalid;
    TrackParams huge{8, 48000, 32, 0x7FFFFFFF};
    // Loading succeeds because streaming needs no buffer for the whole track; the declared size
    // matters only once the track is to be decoded into memory.
    DataHandle oversized = LoadFile(path, huge);
    ASSERT_TRUE(engine->IsReady(oversized));
    for (DataHandle* handle : {&loading, &invalid, &oversized})
    {
        EXPECT_EQ(engine->ConvertToRawSource(*handle).GetId(), -1);
        // The oversized source is left out because its limit concerns the decoded size, while this
        // conversion copies the encoded bytes.
        if (handle != &oversized)
        {
            EXPECT_EQ(engine->ConvertToRamBufferSource(*handle).GetId(), -1);
        }
    }
    Pass();
    // The two are the loading source and the oversized one, so no refused conversion left a source
    // behind.
    EXPECT_EQ(Count(), 2);
}

TEST_F(DataSourceTest, ADataSourceDiesWhenItsLastHandleGoes)
{
    const std::string path = WriteFile("a.pcm", 16000);
    {
        DataHandle handle = LoadFile(path, OneSecondMono());
        {
            DataHandle copy = handle;
            // A pass while both handles exist, and another after the copy has gone, show that
            // neither destroys a source that is still referenced.
            Pass();
            EXPECT_EQ(Count(), 1);
        }
        Pass();
        EXPECT_EQ(Count(), 1); // one handle left
    }
    EXPECT_EQ(Count(), 1); // queued, destroyed by the next pass
    Pass();
    EXPECT_EQ(Count(), 0);

    // A released source dies on the next pass even while handles remain.
    DataHandle kept = LoadFile(path, OneSecondMono());
    DataHandle other = kept;
    // Release overrides the reference count, but only at the next pass; until then the other
    // handle stays valid.
    engine->ReleaseDatasource(kept);
    EXPECT_TRUE(engine->IsValid(other));
    Pass();
    EXPECT_FALSE(engine->IsValid(other));
    EXPECT_FALSE(engine->IsValid(kept));
}

TEST_F(DataSourceTest, TheEngineRegistersTheBuiltInTypesAtInitialisation)
{
    // A separate facade whose Initialize registers the types (and starts its update thread).
    qoro::QoroEngine::DestroyQoroEngine();
    // The member must point to the new engine, since the helpers and the rest of the test go
    // through it. TearDown then destroys this one.
    engine = qoro::QoroEngine::GetQoroEngine();
    ASSERT_NE(engine, nullptr);
    qoro::QoroEngine::GetInternal()->SetDriverFactory(&qoro_test::CreateFakeDriver);
    engine->Initialize();
    ASSERT_NE(qoro::FileSystemInterface::GetInstance(), nullptr);

    const std::string path = WriteFile("a.pcm", 16000);
    TrackParams params = OneSecondMono();
    // Type ids 1 and 0 work with no Register call in this test, so they come from Initialize.
    DataHandle file = engine->LoadDataSource(1, const_cast<char*>(path.c_str()), 0, &params, 0);
    EXPECT_GE(file.GetId(), 1);
    EXPECT_FLOAT_EQ(engine->GetDuration(file), 1.0f);

    void* block = QoroAlloc(400);
    // The block holds 400 bytes although `params` declares 16000; the load is still accepted, so
    // the declared length is not checked against the data here.
    qoro::StreamMemoryBufferParams memory = {block, 400, false, true};
    DataHandle inMemory = engine->LoadDataSource(0, &memory, 0, &params, 0);
    EXPECT_GE(inMemory.GetId(), 1);
    // Decoder id 5 is still unknown after the built-in types have been registered, so the load is
    // refused.
    EXPECT_EQ(engine->LoadDataSource(1, const_cast<char*>(path.c_str()), 5, &params, 0).GetId(), -1);
}

} // namespace

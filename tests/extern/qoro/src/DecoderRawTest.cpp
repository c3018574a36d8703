/*
 * Checks that the raw decoder hands out the bytes of a PCM stream unchanged, whether the stream
 * lies in memory or in a file. The fixture builds a chain of stream, decoder, stream cursor and
 * decoder cursor, and keeps a copy of the source bytes to compare against. Tests drive the decoder
 * cursor and read the stream cursor's position to see where a call left the stream. Decode counts
 * in bytes while Seek counts in frames, so 16-bit stereo puts frame n at byte 4n. Close takes the
 * chain down in reverse and must run before another one is opened in the same test.
 */
#include "QoroFileFixtures.h"

#include "extern/qoro/src/DecoderRaw.h"
#include "extern/qoro/src/FileSystemInterface.h"
#include "extern/qoro/src/QoroMemory.h"
#include "extern/qoro/src/StreamCFile.h"
#include "extern/qoro/src/StreamMemoryBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

using qoro::DecoderCursorInterface;
using qoro::DecoderInterface;
using qoro::StreamCursorInterface;
using qoro::StreamInterface;
using qoro::TrackParams;
using qoro_test::Pattern;
using qoro_test::TempDir;

/// 1000 bytes: 250 frames of 16-bit stereo.
TrackParams Stereo16(int frames = 250)
{
    TrackParams params;
    params.numChannels = 2;
    params.samplingRate = 8000;
    params.bitsPerSample = 16;
    params.numSamples = frames;
    return params;
}

/// A raw decoder and one cursor pair over the pattern bytes, in memory or in a file.
class DecoderRawTest : public testing::Test
{
protected:
    // The stream is deleted first, so no open stream outlives the file system instance.
    void TearDown() override
    {
        Close();
        qoro::FileSystemInterface::DestroyInstance();
    }

    // The fixture keeps no pointer to the block and never frees it; `data` is a separate copy, so
    // Expected still works after the stream is gone.
    void OpenMemory(int size, const TrackParams& params)
    {
        data = Pattern(static_cast<std::size_t>(size));
        void* block = QoroAlloc(static_cast<unsigned>(size));
        std::memcpy(block, data.data(), data.size());
        qoro::StreamMemoryBufferParams streamParams = {block, size, false, true};
        Open(qoro::StreamMemoryBufferFactory(&streamParams), params);
    }

    // The name pointer is valid only until this function returns, while the stream stays in use
    // until Close.
    void OpenFile(int size, const TrackParams& params)
    {
        data = Pattern(static_cast<std::size_t>(size));
        const std::string path = dir.Write("raw.pcm", data);
        Open(qoro::StreamCFileFactory(const_cast<char*>(path.c_str())), params);
    }

    // Takes the parameters by value because the factory wants a pointer to a mutable object. A
    // failed assertion leaves only this function, not the calling test.
    void Open(StreamInterface* newStream, TrackParams params)
    {
        stream = newStream;
        ASSERT_NE(stream, nullptr);
        decoder = qoro::DecoderRawFactory(&params);
        ASSERT_NE(decoder, nullptr);
        streamCursor = stream->CreateNewCursor();
        ASSERT_NE(streamCursor, nullptr);
        cursor = decoder->CreateNewCursor(streamCursor);
        ASSERT_NE(cursor, nullptr);
    }

    // Each cursor goes back to the object that created it before that object is deleted, and the
    // decoder cursor goes before the stream cursor it was created on. Clearing decoder and stream
    // makes a second call harmless, which matters because tests call Close themselves and TearDown
    // calls it again. The cursor pointers keep stale values, but the null checks keep them from
    // being used.
    void Close()
    {
        if (decoder)
            decoder->DestroyCursor(cursor);
        if (stream)
            stream->DestroyCursor(streamCursor);
        qoro::QoroDelete(decoder);
        qoro::QoroDelete(stream);
        decoder = nullptr;
        stream = nullptr;
    }

    /// The expected bytes of a playback from byte `from`, `count` long, wrapping when `loop`.
    std::vector<uint8_t> Expected(std::size_t from, std::size_t count, bool loop) const
    {
        std::vector<uint8_t> out;
        for (std::size_t i = 0; i < count; ++i)
        {
            const std::size_t at = from + i;
            if (!loop && at >= data.size())
                break;
            // The modulo only takes effect when looping: from 999 with count 3 over 1000 bytes
            // gives data[999], data[0], data[1].
            out.push_back(data[at % data.size()]);
        }
        return out;
    }

    TempDir dir;
    std::vector<uint8_t> data;
    StreamInterface* stream = nullptr;
    DecoderInterface* decoder = nullptr;
    StreamCursorInterface* streamCursor = nullptr;
    DecoderCursorInterface* cursor = nullptr;
};

TEST_F(DecoderRawTest, TheFactoryCopiesTheTrackDescription)
{
    TrackParams params = Stereo16();
    DecoderInterface* raw = qoro::DecoderRawFactory(&params);
    // Changed after the factory call, so the 2 expected below can only come from the decoder's own
    // copy.
    params.numChannels = 7;
    EXPECT_EQ(raw->GetType(), 0);
    EXPECT_EQ(static_cast<TrackParams*>(raw->GetParam())->numChannels, 2);
    // A cursor without a stream still has to report the track description.
    DecoderCursorInterface* rawCursor = raw->CreateNewCursor(nullptr);
    EXPECT_EQ(rawCursor->GetTrackParams().numSamples, 250);
    EXPECT_FALSE(rawCursor->AllowBufferReference()); // no stream cursor
    EXPECT_EQ(rawCursor->GetRewindLimit(), 0);
    raw->DestroyCursor(rawCursor);
    // A null cursor must be accepted and ignored.
    raw->DestroyCursor(nullptr);
    qoro::QoroDelete(raw);

    // Without a description the decoder is still created, and its cursors report zero channels.
    DecoderInterface* none = qoro::DecoderRawFactory(nullptr);
    DecoderCursorInterface* noneCursor = none->CreateNewCursor(nullptr);
    EXPECT_EQ(noneCursor->GetTrackParams().numChannels, 0);
    none->DestroyCursor(noneCursor);
    qoro::QoroDelete(none);
}

TEST_F(DecoderRawTest, DeliversExactBytesOverBothStreamKinds)
{
    for (bool file : {false, true})
    {
        SCOPED_TRACE(file ? "file" : "memory");
        file ? OpenFile(1000, Stereo16()) : OpenMemory(1000, Stereo16());
        // The 0xEE filler marks bytes the decoder has not written.
        std::vector<uint8_t> out(1200, 0xEE);
        EXPECT_EQ(cursor->Decode(out.data(), 400), 400);
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 400), Expected(0, 400, false));
        EXPECT_TRUE(cursor->HasData());
        // More than remains: the remainder, then nothing.
        EXPECT_EQ(cursor->Decode(out.data(), 800), 600);
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 600), Expected(400, 600, false));
        // Only 600 bytes were left, so byte 600 must still hold the filler although 800 were
        // requested.
        EXPECT_EQ(out[600], 0xEE);
        EXPECT_FALSE(cursor->HasData());
        EXPECT_EQ(cursor->Decode(out.data(), 800), 0);
        EXPECT_EQ(cursor->Decode(out.data(), 0), 0);
        // A negative size yields 0, like an empty request, not an error code.
        EXPECT_EQ(cursor->Decode(out.data(), -4), 0);
        // Reset starts over.
        EXPECT_EQ(cursor->Reset(), 0);
        EXPECT_TRUE(cursor->HasData());
        EXPECT_EQ(cursor->Decode(out.data(), 4), 4);
        EXPECT_EQ(out[0], 0);
        // The next pass overwrites the fixture's pointers, so this chain has to be released first.
        Close();
    }
}

TEST_F(DecoderRawTest, LoopingFillsEveryRequestWithoutDroppingBytes)
{
    for (bool file : {false, true})
    {
        SCOPED_TRACE(file ? "file" : "memory");
        file ? OpenFile(1000, Stereo16()) : OpenMemory(1000, Stereo16());
        cursor->SetLoop(true);
        std::vector<uint8_t> out(2500, 0xEE);
        // Two full passes of 1000 bytes plus 500 more, so a single call has to wrap twice and ends
        // on data[499].
        EXPECT_EQ(cursor->Decode(out.data(), 2500), 2500);
        EXPECT_EQ(out, Expected(0, 2500, true));
        // Requests that end just before the last byte must not skip it.
        std::vector<uint8_t> more(999);
        // The previous request left the stream in the middle of the data, at byte 500.
        ASSERT_EQ(cursor->Seek(0), 0);
        // 999 is no multiple of the 4-byte frame and leaves one byte before the end. The following
        // request for 3 must return byte 999 and then bytes 0 and 1.
        EXPECT_EQ(cursor->Decode(more.data(), 999), 999);
        EXPECT_EQ(cursor->Decode(more.data(), 3), 3);
        EXPECT_EQ(std::vector<uint8_t>(more.begin(), more.begin() + 3), Expected(999, 3, true));
        Close();
    }
}

TEST_F(DecoderRawTest, ALoopingCursorAtTheEndRewindsInHasData)
{
    OpenMemory(1000, Stereo16());
    // Frame 250 × 4 bytes is byte 1000, the end of the data.
    ASSERT_EQ(cursor->Seek(250), 0);
    EXPECT_FALSE(cursor->HasData());
    cursor->SetLoop(true);
    // With looping on, HasData does more than answer: it moves the stream back to the start, as
    // the position shows before anything is decoded.
    EXPECT_TRUE(cursor->HasData());
    EXPECT_EQ(streamCursor->Tell(), 0);
}

TEST_F(DecoderRawTest, SeeksByFrameWithinTheTrack)
{
    OpenMemory(400, Stereo16(100));
    EXPECT_EQ(cursor->Seek(10), 0);
    EXPECT_EQ(streamCursor->Tell(), 40);
    // The frame just past the last one is a valid target: 100 × 4 = 400, the end of the stream.
    // Frame 101 is the first to be refused.
    EXPECT_EQ(cursor->Seek(100), 0);
    EXPECT_FALSE(cursor->HasData());

    testing::internal::CaptureStdout();
    EXPECT_EQ(cursor->Seek(101), -1);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[QORO W4] Decoder seek failed : position is outside stream\n");
    // A refused seek leaves the stream where the previous one put it.
    EXPECT_EQ(streamCursor->Tell(), 400);
}

TEST_F(DecoderRawTest, SeekOffsetsBeyondWhatAStreamAddressesAreRefused)
{
    // A header may claim far more frames than the bytes that exist; the byte offset of such a frame
    // does not fit a stream position.
    TrackParams huge;
    // A frame is 8 × 32 / 8 = 32 bytes.
    huge.numChannels = 8;
    huge.samplingRate = 48000;
    huge.bitsPerSample = 32;
    huge.numSamples = 0x7FFFFFFF;
    OpenMemory(64, huge);
    testing::internal::CaptureStdout();
    // The frame is within the claimed sample count, so that check alone would let it pass. Its
    // offset is 2^28 × 32 = 2^33, which cut to 32 bits would become 0 and look like a valid
    // position.
    EXPECT_EQ(cursor->Seek(0x10000000u), -1);
    std::fflush(stdout);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("position is outside stream"), std::string::npos);
    EXPECT_EQ(streamCursor->Tell(), 0);
    // 2 × 32 = 64, exactly the end of the stream.
    EXPECT_EQ(cursor->Seek(2), 0);
    EXPECT_EQ(streamCursor->Tell(), 64);
}

TEST_F(DecoderRawTest, SeekRefusesFrameSizesWhoseOffsetsOverflow)
{
    // Frame sizes near 2^59 bytes: the offset of a far frame is beyond 64 bits.
    TrackParams absurd;
    absurd.numChannels = 0x7FFFFFFF;
    absurd.samplingRate = 48000;
    absurd.bitsPerSample = 0x7FFFFFF8;
    absurd.numSamples = 0x7FFFFFFF;
    OpenMemory(64, absurd);
    testing::internal::CaptureStdout();
    EXPECT_EQ(cursor->Seek(0xFFFFFFFFu), -1);
    // Equal to the sample count, so only the offset check can refuse it.
    EXPECT_EQ(cursor->Seek(0x7FFFFFFFu), -1);
    // A single frame already lies far beyond any 32-bit position.
    EXPECT_EQ(cursor->Seek(1), -1);
    testing::internal::GetCapturedStdout();
    // Offset 0 is valid whatever the frame size.
    EXPECT_EQ(cursor->Seek(0), 0);

    // A negative frame size or sample count has no frame to seek to beyond the first.
    TrackParams negative;
    // -2 channels × 2 bytes make a frame of -4 bytes, so frame 3 would land at byte -12.
    negative.numChannels = -2;
    negative.bitsPerSample = 16;
    negative.numSamples = 100;
    Close();
    OpenMemory(64, negative);
    testing::internal::CaptureStdout();
    EXPECT_EQ(cursor->Seek(3), -1);
    testing::internal::GetCapturedStdout();
    // The frame size is now a valid 4 bytes and byte 12 exists in the stream, so only the negative
    // sample count can cause the refusal. Compared as unsigned, -5 would be a huge limit and let
    // the seek through.
    negative.numChannels = 2;
    negative.numSamples = -5;
    Close();
    OpenMemory(64, negative);
    testing::internal::CaptureStdout();
    EXPECT_EQ(cursor->Seek(3), -1);
    testing::internal::GetCapturedStdout();
}

TEST_F(DecoderRawTest, DecodeRefReferencesMemoryUpToItsEnd)
{
    OpenMemory(1000, Stereo16());
    EXPECT_TRUE(cursor->AllowBufferReference());
    ASSERT_EQ(cursor->Seek(200), 0); // byte 800
    void* ref = nullptr;
    // A reference covers one contiguous run, so only the 200 bytes up to the end are returned.
    EXPECT_EQ(cursor->DecodeRef(ref, 500), 200);
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(ref)[0], data[800]);
    EXPECT_EQ(cursor->DecodeRef(ref, 500), 0);

    cursor->SetLoop(true);
    ASSERT_EQ(cursor->Seek(200), 0);
    // Looping does not lengthen the run: unlike Decode, the call comes back short instead of
    // wrapping.
    EXPECT_EQ(cursor->DecodeRef(ref, 500), 200);
    // The next call starts over at byte 0.
    EXPECT_EQ(cursor->DecodeRef(ref, 10), 10);
    EXPECT_EQ(static_cast<uint8_t*>(ref)[0], data[0]);
}

TEST_F(DecoderRawTest, DecodeRefOverAFileFillsTheCallersBuffer)
{
    OpenFile(1000, Stereo16());
    EXPECT_FALSE(cursor->AllowBufferReference());
    std::vector<uint8_t> out(16, 0);
    // A file has no block to point into, so the bytes go to the buffer passed in and the pointer
    // must come back unchanged.
    void* ref = out.data();
    EXPECT_EQ(cursor->DecodeRef(ref, 16), 16);
    EXPECT_EQ(ref, out.data());
    EXPECT_EQ(out, Expected(0, 16, false));
}

} // namespace

#pragma once

// Small stream, decoder and driver doubles for driving the engine without files or a device.
#include "extern/qoro/src/DecoderInterface.h"
#include "extern/qoro/src/DriverInterface.h"
#include "extern/qoro/src/DriverSourceInterface.h"
#include "extern/qoro/src/QoroMemory.h"
#include "extern/qoro/src/StreamInterface.h"

#include <atomic>
#include <string>
#include <vector>

namespace qoro_test
{

// The object counts rise in constructors and fall in destructors, so they return to their starting
// values once everything is destroyed. The suspend and resume counts only go up between resets.
// The fields are atomic so that objects may come and go on different threads.
struct Counters
{
    std::atomic<int> streams{0};
    std::atomic<int> decoders{0};
    std::atomic<int> streamCursors{0};
    std::atomic<int> decoderCursors{0};
    std::atomic<int> voices{0};
    std::atomic<int> driverSuspends{0};
    std::atomic<int> driverResumes{0};
    std::atomic<int> drivers{0};

    // Clears the counts but destroys nothing. An object still alive at this point takes its count
    // to -1 when it goes, so call this while no fake objects exist.
    void Reset()
    {
        streams = decoders = streamCursors = decoderCursors = voices = 0;
        driverSuspends = driverResumes = drivers = 0;
    }
};

// A static inside an inline function is one object for the whole program, so every source file
// including this header sees the same counters. It is created on first use.
inline Counters& Live()
{
    static Counters counters;
    return counters;
}

// An empty stream: it is at its end before the first read, and a read gives 0 bytes.
class FakeStreamCursor : public qoro::StreamCursorInterface
{
public:
    FakeStreamCursor() { ++Live().streamCursors; }
    ~FakeStreamCursor() override { --Live().streamCursors; }
    int32_t Seek(int, int) override { return 0; }
    bool IsSeekable() override { return true; }
    int32_t Tell() override { return 0; }
    int32_t Read(unsigned char*, int) override { return 0; }
    bool EndOfStream() override { return true; }
};

class FakeStream : public qoro::StreamInterface
{
public:
    FakeStream() { ++Live().streams; }
    ~FakeStream() override { --Live().streams; }
    qoro::StreamCursorInterface* CreateNewCursor() override { return qoro::QoroNew<FakeStreamCursor>(); }
    // Deletes through the interface pointer; the virtual destructor makes sure the fake's own
    // destructor runs and lowers the count.
    void DestroyCursor(qoro::StreamCursorInterface* cursor) override { qoro::QoroDelete(cursor); }
    int32_t GetType() override { return 7; }
};

class FakeDecoderCursor : public qoro::DecoderCursorInterface
{
public:
    FakeDecoderCursor(qoro::DecoderInterface* decoder, qoro::StreamCursorInterface* stream,
                      const qoro::TrackParams& params)
        : DecoderCursorInterface(decoder, stream)
    {
        // Copied into the inherited field, so the cursor does not depend on the lifetime of the
        // reference it was given.
        m_trackParams = params;
        ++Live().decoderCursors;
    }
    ~FakeDecoderCursor() override { --Live().decoderCursors; }
    int32_t Decode(void*, int) override { return 0; }
    bool HasData() override { return false; }
    int32_t Seek(unsigned int) override { return 0; }
};

/// Reports the track parameters given to its factory (all zero for a null parameter).
class FakeDecoder : public qoro::DecoderInterface
{
public:
    explicit FakeDecoder(const qoro::TrackParams& params) : m_params(params) { ++Live().decoders; }
    ~FakeDecoder() override { --Live().decoders; }
    qoro::DecoderCursorInterface* CreateNewCursor(qoro::StreamCursorInterface* stream) override
    {
        return qoro::QoroNew<FakeDecoderCursor>(this, stream, m_params);
    }
    void DestroyCursor(qoro::DecoderCursorInterface* cursor) override { qoro::QoroDelete(cursor); }
    int32_t GetType() override { return 9; }
    void* GetParam() override { return nullptr; }

private:
    qoro::TrackParams m_params;
};

inline qoro::StreamInterface* FakeStreamFactory(void*)
{
    return qoro::QoroNew<FakeStream>();
}

// The untyped parameter is read as TrackParams, so passing a pointer to anything else is not
// allowed. The values are copied, and the caller's object need only live until the call returns.
inline qoro::DecoderInterface* FakeDecoderFactory(void* params)
{
    const qoro::TrackParams none;
    return qoro::QoroNew<FakeDecoder>(params ? *static_cast<qoro::TrackParams*>(params) : none);
}

/// A voice that records what the emitter asks of it. It holds up to `capacity` uploaded buffers;
/// `Drain` plays them out as a mixer would, after which a playing voice with nothing left reports 3.
class FakeVoice : public qoro::DriverSourceInterface
{
public:
    FakeVoice() { ++Live().voices; }
    ~FakeVoice() override { --Live().voices; }
    void Play() override
    {
        ++plays;
        state = 1;
    }
    // Drops what is queued but keeps the byte offset; Reset clears both. Neither touches the
    // recorded uploads and gains, which cover the voice's whole life.
    void Stop() override
    {
        ++stops;
        state = 3;
        queued = 0;
    }
    void Pause() override
    {
        ++pauses;
        state = 2;
    }
    void Reset() override
    {
        ++resets;
        state = 0;
        queued = 0;
        byteOffset = 0;
    }
    int GetState() override { return state; }
    int GetByteOffset() override { return byteOffset; }
    void SetByteOffset(int bytes) override { byteOffset = bytes; }
    // UploadData does not check the capacity itself, so the queue stays within it only if the
    // caller asks here first.
    bool NeedData() override { return queued < capacity; }
    void UploadData(void* data, int bytes) override
    {
        ++queued;
        uploads.push_back(bytes);
        const unsigned char* p = static_cast<const unsigned char*>(data);
        // The bytes are copied, so the caller may reuse its buffer right away even though
        // AllowBufferReference answers true by default.
        uploaded.insert(uploaded.end(), p, p + bytes);
    }
    void SetGain(float g) override
    {
        gain = g;
        // Keeps every gain in order, so a test can follow a fade; for the pitch only the latest
        // value is kept.
        gains.push_back(g);
    }
    void SetPitch(float p) override { pitch = p; }
    float GetGain() override { return gain; }
    float GetPitch() override { return pitch; }
    void Set3DParameter(int id, void*) override { parameters3D.push_back(id); }
    bool AllowBufferReference() override { return reference; }
    /// Gives back `freeBuffers` queued buffers holding `freeBytes`.
    void FreeDisposableData(int, int& buffers, int& bytes) override
    {
        buffers = freeBuffers;
        bytes = freeBytes;
        // The test chooses the amounts beforehand, and they are not used up: each call takes the
        // same number off again. Keep freeBuffers at or below queued, or the count goes negative.
        queued -= freeBuffers;
    }
    void PrintDebug() override {}
    int GetBufferCount() override { return capacity; }
    void Init() override {}
    void Cleanup() override {}

    /// Plays every queued buffer; a playing voice with nothing left then reports stopped.
    void Drain()
    {
        // The queued buffers are the last ones uploaded. With uploads of 10, 20 and 30 bytes and 2
        // queued, indices 1 and 2 are added and the offset grows by 50.
        for (int i = 0; i < queued; ++i)
            byteOffset += uploads[uploads.size() - queued + i];
        queued = 0;
        // A paused voice stays at 2 even when its queue has run empty.
        if (state == 1)
            state = 3;
    }

    // 0 after creation or Reset, 1 after Play, 2 after Pause, 3 after Stop or once a playing voice
    // has been drained.
    int state = 0;
    int capacity = 3;
    int queued = 0;
    int plays = 0, stops = 0, pauses = 0, resets = 0;
    int byteOffset = 0;
    float gain = 1.0f;
    float pitch = 1.0f;
    bool reference = true;
    int freeBuffers = 0;
    int freeBytes = 0;
    std::vector<int> uploads;
    std::vector<unsigned char> uploaded;
    std::vector<float> gains;
    std::vector<int> parameters3D;
};

class FakeDriver : public qoro::DriverInterface
{
public:
    FakeDriver() { ++Live().drivers; }
    ~FakeDriver() override { --Live().drivers; }
    int Init(void*) override { return 1; }
    void Shutdown() override {}
    void Suspend() override { ++Live().driverSuspends; }
    void Resume() override { ++Live().driverResumes; }
    void Set3DParameter(int id, void*) override { parameters3D.push_back(id); }
    void PrintDebug() override {}
    qoro::DriverSourceInterface* CreateDriverSource(void*, void*, int) override
    {
        FakeVoice* voice = qoro::QoroNew<FakeVoice>();
        lastVoice = voice;
        return voice;
    }
    void DestroyDriverSource(qoro::DriverSourceInterface* source) override { qoro::QoroDelete(source); }

    // The voice created last, for tests to inspect. It is not owned here and is not cleared by
    // DestroyDriverSource, so use it only while that voice exists.
    FakeVoice* lastVoice = nullptr;
    std::vector<int> parameters3D;
};

inline qoro::DriverInterface* CreateFakeDriver()
{
    return qoro::QoroNew<FakeDriver>();
}

/// Whether `text` holds `fragment`.
inline bool Contains(const std::string& text, const std::string& fragment)
{
    return text.find(fragment) != std::string::npos;
}

} // namespace qoro_test

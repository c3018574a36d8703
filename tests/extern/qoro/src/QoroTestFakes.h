#pragma once

// Small stream, decoder and driver doubles for driving the engine without files or a device.
#include "extern/qoro/src/DecoderInterface.h"
#include "extern/qoro/src/DriverInterface.h"
#include "extern/qoro/src/QoroMemory.h"
#include "extern/qoro/src/StreamInterface.h"

#include <atomic>

namespace qoro_test
{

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

    void Reset()
    {
        streams = decoders = streamCursors = decoderCursors = voices = 0;
        driverSuspends = driverResumes = drivers = 0;
    }
};

inline Counters& Live()
{
    static Counters counters;
    return counters;
}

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

inline qoro::DecoderInterface* FakeDecoderFactory(void* params)
{
    const qoro::TrackParams none;
    return qoro::QoroNew<FakeDecoder>(params ? *static_cast<qoro::TrackParams*>(params) : none);
}

class FakeDriver : public qoro::DriverInterface
{
public:
    FakeDriver() { ++Live().drivers; }
    ~FakeDriver() override { --Live().drivers; }
    int Init(void*) override { return 1; }
    void Shutdown() override {}
    void Suspend() override { ++Live().driverSuspends; }
    void Resume() override { ++Live().driverResumes; }
    void Set3DParameter(int, void*) override {}
    void PrintDebug() override {}
    qoro::DriverSourceInterface* CreateDriverSource(void*, void*, int) override
    {
        ++Live().voices;
        // The engine treats a voice as opaque; any distinct non-null address will do.
        return reinterpret_cast<qoro::DriverSourceInterface*>(qoro::QoroNew<int>(0));
    }
    void DestroyDriverSource(qoro::DriverSourceInterface* source) override
    {
        --Live().voices;
        qoro::QoroDelete(reinterpret_cast<int*>(source));
    }
};

inline qoro::DriverInterface* CreateFakeDriver()
{
    return qoro::QoroNew<FakeDriver>();
}

} // namespace qoro_test

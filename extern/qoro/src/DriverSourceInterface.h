#pragma once

namespace qoro
{

/// One voice of the output driver, created for an emitter and fed by it with decoded buffers.
/// States: −1 unusable, 0 initial, 1 playing, 2 paused, 3 stopped.
class DriverSourceInterface
{
public:
    virtual ~DriverSourceInterface() = default;
    /// Starts or continues mixing.
    virtual void Play() = 0;
    /// Stops and drops every queued buffer.
    virtual void Stop() = 0;
    /// Holds the position.
    virtual void Pause() = 0;
    /// Drops every queued buffer and returns to the initial state.
    virtual void Reset() = 0;
    virtual int GetState() = 0;
    /// Bytes played since the last reset.
    virtual int GetByteOffset() = 0;
    virtual void SetByteOffset(int bytes) = 0;
    /// True when the next buffer slot is free for an upload.
    virtual bool NeedData() = 0;
    /// Queues one buffer of decoded samples; see `AllowBufferReference` for who keeps the bytes.
    virtual void UploadData(void* data, int bytes) = 0;
    /// Voice gain, 0..1.
    virtual void SetGain(float gain) = 0;
    /// Playback speed factor.
    virtual void SetPitch(float pitch) = 0;
    virtual float GetGain() = 0;
    virtual float GetPitch() = 0;
    /// One emitter 3D parameter; `value` points to the parameter's data.
    virtual void Set3DParameter(int id, void* value) = 0;
    /// DSP parameter; id 0 is the name of the bus the voice plays through.
    virtual void SetDSPParameter(int, void*) {}
    /// Once per engine update pass, with its step in seconds.
    virtual void Update(float) {}
    /// True when uploaded buffers are referenced (the caller keeps them alive) rather than copied.
    virtual bool AllowBufferReference() { return false; }
    /// Gives back queued data that is not needed soon; the outputs count what was dropped.
    virtual void FreeDisposableData(int, int&, int&) {}
    virtual void PrintDebug() = 0;
    /// Size of the buffer ring.
    virtual int GetBufferCount() = 0;
    virtual void Init() = 0;
    virtual void Cleanup() = 0;
};

} // namespace qoro

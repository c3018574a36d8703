#pragma once

namespace qoro
{

/// An effect that outside code installs on an auxiliary bus. The bus calls `Initialize` when the
/// effect is installed (engine thread), `NeedsProcessing` and `Process` once per block (output
/// thread), and `Release` when it gives the effect back; it never uses the effect after `Release`.
class CustomDSP
{
public:
    /// The engine never destroys an effect; its owner does.
    virtual ~CustomDSP() = default;
    /// Reads `frames` stereo 32-bit frames from `in` and writes the effect's output to `out`, which
    /// starts zeroed.
    virtual void Process(int* in, int* out, int frames) = 0;
    /// Called with the bus rate, 2 channels and 0; false refuses the installation.
    virtual bool Initialize(float sampleRate, int channels, int reserved) = 0;
    virtual void Release() = 0;
    /// Asked once per block before `Process`; `hasInput` is true when the bus has a generator.
    virtual bool NeedsProcessing(bool hasInput) = 0;
};

} // namespace qoro

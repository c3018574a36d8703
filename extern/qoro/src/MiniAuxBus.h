#pragma once

#include "extern/qoro/src/MiniBus.h"

namespace qoro
{

class CustomDSP;

/// An auxiliary bus ("AUX1" or "AUX2"): its generators' sum goes to the master at the dry volume,
/// and the output of its optional effect at the wet volume.
class MiniAuxBus : public MiniBus
{
public:
    /// Advances the dry and wet fades; callers hold the bus manager lock.
    void Update(float dt) override;

    /// Installs `dsp` when its `Initialize` accepts the bus rate; the previous effect is released.
    /// Null does nothing.
    void SetDSP(CustomDSP* dsp);
    /// The installed effect, under the bus lock (the output thread forgets it on removal).
    CustomDSP* GetDSP();
    /// Requests removal of the effect; it is released at the bus's next block.
    void RemoveDSP();
    bool GetDSPPresence();

    /// Mixes one block: the input goes into `dryOut` at the dry volume and, when the effect
    /// processed it, the effect's output into `wetOut` at the wet volume. Output thread.
    void FillBuffer(int* dryOut, int* wetOut, int frames);

private:
    CustomDSP* m_dsp = nullptr;
    bool m_dspPresent = false;
    bool m_dspRemovalRequested = false;
};

} // namespace qoro

#pragma once

#include "extern/qoro/src/MiniBus.h"

namespace qoro
{

class MiniAuxBus;

/// The master bus: sums its own generators and the outputs of its input buses into the driver's
/// accumulation buffer once per block. Its volumes and fades have no effect.
class MiniMasterBus : public MiniBus
{
public:
    void Update(float) override {}

    /// Appends an input bus (not owned).
    void RegisterInputBus(MiniAuxBus* bus);
    /// Removes a listed bus and leaves it alive; a bus that is not listed is destroyed and freed.
    void UnregisterInputBus(MiniAuxBus* bus);
    /// Writes (not adds) the mix of `frames` stereo frames into `out`; nothing is clipped here.
    /// Output thread. On a work-buffer failure `out` is left untouched.
    void FillBuffer(int* out, int frames);

    /// Runs a bus's destructor before its memory is freed.
    template <class T>
    static void Destruct(T* bus)
    {
        bus->~T();
    }

private:
    std::vector<MiniAuxBus*, SAllocator<MiniAuxBus*>> m_inputBuses;
};

} // namespace qoro

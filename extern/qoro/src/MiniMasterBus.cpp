/*
 * Mixes one output block: the master's own generators and each registered auxiliary bus are
 * accumulated into two work buffers, whose sum is written to the caller's buffer. The bus lock
 * covers the input list and the whole block, so buses are not added or removed while one is being
 * mixed.
 */
#include "extern/qoro/src/MiniMasterBus.h"

#include "extern/qoro/src/MiniAuxBus.h"
#include "extern/qoro/src/MinibusDataGeneratorInterface.h"
#include "extern/qoro/src/QoroLog.h"
#include "extern/qoro/src/QoroMemory.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace qoro
{

void MiniMasterBus::RegisterInputBus(MiniAuxBus* bus)
{
    ScopedLock lock(m_busLock);
    try
    {
        m_inputBuses.push_back(bus);
    }
    catch (const std::bad_alloc&)
    {
        QORO_PRINT(1, "%s\n", "Could not register an input bus: out of memory");
    }
}

void MiniMasterBus::UnregisterInputBus(MiniAuxBus* bus)
{
    if (!bus)
        return;
    {
        ScopedLock lock(m_busLock);
        auto it = std::find(m_inputBuses.begin(), m_inputBuses.end(), bus);
        if (it != m_inputBuses.end())
        {
            m_inputBuses.erase(it);
            return;
        }
    }
    Destruct(bus);
    QoroFree(bus);
}

void MiniMasterBus::FillBuffer(int* out, int frames)
{
    if (frames <= 0)
        return;
    ScopedLock lock(m_busLock);
    if (!ReserveWorkBuffers(frames))
        return;
    const int samples = frames * 2;
    // Both buffers are cleared because generators and buses add to what is already there.
    std::memset(m_inputBuffer, 0, static_cast<size_t>(samples) * sizeof(int32_t));
    std::memset(m_effectBuffer, 0, static_cast<size_t>(samples) * sizeof(int32_t));
    for (MinibusDataGeneratorInterface* generator : m_generators)
        generator->GetData(m_inputBuffer, frames, s_driverSampleRate);
    for (MiniAuxBus* bus : m_inputBuses)
        bus->FillBuffer(m_inputBuffer, m_effectBuffer, frames);
    // The input buffer now holds the master's generators plus the auxiliary dry signals, and the
    // effect buffer the wet ones: 1000 and 200 write 1200.
    for (int i = 0; i < samples; ++i)
        out[i] = m_effectBuffer[i] + m_inputBuffer[i];
}

} // namespace qoro

/*
 * Implements what the mixing buses share: timed volume fades, the list of attached generators and
 * the two work buffers. A volume change travels in two steps: SetVolume only rewrites a fade
 * record, and UpdateFade later advances that record and stores the result in a Q14 atomic, which
 * is also what GetVolume reads. The fade records rely on the manager lock, while the generator
 * list is guarded by the bus lock.
 */
#include "extern/qoro/src/MiniBus.h"

#include "extern/qoro/src/MinibusDataGeneratorInterface.h"
#include "extern/qoro/src/MixKernels.h"
#include "extern/qoro/src/QoroLog.h"
#include "extern/qoro/src/QoroMemory.h"
#include "extern/qoro/src/QoroQ14.h"

#include <new>

namespace qoro
{

// Stays 0 until the manager sets it; separate from the static of the same name in
// MinibusDataGeneratorInterface.
int32_t MiniBus::s_driverSampleRate = 0;

float MiniBusFade::Value() const
{
    if (m_elapsed < m_duration && m_duration > 0.0f)
        return m_start + (m_target - m_start) * m_elapsed / m_duration;
    return m_target;
}

MiniBus::MiniBus() = default;

MiniBus::~MiniBus()
{
    ScopedLock lock(m_busLock);
    QoroFree(m_effectBuffer);
    QoroFree(m_inputBuffer);
    m_effectBuffer = m_inputBuffer = nullptr;
    m_bufferCapacity = 0;
    GeneratorList().swap(m_generators);
}

void MiniBus::SetVolume(QoroDSPGeneralParameter::BusRoutingType routing, float volume, float time)
{
    MiniBusFade* fade = routing == QoroDSPGeneralParameter::BUS_ROUTING_DRY   ? &m_dryFade
                        : routing == QoroDSPGeneralParameter::BUS_ROUTING_WET ? &m_wetFade
                                                                              : nullptr;
    if (!fade)
        return;
    if (time > 0.0f)
    {
        // Value() must be read before the target, duration and elapsed time are overwritten: a
        // fade from 0.0 to 1.0 interrupted halfway then continues from 0.5 instead of jumping.
        fade->m_start = fade->Value();
        fade->m_target = volume;
        fade->m_duration = time;
    }
    else
    {
        fade->m_start = fade->m_target = volume;
        fade->m_duration = 0.0f;
    }
    fade->m_elapsed = 0.0f;
    fade->m_finished = false;
}

float MiniBus::GetVolume(QoroDSPGeneralParameter::BusRoutingType routing) const
{
    if (routing == QoroDSPGeneralParameter::BUS_ROUTING_DRY)
        return Q14ToFloat(m_dryVolume.load(std::memory_order_relaxed));
    if (routing == QoroDSPGeneralParameter::BUS_ROUTING_WET)
        return Q14ToFloat(m_wetVolume.load(std::memory_order_relaxed));
    return 0.0f;
}

void MiniBus::SetId(int id)
{
    if (id >= 0 && id <= 2)
        m_busId = id;
}

// Fading 1.0 to 0.0 over 0.1 s with a dt of 0.04 stores about 0.6, 0.2 and then 0.0, as Value()
// returns the target once the elapsed time passes the duration. A fourth call marks the fade
// finished, and later calls leave the atomic alone. With a duration of 0 the first call stores the
// target and finishes.
void MiniBus::UpdateFade(MiniBusFade& fade, std::atomic<int32_t>& applied, float dt)
{
    if (fade.m_finished)
        return;
    if (fade.m_elapsed < fade.m_duration)
        fade.m_elapsed += dt;
    else
        fade.m_finished = true;
    applied.store(FloatToQ14(fade.Value()), std::memory_order_relaxed);
}

void MiniBus::RegisterDataGenerator(MinibusDataGeneratorInterface* generator)
{
    ScopedLock lock(m_busLock);
    try
    {
        m_generators.push_back(generator);
    }
    catch (const std::bad_alloc&)
    {
        QORO_PRINT(1, "%s\n", "Could not attach a generator to a bus: out of memory");
    }
}

bool MiniBus::UnregisterDataGenerator(MinibusDataGeneratorInterface* generator)
{
    if (!generator)
        return false;
    ScopedLock lock(m_busLock);
    const int32_t id = generator->GetGeneratorId();
    for (auto it = m_generators.begin(); it != m_generators.end(); ++it)
    {
        if ((*it)->GetGeneratorId() == id)
        {
            m_generators.erase(it);
            return true;
        }
    }
    return false;
}

bool MiniBus::ReserveWorkBuffers(int frames)
{
    if (frames <= m_bufferCapacity)
        return m_bufferCapacity > 0;
    // The old buffers go first, so their contents are lost, and a failed growth leaves capacity 0,
    // which makes the next call with a positive count try again.
    QoroFree(m_effectBuffer);
    QoroFree(m_inputBuffer);
    m_effectBuffer = m_inputBuffer = nullptr;
    m_bufferCapacity = 0;
    const uint64_t bytes = static_cast<uint64_t>(frames) * 2u * sizeof(int32_t);
    // Each frame takes 8 bytes; 536870912 frames would need 4294967296, which the cast to unsigned
    // would cut to 0.
    if (bytes > 0xFFFFFFFFu)
        return false;
    m_effectBuffer = static_cast<int32_t*>(QoroAlloc(static_cast<unsigned>(bytes), QORO_MEM_DEFAULT));
    m_inputBuffer = static_cast<int32_t*>(QoroAlloc(static_cast<unsigned>(bytes), QORO_MEM_DEFAULT));
    if (!m_effectBuffer || !m_inputBuffer)
    {
        QoroFree(m_effectBuffer);
        QoroFree(m_inputBuffer);
        m_effectBuffer = m_inputBuffer = nullptr;
        return false;
    }
    m_bufferCapacity = frames;
    return true;
}

void MiniBus::AddScaled(int32_t* out, const int32_t* in, int frames, int32_t volume)
{
    MixKernels::AddScaled(out, in, frames * 2, volume);
}

} // namespace qoro

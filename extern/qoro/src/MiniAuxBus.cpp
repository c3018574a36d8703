/*
 * Mixes the bus's generators into a stereo work buffer, runs that through an optional effect, and
 * adds the dry and wet results to the caller's buffers at their own volumes. `Update` advances the
 * two fades, and `FillBuffer` picks up the resulting volumes through atomic loads. Effect changes
 * and rendering share `m_busLock`; `RemoveDSP` just leaves a request, which `FillBuffer` carries
 * out.
 */
#include "extern/qoro/src/MiniAuxBus.h"

#include "extern/qoro/src/CustomDSP.h"
#include "extern/qoro/src/MinibusDataGeneratorInterface.h"

#include <cstring>

namespace qoro
{

void MiniAuxBus::Update(float dt)
{
    UpdateFade(m_dryFade, m_dryVolume, dt);
    UpdateFade(m_wetFade, m_wetVolume, dt);
}

void MiniAuxBus::SetDSP(CustomDSP* dsp)
{
    if (!dsp)
        return;
    ScopedLock lock(m_busLock);
    // Initialised before the current effect is released, so a failure leaves that one in place.
    if (!dsp->Initialize(static_cast<float>(s_driverSampleRate), 2, 0))
        return;
    // A removal still pending applies to the new effect at the next block.
    m_dspPresent = true;
    if (m_dsp)
        m_dsp->Release();
    m_dsp = dsp;
}

CustomDSP* MiniAuxBus::GetDSP()
{
    ScopedLock lock(m_busLock);
    return m_dsp;
}

void MiniAuxBus::RemoveDSP()
{
    ScopedLock lock(m_busLock);
    m_dspRemovalRequested = true;
}

bool MiniAuxBus::GetDSPPresence()
{
    ScopedLock lock(m_busLock);
    return m_dspPresent;
}

void MiniAuxBus::FillBuffer(int* dryOut, int* wetOut, int frames)
{
    if (frames <= 0)
        return;
    ScopedLock lock(m_busLock);
    if (!ReserveWorkBuffers(frames))
        return;
    // Two 32-bit samples per frame: 256 frames take 2048 bytes.
    const size_t bytes = static_cast<size_t>(frames) * 2u * sizeof(int32_t);
    std::memset(m_inputBuffer, 0, bytes);
    std::memset(m_effectBuffer, 0, bytes);
    for (MinibusDataGeneratorInterface* generator : m_generators)
        generator->GetData(m_inputBuffer, frames, s_driverSampleRate);
    const bool hasInput = !m_generators.empty();
    bool processed = false;
    if (m_dspPresent && m_dsp)
    {
        processed = m_dsp->NeedsProcessing(hasInput);
        if (processed)
            m_dsp->Process(m_inputBuffer, m_effectBuffer, frames);
        // Checked after processing, so an effect about to be removed can still contribute to this
        // block.
        if (m_dspRemovalRequested)
        {
            m_dspRemovalRequested = false;
            m_dspPresent = false;
            m_dsp->Release();
            m_dsp = nullptr;
        }
    }
    const int32_t dryVolume = m_dryVolume.load(std::memory_order_relaxed);
    const int32_t wetVolume = m_wetVolume.load(std::memory_order_relaxed);
    if (dryVolume != 0)
        AddScaled(dryOut, m_inputBuffer, frames, dryVolume);
    // An effect that did not run left its buffer at zero, so there is nothing to add.
    if (wetVolume != 0 && processed)
        AddScaled(wetOut, m_effectBuffer, frames, wetVolume);
}

} // namespace qoro

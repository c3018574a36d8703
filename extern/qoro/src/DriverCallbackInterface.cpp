/*
 * Holds the 3D parameters of an output driver and mixes its blocks of stereo output. FillBuffer
 * takes the driver lock and calls _FillBuffer, which publishes the 3D parameters to the voices,
 * lets the master bus add into a cleared 32-bit accumulator and saturates the sums to 16 bits.
 * Methods with a leading underscore take no lock themselves, so a caller that already holds it can
 * use them. The accumulator and the work buffer are static and thus common to all driver objects.
 */
#include "extern/qoro/src/DriverCallbackInterface.h"

#include "extern/qoro/src/BusRoutingChange.h"
#include "extern/qoro/src/DriverCallbackSourceInterface.h"
#include "extern/qoro/src/MiniBusManager.h"
#include "extern/qoro/src/MiniMasterBus.h"
#include "extern/qoro/src/MixKernels.h"
#include "extern/qoro/src/QoroLog.h"
#include "extern/qoro/src/QoroMemory.h"

#include <cstring>

namespace qoro
{

namespace
{

// Entry i belongs to parameter id i + 7: id 7 defaults to 0.96 and id 24 to the final 1.0.
const float kDefaultTweakParameters[Qoro3DGeneralParameters::kTweakParameterCount] = {
    0.96f, 0.355f, 0.555f, 40.0f, -0.5f, -0.1f, 0.0f, 0.025f,  5.0f,
    1.0f,  0.0f,   3.0f,   12.0f, 6.0f,  0.0f,  0.2f, 1500.0f, 1.0f};

// Default value of parameter `id` as raw words (floats, or an int for ids 2 and 3).
void DefaultParameter(int id, float* floats, int32_t& integer)
{
    // The caller must provide room for six floats, because id 6 fills two vectors. Only ids 2 and
    // 3 use the integer.
    switch (id)
    {
    case 0:
        floats[0] = 1.0f;
        break;
    case 1:
        floats[0] = 343.3f;
        break;
    case 2:
        integer = 4;
        break;
    case 3:
        integer = 0;
        break;
    case 4:
    case 5:
        floats[0] = floats[1] = floats[2] = 0.0f;
        break;
    case 6:
        floats[0] = 0.0f, floats[1] = 0.0f, floats[2] = -1.0f;
        floats[3] = 0.0f, floats[4] = 1.0f, floats[5] = 0.0f;
        break;
    default:
        floats[0] = kDefaultTweakParameters[id - 7];
        break;
    }
}

} // namespace

DriverCallbackInterface::SMixingBuffer DriverCallbackInterface::m_sMixingBuffer = {0, nullptr};
DriverCallbackInterface::SWorkBuffer DriverCallbackInterface::m_sWorkBuffer = {0, nullptr};

DriverCallbackInterface::DriverCallbackInterface()
{
    std::memset(&m_3DGeneralParameters, 0, sizeof(m_3DGeneralParameters));
    std::memset(&m_listenerParameters, 0, sizeof(m_listenerParameters));
    // Needs the unlocked setter only, as no other thread can know the object yet.
    SetDefaultParameter();
}

DriverCallbackInterface::~DriverCallbackInterface()
{
    ScopedLock lock(m_driverLock);
    QoroFree(m_sMixingBuffer.m_buffer);
    // Clearing the record along with the block lets a later request allocate afresh instead of
    // using freed memory.
    m_sMixingBuffer = {0, nullptr};
    QoroFree(m_sWorkBuffer.m_buffer);
    m_sWorkBuffer = {0, nullptr};
}

int DriverCallbackInterface::Init(void*)
{
    // A back-end that initialises again after mixing would otherwise lose the old blocks.
    QoroFree(m_sMixingBuffer.m_buffer);
    m_sMixingBuffer = {0, nullptr};
    QoroFree(m_sWorkBuffer.m_buffer);
    m_sWorkBuffer = {0, nullptr};
    return 1;
}

void DriverCallbackInterface::Update(float dt)
{
    ScopedLock lock(m_driverLock);
    _Update(dt);
}

void DriverCallbackInterface::_Update(float dt)
{
    if (MiniBusManager* manager = MiniBusManager::GetInstance())
        manager->Update(dt);
}

void DriverCallbackInterface::Set3DParameter(int id, void* value)
{
    ScopedLock lock(m_driverLock);
    _Set3DParameter(id, value);
}

void DriverCallbackInterface::_Set3DParameter(int id, void* value)
{
    // This range check also protects the array access in the default branch, where ids 7 to 24
    // become indices 0 to 17.
    if (id < 0 || id >= kParameterCount)
    {
        QORO_PRINT(4, "Driver doesn't support property %d\n", id);
        return;
    }
    if (!value)
        return;
    // What `value` must point to depends on the id: one int for 2 and 3, three floats for 4 and 5,
    // six for 6 and one float for the rest. Nothing checks this, and a shorter block would be read
    // past its end.
    switch (id)
    {
    case 0:
        std::memcpy(&m_3DGeneralParameters.m_dopplerFactor, value, sizeof(float));
        break;
    case 1:
        std::memcpy(&m_3DGeneralParameters.m_speedOfSound, value, sizeof(float));
        break;
    case 2:
        std::memcpy(&m_3DGeneralParameters.m_distanceModel, value, sizeof(int32_t));
        break;
    case 3:
        std::memcpy(&m_3DGeneralParameters.m_enable3dSimulation, value, sizeof(int32_t));
        break;
    case 4:
        std::memcpy(m_listenerParameters.m_position, value, 3 * sizeof(float));
        break;
    case 5:
        std::memcpy(m_listenerParameters.m_velocity, value, 3 * sizeof(float));
        break;
    case 6:
        // The first three floats are the "at" vector, the next three the "up" vector.
        std::memcpy(m_listenerParameters.m_at, value, 3 * sizeof(float));
        std::memcpy(m_listenerParameters.m_up, static_cast<const float*>(value) + 3, 3 * sizeof(float));
        break;
    default:
        std::memcpy(&m_3DGeneralParameters.m_tweakParameters[id - 7], value, sizeof(float));
        break;
    }
}

void DriverCallbackInterface::SetDefaultParameter()
{
    for (int id = 0; id < kParameterCount; ++id)
    {
        float floats[6] = {};
        int32_t integer = 0;
        DefaultParameter(id, floats, integer);
        // The integer parameters need the address of the int, since the setter copies raw bytes
        // and converts nothing.
        _Set3DParameter(id, (id == 2 || id == 3) ? static_cast<void*>(&integer) : static_cast<void*>(floats));
    }
}

void DriverCallbackInterface::SetDSPParameter(int id, void* value)
{
    if (id != 0)
    {
        QORO_PRINT(4, "Driver doesn't support DSP property %d\n", id);
        return;
    }
    if (!value)
        return;
    // Without a bus manager the change is dropped silently.
    if (MiniBusManager* manager = MiniBusManager::GetInstance())
        manager->SetBusRoutingVolumeChange(static_cast<BusRoutingChange*>(value));
}

void DriverCallbackInterface::FillBuffer(short* out, int frames)
{
    ScopedLock lock(m_driverLock);
    // The flag is read under the lock, so code that changes it while holding the same lock cannot
    // do so in the middle of a block.
    if (m_active)
        _FillBuffer(out, frames);
}

void DriverCallbackInterface::_FillBuffer(short* out, int frames)
{
    // Comes before the mixing so that the voices work with the current listener, and before the
    // size check, so even an empty request passes the parameters on.
    DriverCallbackSourceInterface::Set3DParameters(m_listenerParameters, m_3DGeneralParameters);
    if (frames <= 0 || !out)
        return;
    // The old block is freed before the new one is requested, as its contents need not survive:
    // the accumulator is cleared for every mix.
    if (frames > m_sMixingBuffer.m_capacity)
    {
        QoroFree(m_sMixingBuffer.m_buffer);
        m_sMixingBuffer = {0, nullptr};
        // Two 32-bit integers a frame; a block too large for the allocator's size type fails like an
        // allocation.
        const uint64_t bytes = static_cast<uint64_t>(frames) * 2u * sizeof(int32_t);
        // A frame takes 8 bytes, so 1024 frames need 8192 and the limit lies at 536870911 frames.
        // That limit also keeps `frames * 2` below within an int.
        if (bytes <= 0xFFFFFFFFu)
        {
            m_sMixingBuffer.m_buffer =
                static_cast<int32_t*>(QoroAlloc(static_cast<unsigned>(bytes), QORO_MEM_DEFAULT));
            if (m_sMixingBuffer.m_buffer)
                m_sMixingBuffer.m_capacity = frames;
        }
        // On failure `out` is left unwritten, and the empty record makes the next call try again.
        if (!m_sMixingBuffer.m_buffer)
            return;
    }
    if (m_sMixingBuffer.m_capacity <= 0)
        return;
    int32_t* mix = m_sMixingBuffer.m_buffer;
    const int samples = frames * 2;
    // The buses add to what is there, so the previous block must be wiped. With no manager or
    // master bus the zeros go through and the output is silence.
    std::memset(mix, 0, static_cast<size_t>(samples) * sizeof(int32_t));
    MiniBusManager* manager = MiniBusManager::GetInstance();
    if (manager)
    {
        if (MiniMasterBus* master = manager->GetMasterBus())
            master->FillBuffer(mix, frames);
    }
    MixKernels::Saturate(out, mix, samples);
}

DriverCallbackInterface::SWorkBuffer* DriverCallbackInterface::GetWorkBuffer(int bytes)
{
    // A larger buffer is reused as it is: with a capacity of 4096, a request for 1024 still
    // reports 4096.
    if (m_sWorkBuffer.m_capacity >= bytes)
        return &m_sWorkBuffer;
    // Growing discards the old contents and invalidates buffer pointers kept from earlier calls.
    QoroFree(m_sWorkBuffer.m_buffer);
    m_sWorkBuffer.m_buffer = static_cast<uint8_t*>(QoroAlloc(static_cast<unsigned>(bytes), QORO_MEM_DEFAULT));
    // Capacity follows the allocation's outcome, so callers must check it before using the buffer.
    m_sWorkBuffer.m_capacity = m_sWorkBuffer.m_buffer ? bytes : 0;
    return &m_sWorkBuffer;
}

} // namespace qoro

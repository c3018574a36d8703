#pragma once

#include "extern/qoro/src/DriverInterface.h"
#include "extern/qoro/src/ListenerParameters.h"
#include "extern/qoro/src/Mutex.h"
#include "extern/qoro/src/Qoro3DGeneralParameters.h"

#include <cstdint>

namespace qoro
{

/// The software mixer side of an output driver. A back-end derives from it, creates the voices and
/// calls `FillBuffer` for every block of output frames: the master bus mixes every voice and generator
/// into a 32-bit stereo accumulator, which is saturated into interleaved stereo signed 16-bit output.
/// Lock order on the output side: driver lock, bus manager lock, master bus lock, auxiliary bus lock,
/// voice lock.
class DriverCallbackInterface : public DriverInterface
{
public:
    /// The mixer's 32-bit stereo accumulation buffer; grows to the largest block, never shrinks.
    struct SMixingBuffer
    {
        int32_t m_capacity; ///< frames
        int32_t* m_buffer;
    };
    /// The resampling window that the voices share; grows on demand, never shrinks.
    struct SWorkBuffer
    {
        int32_t m_capacity; ///< bytes; 0 means no buffer
        uint8_t* m_buffer;
    };

    static constexpr int kParameterCount = 25;

    DriverCallbackInterface();
    /// Frees both shared buffers under the driver lock.
    ~DriverCallbackInterface() override;

    /// Empties both shared buffer records; back-ends call it first from their own `Init`.
    int Init(void* data) override;
    /// Advances the bus routing-volume fades, under the driver lock.
    void Update(float dt) override;
    /// Stores one general or listener 3D parameter, under the driver lock.
    void Set3DParameter(int id, void* value) override;
    /// Id 0 hands a `BusRoutingChange*` (still the caller's) to the bus manager. No driver lock.
    void SetDSPParameter(int id, void* value) override;
    /// Mixes `frames` stereo frames into `out` under the driver lock; an inactive driver leaves `out`
    /// untouched.
    virtual void FillBuffer(short* out, int frames);

    /// The mixing step itself, for a back-end that already holds the driver lock.
    void _FillBuffer(short* out, int frames);
    void _Set3DParameter(int id, void* value);
    void _Update(float dt);
    /// Applies every default of the parameter table, ids 0 to 24 in order.
    void SetDefaultParameter();
    /// The shared work buffer with room for at least `bytes`; a capacity of 0 reports failure.
    /// Called only inside `_FillBuffer`.
    static SWorkBuffer* GetWorkBuffer(int bytes);

    bool IsActive() const { return m_active; }
    const ListenerParameters& GetListenerParameters() const { return m_listenerParameters; }
    const Qoro3DGeneralParameters& Get3DGeneralParameters() const { return m_3DGeneralParameters; }

    static SMixingBuffer m_sMixingBuffer;
    static SWorkBuffer m_sWorkBuffer;

protected:
    Mutex m_driverLock;
    /// Set by the back-end while its device runs.
    bool m_active = false;
    /// Id of the next voice the back-end creates; counts from 1.
    int32_t m_nextVoiceId = 1;
    Qoro3DGeneralParameters m_3DGeneralParameters;
    ListenerParameters m_listenerParameters;
};

} // namespace qoro

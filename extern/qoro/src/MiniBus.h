#pragma once

#include "extern/qoro/src/BusRoutingChange.h"
#include "extern/qoro/src/Mutex.h"
#include "extern/qoro/src/SAllocator.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace qoro
{

class MinibusDataGeneratorInterface;

/// A linear fade of a routing volume, in seconds.
struct MiniBusFade
{
    float m_start;
    float m_target;
    float m_elapsed;
    float m_duration;
    bool m_finished;

    /// The value the fade has reached: the target once it has run out.
    float Value() const;
};

/// Base of every mixing bus: two stereo 32-bit work buffers, the dry and wet routing volumes with
/// their fades, and the generators attached to the bus (not owned), in attach order.
class MiniBus
{
public:
    MiniBus();
    /// Frees the work buffers and the generator list (not the generators), under the bus lock.
    virtual ~MiniBus();
    MiniBus(const MiniBus&) = delete;
    MiniBus& operator=(const MiniBus&) = delete;

    /// Advances the fades by `dt` seconds; callers hold the bus manager lock.
    virtual void Update(float dt) = 0;

    /// Starts a fade of the dry (0) or wet (1) volume towards `volume` over `time` seconds; the new
    /// value reaches the mix at the next `Update`. Callers hold the bus manager lock.
    void SetVolume(QoroDSPGeneralParameter::BusRoutingType routing, float volume, float time);
    /// The applied dry (0) or wet (1) volume as a float; 0 for other values.
    float GetVolume(QoroDSPGeneralParameter::BusRoutingType routing) const;
    /// Accepts 0 (master), 1 ("AUX1") and 2 ("AUX2").
    void SetId(int id);
    int GetId() const { return m_busId; }

    /// Appends `generator`; no check for duplicates.
    void RegisterDataGenerator(MinibusDataGeneratorInterface* generator);
    /// Removes the first generator with the same id; false when there is none.
    bool UnregisterDataGenerator(MinibusDataGeneratorInterface* generator);

    /// Rate handed to generators and effects (Hz).
    static int32_t s_driverSampleRate;

protected:
    /// Grows both work buffers to `frames`; false (capacity 0) when an allocation fails.
    bool ReserveWorkBuffers(int frames);
    /// Adds `frames` stereo frames of `in` into `out` at a Q14 volume.
    static void AddScaled(int32_t* out, const int32_t* in, int frames, int32_t volume);
    /// Advances one fade and applies it to `applied`.
    static void UpdateFade(MiniBusFade& fade, std::atomic<int32_t>& applied, float dt);

    using GeneratorList =
        std::vector<MinibusDataGeneratorInterface*, SAllocator<MinibusDataGeneratorInterface*>>;

    int32_t m_bufferCapacity = 0;
    int32_t* m_effectBuffer = nullptr;
    int32_t* m_inputBuffer = nullptr;
    /// Applied volumes, Q14. Written under the manager lock and read by the output thread under the bus
    /// lock, so each is an atomic word: a block sees either the old or the new volume.
    std::atomic<int32_t> m_dryVolume{16384};
    std::atomic<int32_t> m_wetVolume{0};
    // Both fades start with target 1.0, so the first faded change of the wet volume starts from 1.0.
    MiniBusFade m_dryFade = {0.0f, 1.0f, 0.0f, 0.0f, true};
    MiniBusFade m_wetFade = {0.0f, 1.0f, 0.0f, 0.0f, true};
    int32_t m_busId = -1;
    GeneratorList m_generators;
    Mutex m_busLock;
};

} // namespace qoro

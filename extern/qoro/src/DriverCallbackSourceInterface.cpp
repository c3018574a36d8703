/*
 * Keeps one voice's ring of queued sound buffers, its play state and the settings the mix reads.
 * UploadData fills the slot at m_writeIndex, the mix empties the one at m_readIndex, and
 * m_consumed marks a slot as free for both sides. The state is 0 after a reset, 1 playing, 2
 * paused, 3 stopped and -1 failed. Gains, pitches and periods are Q14 integers, so 16384 is 1.0.
 * Init derives the pitch limits from the driver's rate and callback period, so both must be set
 * before it runs.
 */
#include "extern/qoro/src/DriverCallbackSourceInterface.h"

#include "extern/qoro/src/MiniBusManager.h"
#include "extern/qoro/src/QoroLog.h"
#include "extern/qoro/src/QoroMemory.h"
#include "extern/qoro/src/QoroQ14.h"

#include <cstdlib>
#include <cstring>

namespace qoro
{

void DriverCallbackSourceInterface::SetDriverSampleRate(int rate)
{
    s_driverSampleRate = rate;
    if (MiniBusManager* manager = MiniBusManager::GetInstance())
        manager->SetDriverSampleRate(rate);
}

void DriverCallbackSourceInterface::SetDriverCallbackPeriod(float seconds)
{
    // A period of 1/64 s is stored as 256.
    s_driverCallbackPeriod = FloatToQ14(seconds);
}

// Works out what follows from the sound's own format; the values that depend on the driver's rate
// and period wait for Init.
DriverCallbackSourceInterface::DriverCallbackSourceInterface(void* trackParams, void* driverData,
                                                             unsigned voiceId)
{
    if (trackParams)
        m_format = *static_cast<const TrackParams*>(trackParams);
    m_generatorId = s_nextGeneratorId++;
    m_bufferCount = driverData ? *static_cast<const int32_t*>(driverData) : 3;
    m_voiceId = voiceId;
    // 3 ms of the sound's own frames.
    m_rampLength = static_cast<int32_t>(static_cast<float>(m_format.samplingRate) * 0.003f);
    // 16-bit stereo gives 2 * (16 / 8) = 4. SlotFrames divides by this value, so a format that
    // makes it 0 must not reach the mixing code.
    m_bytesPerFrame = m_format.numChannels * (m_format.bitsPerSample / 8);
}

DriverCallbackSourceInterface::~DriverCallbackSourceInterface()
{
    Cleanup();
}

void DriverCallbackSourceInterface::Init()
{
    ScopedLock lock(m_mutex);
    m_gain = 16384;
    m_targetPitch = 16384;
    // Source frames per output frame at pitch 1.0: a 22050 Hz sound on a 44100 Hz driver gives
    // 0.5.
    m_rateRatio = static_cast<float>(m_format.samplingRate) / static_cast<float>(s_driverSampleRate);
    const float period = static_cast<float>(s_driverCallbackPeriod) * 0.00006103515625f;
    // Upper limit for the resampling step, which shrinks as the block gets longer. With a period
    // of 1/64 s it is 0.25 / (1.02 * 0.015625), about 15.7 source frames per output frame.
    m_maxStep = 0.25f / (1.02f * period);
    // 2.9 is the ceiling of GetDopplerPitch. Dividing by it here means that a user pitch at its
    // limit, times the rate ratio, times the strongest Doppler shift, still does not exceed
    // m_maxStep. For a limit of 15.7 and a ratio of 0.5 the user pitch may go up to about 10.8.
    m_maxPitch = m_maxStep / m_rateRatio / 2.9f;
    m_relative = 0;
    m_maxDistance = 3.4028235e38f;
    m_referenceDistance = 1.0f;
    m_rolloffFactor = 1.0f;
    m_coneInnerAngle = 360.0f;
    m_coneOuterAngle = 360.0f;
    m_coneOuterGain = 0.0f;
    std::memset(m_position, 0, sizeof(m_position));
    std::memset(m_velocity, 0, sizeof(m_velocity));
    std::memset(m_direction, 0, sizeof(m_direction));
    m_readIndex = m_writeIndex = 0;
    m_byteOffset = 0;
    if (m_voiceId == 0)
        return;
    // Drops the ring of an earlier Init, so calling Init again does not leak it.
    QoroFree(m_buffers);
    m_buffers = nullptr;
    const int32_t asked = m_bufferCount;
    int32_t obtained = 0;
    // The product is formed in 64 bits, so a huge slot count is refused instead of wrapping to a
    // small allocation.
    if (asked > 0 && static_cast<uint64_t>(asked) * sizeof(DriverBuffer) <= 0xFFFFFFFFu)
    {
        m_buffers = static_cast<DriverBuffer*>(QoroAlloc(
            static_cast<unsigned>(static_cast<uint64_t>(asked) * sizeof(DriverBuffer)), QORO_MEM_DEFAULT));
        if (m_buffers)
            obtained = asked;
    }
    // The memory comes from a raw allocator, so the flag has to be set by hand: a consumed slot is
    // a free one. The other fields get their values in UploadData.
    for (int32_t i = 0; i < obtained; ++i)
        m_buffers[i].m_consumed = true;
    if (obtained < asked)
        QORO_PRINT(3, "Could not allocate all buffer for source % d : %d allocated on %d\n", m_voiceId,
                   obtained, asked);
    // The count must match the real ring, because the index arithmetic and the slot loops rely on
    // it.
    m_bufferCount = obtained;
    // Without slots the voice cannot play. Play and Stop leave -1 alone, and Reset returns early
    // while the ring is empty.
    if (obtained == 0)
        m_state = -1;
}

void DriverCallbackSourceInterface::Cleanup()
{
    ScopedLock lock(m_mutex);
    QoroFree(m_buffers);
    m_buffers = nullptr;
    // The count goes to 0 together with the pointer; the methods that index the ring test it first
    // and so keep off the freed memory.
    m_bufferCount = 0;
    m_readIndex = m_writeIndex = 0;
}

// Starts or resumes. Pause leaves the ring and the read position untouched, so a paused voice goes
// on where it was.
void DriverCallbackSourceInterface::Play()
{
    ScopedLock lock(m_mutex);
    if (m_state != -1)
        m_state = 1;
}

void DriverCallbackSourceInterface::Pause()
{
    ScopedLock lock(m_mutex);
    if (m_state == 1)
    {
        // The next block ramps up from these gains, so resuming starts from silence rather than
        // jumping to full level.
        m_previousLeftGain = m_previousRightGain = 0;
        m_state = 2;
    }
}

void DriverCallbackSourceInterface::Stop()
{
    ScopedLock lock(m_mutex);
    if (m_state == -1)
        return;
    m_state = 3;
    // Frees the slots at once, so queued data is dropped and the caller no longer has to keep it
    // for this voice.
    for (int32_t i = 0; i < m_bufferCount; ++i)
        m_buffers[i].m_consumed = true;
    m_readIndex = m_writeIndex = 0;
    m_previousLeftGain = m_previousRightGain = 0;
    m_byteOffset = 0;
}

// Empties the ring and returns to state 0. Unlike Stop it also lifts -1, provided the ring exists,
// which is how a voice recovers after the mix failed to get a work buffer.
void DriverCallbackSourceInterface::Reset()
{
    ScopedLock lock(m_mutex);
    if (m_bufferCount <= 0)
        return;
    m_state = 0;
    for (int32_t i = 0; i < m_bufferCount; ++i)
        m_buffers[i].m_consumed = true;
    m_readIndex = m_writeIndex = 0;
    m_byteOffset = 0;
}

int DriverCallbackSourceInterface::GetState()
{
    ScopedLock lock(m_mutex);
    // A playing voice with nothing in its read slot reports 3, but m_state stays 1. The next
    // upload therefore makes it sound again without another Play.
    if (m_state == 1 && (m_bufferCount <= 0 || m_buffers[m_readIndex].m_consumed))
        return 3;
    return m_state;
}

int DriverCallbackSourceInterface::GetByteOffset()
{
    ScopedLock lock(m_mutex);
    return m_byteOffset;
}

void DriverCallbackSourceInterface::SetByteOffset(int bytes)
{
    ScopedLock lock(m_mutex);
    // Moves the count alone. The read slot and the position inside it do not change, and the mix
    // adds to the new value.
    m_byteOffset = bytes;
}

bool DriverCallbackSourceInterface::NeedData()
{
    ScopedLock lock(m_mutex);
    if (m_state == -1 || m_bufferCount <= 0)
        return false;
    // The write slot is still unconsumed only when the ring is full, so this is false until the
    // mix has played a slot out.
    return m_buffers[m_writeIndex].m_consumed;
}

void DriverCallbackSourceInterface::UploadData(void* data, int bytes)
{
    ScopedLock lock(m_mutex);
    if (m_state == -1 || bytes <= 0 || !data || m_bufferCount <= 0)
        return;
    DriverBuffer& slot = m_buffers[m_writeIndex];
    if (!slot.m_consumed)
    {
        QORO_PRINT(3, "Trying to upload to source %d, but no buffer free\n", m_voiceId);
        return;
    }
    // Filling the slot clears m_consumed, which hands it to the mix; playing starts at frame 0
    // with no fraction.
    slot = {static_cast<const uint8_t*>(data), bytes, bytes, 0, 0, false};
    // With three slots the index runs 0, 1, 2, 0. Slots are played in the same order, so the queue
    // stays first in, first out.
    m_writeIndex = (m_writeIndex + 1) % m_bufferCount;
}

int DriverCallbackSourceInterface::GetBufferCount()
{
    ScopedLock lock(m_mutex);
    return m_bufferCount;
}

void DriverCallbackSourceInterface::SetGain(float gain)
{
    ScopedLock lock(m_mutex);
    // Limits the gain to 0..1 in Q14: 0.5 becomes 8192 and 2.0 becomes 16384. The negated test
    // also sends NaN to 0.
    if (gain > 1.0f)
        m_gain = 16384;
    else if (!(gain >= 0.0f))
        m_gain = 0;
    else
        m_gain = FloatToQ14(gain);
}

float DriverCallbackSourceInterface::GetGain()
{
    ScopedLock lock(m_mutex);
    return Q14ToFloat(m_gain);
}

// Sets the pitch the voice is heading for. While it plays, FillBuffer walks m_currentPitch there
// by m_pitchStep once per block; otherwise the change is immediate.
void DriverCallbackSourceInterface::SetPitch(float pitch)
{
    ScopedLock lock(m_mutex);
    int32_t target;
    if (pitch > m_maxPitch)
    {
        QORO_PRINT(4, "Clamping a too high user pitch at %1.2f\n", static_cast<double>(m_maxPitch));
        target = FloatToQ14(m_maxPitch);
    }
    else if (!(pitch > 0.0f))
    {
        QORO_PRINT(4, "Limiting a too low user pitch at %1.2f\n", 0.00006103515625);
        // One Q14 unit, 1/16384, is the smallest pitch above zero. The negated test brings NaN
        // here too.
        target = 1;
    }
    else
    {
        target = FloatToQ14(pitch);
    }
    m_targetPitch = target;
    if (m_state == 1)
    {
        float k = 1.0f;
        // Spreads the change over the blocks expected before the next update. With a callback
        // period of 256 and an update period of 1024, k is 0.25; going from 16384 to 20480 then
        // takes four steps of 1024.
        if (m_updatePeriod > s_driverCallbackPeriod)
            k = static_cast<float>(s_driverCallbackPeriod) / static_cast<float>(m_updatePeriod);
        m_pitchStep = FloatToQ14(Q14ToFloat(m_targetPitch - m_currentPitch) * k);
    }
    else
    {
        m_currentPitch = m_targetPitch;
    }
}

float DriverCallbackSourceInterface::GetPitch()
{
    ScopedLock lock(m_mutex);
    // Returns the target after clamping, not the pitch the current block is played at.
    return Q14ToFloat(m_targetPitch);
}

void DriverCallbackSourceInterface::Update(float dt)
{
    ScopedLock lock(m_mutex);
    // Moves the average by an eighth of the difference: from 1024, a step of 0.125 s (2048) gives
    // 1024 + 128 = 1152. One long frame thus barely changes the pitch glide in SetPitch.
    m_updatePeriod += (FloatToQ14(dt) - m_updatePeriod) >> 3;
}

void DriverCallbackSourceInterface::Set3DParameter(int id, void* value)
{
    ScopedLock lock(m_mutex);
    if (m_voiceId == 0 || !value)
        return;
    float* target = nullptr;
    // `value` is untyped, so the id decides how much is read: an int32 for 0, one float for 1 to
    // 6, three floats for 8 to 10. The caller must supply at least that many bytes.
    switch (id)
    {
    case 0:
        std::memcpy(&m_relative, value, sizeof(int32_t));
        return;
    case 1:
        target = &m_maxDistance;
        break;
    case 2:
        target = &m_referenceDistance;
        break;
    case 3:
        target = &m_rolloffFactor;
        break;
    case 4:
        target = &m_coneInnerAngle;
        break;
    case 5:
        target = &m_coneOuterAngle;
        break;
    case 6:
        target = &m_coneOuterGain;
        break;
    case 8:
        std::memcpy(m_position, value, sizeof(m_position));
        return;
    case 9:
        std::memcpy(m_velocity, value, sizeof(m_velocity));
        return;
    case 10:
        std::memcpy(m_direction, value, sizeof(m_direction));
        return;
    default:
        QORO_PRINT(4, "DriverCallback source doesn't support 3D property %d\n", id);
        return;
    }
    std::memcpy(target, value, sizeof(float));
}

// Touches no field of the voice and so takes no voice lock itself. For id 0 `value` is read as a C
// string.
void DriverCallbackSourceInterface::SetDSPParameter(int id, void* value)
{
    if (id != 0)
    {
        QORO_PRINT(4, "DriverCallback source doesn't support property %d\n", id);
        return;
    }
    MiniBusManager* manager = MiniBusManager::GetInstance();
    if (!manager)
        return;
    manager->AttachDataGeneratorToBus(MiniBusManager::BusIndexFromName(static_cast<const char*>(value)),
                                      this);
}

void DriverCallbackSourceInterface::GetData(int* accumulator, int frames, int)
{
    // The rate argument is ignored: the resampling step already rests on the driver rate that Init
    // read.
    FillBuffer(accumulator, frames);
}

// Takes no lock; MixDirect calls it while FillBuffer holds the voice lock. For 512 frames, slots
// with 100 and 200 frames left followed by a free one give 300, while a ring of three queued slots
// with 100 each gives -1.
int DriverCallbackSourceInterface::GetNbAvailableSamples(int frames)
{
    if (m_bufferCount <= 0)
        return -1;
    int64_t sum = 0;
    int32_t index = m_readIndex;
    for (int32_t visited = 0; visited < m_bufferCount; ++visited)
    {
        const DriverBuffer& slot = m_buffers[index];
        if (slot.m_consumed)
            return static_cast<int>(sum);
        const int32_t left = SlotFrames(slot) - slot.m_position;
        if (left > 0)
            sum += left;
        if (sum >= frames)
            return frames;
        index = (index + 1) % m_bufferCount;
    }
    return -1;
}

// Takes back up to `bytes` of queued sound, newest first, by shrinking or freeing slots. The first
// pass finds where about three blocks of sound from the read position end; the second cuts from
// the other end and stops at that slot.
void DriverCallbackSourceInterface::FreeDisposableData(int bytes, int& freedBuffers, int& freedBytes)
{
    ScopedLock lock(m_mutex);
    freedBuffers = 0;
    freedBytes = 0;
    if (bytes <= 0 || m_bufferCount <= 0 || m_bytesPerFrame <= 0)
        return;
    const int64_t period = s_driverCallbackPeriod;
    const int64_t rate = s_driverSampleRate;
    // Rounded up twice, once for the Q14 period and once for the division. Period 256 at 48000 Hz
    // gives 752 + 1 = 753 frames for a block of 750.
    const int64_t framesPerBlock = ((period * rate + rate) >> 14) + 1;
    const int64_t k =
        static_cast<int64_t>(static_cast<float>(framesPerBlock * m_resamplingStep) * 0.00006103515625f);
    // Three blocks in source bytes. At a step of 8192, 753 output frames need k = 376 source
    // frames, so 16-bit mono protects 3 * 2 * 377 = 2262 bytes.
    const int64_t protectedBytes = 3 * static_cast<int64_t>(m_bytesPerFrame) * (k + 1);

    // The slot that must keep the protected data, and how many of its bytes that takes.
    int32_t keepSlot = -1;
    int64_t keepSize = 0;
    {
        int64_t sum = 0;
        int32_t index = m_readIndex;
        for (int32_t visited = 0; visited < m_bufferCount; ++visited)
        {
            const DriverBuffer& slot = m_buffers[index];
            if (slot.m_consumed)
                break;
            const int64_t unplayed = slot.m_size - static_cast<int64_t>(slot.m_position) * m_bytesPerFrame;
            if (sum + unplayed > protectedBytes)
            {
                keepSlot = index;
                // Bytes already played in this slot must stay as well, since m_size counts from
                // the start of the slot.
                keepSize = static_cast<int64_t>(slot.m_position) * m_bytesPerFrame + protectedBytes - sum;
                break;
            }
            sum += unplayed;
            index = (index + 1) % m_bufferCount;
        }
    }

    // Newest upload first, back towards the read slot.
    int64_t running = 0;
    // The slot just before the read slot is the last one in play order. Free slots on the way back
    // are skipped.
    int32_t index = (m_readIndex + m_bufferCount - 1) % m_bufferCount;
    for (int32_t visited = 0; visited < m_bufferCount;
         ++visited, index = (index + m_bufferCount - 1) % m_bufferCount)
    {
        DriverBuffer& slot = m_buffers[index];
        if (slot.m_consumed)
            continue;
        const int64_t played = static_cast<int64_t>(slot.m_position) * m_bytesPerFrame;
        running += slot.m_size - played;
        const int32_t next = (index + 1) % m_bufferCount;
        if (index == keepSlot)
        {
            // The size this slot would have if the rest of the request came out of it; the cut
            // stops at keepSize when that is larger.
            const int64_t candidate = running + played - bytes;
            const int32_t oldSize = slot.m_size;
            if (keepSize <= candidate)
            {
                slot.m_size = static_cast<int32_t>(candidate);
                m_writeIndex = next;
            }
            else
            {
                slot.m_size = static_cast<int32_t>(keepSize);
                // Zero means that the protected bytes end exactly where this unplayed slot begins,
                // so the whole slot can go.
                if (keepSize == 0)
                {
                    slot.m_consumed = true;
                    ++freedBuffers;
                    m_writeIndex = index;
                }
                else
                {
                    m_writeIndex = next;
                }
            }
            freedBytes += oldSize - slot.m_size;
            return;
        }
        // Later than the protected slot, so the rest of the request can be cut here. Asking for
        // 5000 bytes from three unplayed slots of 4096 frees the newest, then trims the middle one
        // to 8192 - 5000 = 3192; freedBytes is 4096 + 904 = 5000.
        if (running >= bytes)
        {
            const int32_t oldSize = slot.m_size;
            slot.m_size = static_cast<int32_t>(running + played - bytes);
            freedBytes += oldSize - slot.m_size;
            // Uploads go on behind the shortened slot, which keeps the play order intact.
            m_writeIndex = next;
            return;
        }
        slot.m_consumed = true;
        ++freedBuffers;
        freedBytes += slot.m_size;
    }
}

} // namespace qoro

/*
 * Puts fault injection, call counting and capture in front of BufferedPcmChannel. Each overridden
 * device call passes through Enter first, which counts it and may supply an error, and then runs
 * the base method under the channel's own m_mutex. Counts, failures, the configuration and the
 * current channel are shared by all channels, so they carry over from one channel to the next.
 * Enter releases g_lock before m_mutex is taken, so the two are not held together.
 */
#include "tests/support/platform/CapturePcmChannel.h"

#include <atomic>

namespace platform
{

namespace
{

struct Injection
{
    int error = 0;
    int times = 0;
};

std::mutex g_lock;
CapturePcmChannel::Config g_config;
Injection g_failures[CapturePcmChannel::CALL_COUNT];
int g_calls[CapturePcmChannel::CALL_COUNT];
CapturePcmChannel* g_current = nullptr;

} // namespace

// Hands out the shared settings themselves: a change stays for every later Open, and ResetCounts
// does not undo it. Channels already built keep the values they were constructed with.
CapturePcmChannel::Config& CapturePcmChannel::NextConfig()
{
    return g_config;
}

void CapturePcmChannel::FailNext(Call call, int error, int times)
{
    std::lock_guard<std::mutex> lock(g_lock);
    // Replaces any failure still pending for this call; a count of 0 disarms it.
    g_failures[call] = {error, times};
}

int CapturePcmChannel::Calls(Call call)
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_calls[call];
}

void CapturePcmChannel::ResetCounts()
{
    std::lock_guard<std::mutex> lock(g_lock);
    for (int i = 0; i < CALL_COUNT; ++i)
    {
        g_calls[i] = 0;
        // Pending failures go too, so FailNext has to come after a reset.
        g_failures[i] = {};
    }
}

// The call is counted whether or not it fails. With error 5 set for 2 times, the first two calls
// return 5 and the third returns 0; a negative count is never lowered and so fails until replaced
// or reset.
int CapturePcmChannel::Enter(Call call)
{
    std::lock_guard<std::mutex> lock(g_lock);
    ++g_calls[call];
    Injection& f = g_failures[call];
    if (f.times == 0)
        return 0;
    if (f.times > 0)
        --f.times;
    return f.error;
}

PcmChannel* CapturePcmChannel::Open()
{
    CapturePcmChannel* channel = new CapturePcmChannel(g_config);
    // Enter and the destructor both lock g_lock, which is not recursive, so this check and the
    // delete must finish before the lock below is taken.
    if (channel->Enter(CALL_OPEN) != 0)
    {
        delete channel;
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(g_lock);
    g_current = channel;
    return channel;
}

CapturePcmChannel* CapturePcmChannel::Current()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_current;
}

CapturePcmChannel::CapturePcmChannel(const Config& config)
    : BufferedPcmChannel(config.rate, config.rateBits, config.minFragmentSize)
{
}

CapturePcmChannel::~CapturePcmChannel()
{
    std::lock_guard<std::mutex> lock(g_lock);
    // An older channel destroyed after a newer one was opened must leave the newer one current.
    if (g_current == this)
        g_current = nullptr;
}

int CapturePcmChannel::Info(PcmChannelInfo& info)
{
    if (const int error = Enter(CALL_INFO))
        return error;
    std::lock_guard<std::mutex> lock(m_mutex);
    return BufferedPcmChannel::Info(info);
}

int CapturePcmChannel::Params(const PcmChannelParams& params)
{
    if (const int error = Enter(CALL_PARAMS))
        return error;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Stored ahead of the base call, so LastParams shows them whatever the base answers, but not
    // after an injected failure.
    m_params = params;
    return BufferedPcmChannel::Params(params);
}

int CapturePcmChannel::Prepare()
{
    if (const int error = Enter(CALL_PREPARE))
        return error;
    std::lock_guard<std::mutex> lock(m_mutex);
    // An underrun lasts until a Prepare that is not made to fail.
    m_underrun = false;
    return BufferedPcmChannel::Prepare();
}

int CapturePcmChannel::Setup(PcmChannelSetup& setup)
{
    if (const int error = Enter(CALL_SETUP))
        return error;
    std::lock_guard<std::mutex> lock(m_mutex);
    return BufferedPcmChannel::Setup(setup);
}

int CapturePcmChannel::Write(const void* data, int bytes)
{
    if (const int error = Enter(CALL_WRITE))
        return error;
    std::lock_guard<std::mutex> lock(m_mutex);
    // The limit waits for a write larger than itself: with 100 set, a write of 50 passes whole and
    // keeps it armed, then one of 4096 is cut to 100 and clears it. A limit of 0 counts; −1 means
    // none.
    if (m_shortWrite >= 0 && m_shortWrite < bytes)
    {
        bytes = m_shortWrite;
        m_shortWrite = -1;
    }
    return BufferedPcmChannel::Write(data, bytes);
}

int CapturePcmChannel::Status(PcmChannelStatus& status)
{
    if (const int error = Enter(CALL_STATUS))
        return error;
    std::lock_guard<std::mutex> lock(m_mutex);
    return BufferedPcmChannel::Status(status);
}

int CapturePcmChannel::Pause()
{
    if (const int error = Enter(CALL_PAUSE))
        return error;
    std::lock_guard<std::mutex> lock(m_mutex);
    return BufferedPcmChannel::Pause();
}

int CapturePcmChannel::Resume()
{
    if (const int error = Enter(CALL_RESUME))
        return error;
    std::lock_guard<std::mutex> lock(m_mutex);
    return BufferedPcmChannel::Resume();
}

int CapturePcmChannel::Close()
{
    const int error = Enter(CALL_CLOSE);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Runs even when an error is injected, so the base still closes while the caller sees the
    // failure.
    BufferedPcmChannel::Close();
    return error;
}

void CapturePcmChannel::ShortWriteNext(int bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_shortWrite = bytes;
}

void CapturePcmChannel::Underrun()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_underrun = true;
}

std::vector<uint8_t> CapturePcmChannel::Captured()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bytes;
}

PcmChannelParams CapturePcmChannel::LastParams()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_params;
}

// Takes no lock, since Write already holds m_mutex and locking it again would deadlock. Bytes are
// only ever appended, so dropping the queue resets m_waiting but leaves the captured data whole.
void CapturePcmChannel::Enqueue(const void* data, int bytes)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), p, p + bytes);
    // Before playback starts the bytes fill the device's buffer; once it plays they are taken at once.
    if (m_state != PCM_STATUS_RUNNING)
        m_waiting += bytes;
}

} // namespace platform

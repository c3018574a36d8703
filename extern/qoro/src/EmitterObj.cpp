/*
 * Drives one sounding instance by moving decoded bytes from a decoder cursor through a ring of
 * buffers into a driver voice. Request calls such as Play, Stop and SetGain only record a wanted
 * state, fader targets or flags under the mutex. Update then does the work in a fixed order:
 * deferred load, pending rewind, loop, 3D and bus parameters, gain and pitch, one buffer of data,
 * and last the change toward the requested state. m_state follows what the voice reports,
 * m_requestedState what the caller wants, and ShouldDie reads both to decide when the emitter may
 * go.
 */
#include "extern/qoro/src/EmitterObj.h"

#include "extern/qoro/src/DataObj.h"
#include "extern/qoro/src/DecoderInterface.h"
#include "extern/qoro/src/DriverSourceInterface.h"
#include "extern/qoro/src/QoroLog.h"
#include "extern/qoro/src/QoroMemory.h"
#include "extern/qoro/src/StreamInterface.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace qoro
{

namespace
{

// Returns null when the allocation fails; for a bus name, UpdateDSP then finds nothing pending and
// keeps the current bus. The caller owns the copy and releases it with QoroFree.
char* CopyText(const char* text)
{
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(QoroAlloc(static_cast<unsigned>(length + 1), QORO_MEM_DEFAULT));
    if (copy)
        std::memcpy(copy, text, length);
    return copy;
}

} // namespace

EmitterObj::EmitterObj(int64_t id, int32_t priority, int32_t priorityBankId, DriverSourceInterface* voice,
                       DataObj* data)
    : Handlable(id), m_needsLoad(true), m_priority(priority), m_priorityBankId(priorityBankId),
      m_driverSource(voice), m_dataObj(data)
{
    if (data)
    {
        // The parameters are copied under the data object's mutex, which is released before they
        // are used. They are provisional, since LoadAsync takes them again from the cursor.
        TrackParams params;
        {
            ScopedLock lock(data->m_mutex);
            params = data->m_trackParams;
        }
        TakeTrack(params);
    }
    // Marks every id except 7 as changed, so the first Update3D sends a full set to the voice.
    SetDefaultParameters();
    ReadDecoderType();
}

EmitterObj::EmitterObj(int64_t id, int32_t priority, int32_t priorityBankId, int32_t bufferSize,
                       DriverSourceInterface* voice, DecoderCursorInterface* cursor, DataObj* data)
    : Handlable(id), m_needsLoad(false), m_priority(priority), m_priorityBankId(priorityBankId),
      m_bufferSize(bufferSize), m_driverSource(voice), m_decoderCursor(cursor), m_dataObj(data)
{
    ReadDecoderType();
    if (!cursor || !voice)
    {
        // ShouldDie reports true from here on, whatever handles remain, and Update returns early
        // because the cursor or the voice is null.
        m_needToDie = true;
        return;
    }
    TakeTrack(cursor->GetTrackParams());
    SetUpBuffers();
    if (m_bufferCount == 0)
        m_needToDie = true;
    SetDefaultParameters();
}

// Example for the quarter second: 22050 Hz mono 16-bit has 2-byte frames, so 22050 * 2 / 4 =
// 11025, cut to 11024 to keep frames whole. In reference mode, 1001 samples of 16-bit stereo give
// 2002 bytes, or 2000 with roundToFrame. The 64-bit arithmetic keeps large tracks from overflowing
// before the range check.
int32_t EmitterObj::ComputeBufferSize(const TrackParams& params, bool referenceMode, bool roundToFrame)
{
    const int64_t frame = static_cast<int64_t>(params.numChannels) * (params.bitsPerSample / 8);
    int64_t size;
    if (referenceMode)
    {
        size = static_cast<int64_t>(params.numSamples) * params.bitsPerSample / 8;
        if (roundToFrame && frame > 0)
            size -= size % frame;
    }
    else
    {
        size = static_cast<int64_t>(params.samplingRate) * frame / 4;
        if (frame > 0)
            size -= size % frame;
    }
    if (size <= 0 || size > DataObj::kMaxDecodedBytes)
        return 0;
    return static_cast<int32_t>(size);
}

// The rate is kept at 1 or more because GetPlayCursor divides by it, and a total of 0 makes
// GetPlayCursor return 0. Example: 44100 Hz stereo 16-bit gives 4-byte frames and 176400 bytes per
// second.
void EmitterObj::TakeTrack(const TrackParams& params)
{
    const int64_t frame = static_cast<int64_t>(params.numChannels) * (params.bitsPerSample / 8);
    const int64_t perSecond = static_cast<int64_t>(params.samplingRate) * frame;
    m_bytesPerSecond = perSecond > 0 ? perSecond : 1;
    const int64_t total = static_cast<int64_t>(params.numSamples) * frame;
    m_totalBytes = std::max<int64_t>(0, std::min<int64_t>(total, DataObj::kMaxDecodedBytes));
}

void EmitterObj::ReadDecoderType()
{
    if (m_dataObj && m_dataObj->m_decoder)
        m_decoderType = m_dataObj->m_decoder->GetType();
}

// Chooses the ring from who keeps the bytes. A voice that copies needs one buffer, a voice that
// references needs several, and a cursor that references needs no memory, only a null slot so that
// the count is 1. Needs m_bufferSize, the voice and the cursor to be set before.
void EmitterObj::SetUpBuffers()
{
    const bool cursorReference = m_decoderCursor->AllowBufferReference();
    m_buffers.clear();
    m_bufferIndex = 0;
    if (m_driverSource->AllowBufferReference())
    {
        if (cursorReference)
        {
            m_buffers.push_back(nullptr);
        }
        else
        {
            // One buffer more than the voice holds, so one can be decoded while the voice plays the others.
            const int32_t count = std::max(1, m_driverSource->GetBufferCount()) + 1;
            // A voice holding 4 buffers gives 5 here.
            m_buffers.reserve(static_cast<size_t>(count));
            for (int32_t i = 0; i < count; ++i)
            {
                unsigned char* buffer = static_cast<unsigned char*>(
                    QoroAlloc(static_cast<unsigned>(m_bufferSize), QORO_MEM_DEFAULT));
                if (!buffer)
                {
                    QORO_PRINT(3, "Could not allocate all emitter internal buffer (%d/%d)\n", i, count);
                    break;
                }
                m_buffers.push_back(buffer);
            }
        }
    }
    else
    {
        unsigned char* buffer = nullptr;
        if (!cursorReference)
        {
            buffer =
                static_cast<unsigned char*>(QoroAlloc(static_cast<unsigned>(m_bufferSize), QORO_MEM_DEFAULT));
            if (!buffer)
                QORO_PRINT(3, "Could not allocate all emitter internal buffer (%d/%d)\n", 0, 1);
        }
        if (buffer || cursorReference)
            m_buffers.push_back(buffer);
    }
    // Counts the buffers really obtained. Zero means that nothing could be allocated, and both
    // callers then set m_needToDie.
    m_bufferCount = static_cast<int32_t>(m_buffers.size());
}

// The error state also keeps Update from trying the load again, as it loads only while m_state is
// not STATE_ERROR.
void EmitterObj::FailLoad()
{
    m_state = STATE_ERROR;
    m_needToDie = true;
}

// Runs within Update, on its thread and under the emitter's mutex. Data that is not ready yet
// counts as a failure, not as a reason to wait, so the data object must be ready before the first
// update.
bool EmitterObj::LoadAsync()
{
    DataObj* data = m_dataObj;
    if (!data || !m_driverSource || !data->IsReady() || !data->m_stream || !data->m_decoder)
    {
        FailLoad();
        return false;
    }
    StreamCursorInterface* streamCursor = data->m_stream->CreateNewCursor();
    if (!streamCursor)
    {
        FailLoad();
        return false;
    }
    DecoderCursorInterface* cursor = data->m_decoder->CreateNewCursor(streamCursor);
    if (!cursor)
    {
        // The decoder made no cursor to take over the stream cursor, so it has to be destroyed
        // here.
        data->m_stream->DestroyCursor(streamCursor);
        FailLoad();
        return false;
    }
    m_decoderCursor = cursor;
    const bool reference = m_driverSource->AllowBufferReference() && cursor->AllowBufferReference();
    // The size depends on both sides: only when voice and cursor both reference is the whole track
    // one buffer.
    m_bufferSize = ComputeBufferSize(cursor->GetTrackParams(), reference, false);
    if (m_bufferSize <= 0)
    {
        // The decoder cursor was built on the stream cursor, so it goes first. m_decoderCursor is
        // cleared so that later calls do not reach the destroyed object.
        data->m_decoder->DestroyCursor(cursor);
        m_decoderCursor = nullptr;
        data->m_stream->DestroyCursor(streamCursor);
        FailLoad();
        return false;
    }
    TakeTrack(cursor->GetTrackParams());
    SetUpBuffers();
    if (m_bufferCount == 0)
    {
        m_needToDie = true;
        return false;
    }
    return true;
}

void EmitterObj::Update(float dt)
{
    ScopedLock lock(m_mutex);
    if (m_needsLoad && m_state != STATE_ERROR)
    {
        if (!LoadAsync())
            return;
        m_needsLoad = false;
    }
    DriverSourceInterface* voice = m_driverSource;
    DecoderCursorInterface* cursor = m_decoderCursor;
    if (!voice || !cursor || m_needsLoad)
        return;
    // Handled before anything is fed, so that no data from the old position is queued after the
    // rewind. A voice that is not in its initial state is reset and the pass ends; the next pass
    // reads the new state and continues.
    if (m_rewindPending)
    {
        m_rewindPending = false;
        cursor->Reset();
        m_state = voice->GetState();
        if (m_state != STATE_INITIAL)
        {
            voice->Reset();
            return;
        }
    }
    // Applied here rather than in SetLoop, because a deferred emitter has no cursor when SetLoop
    // is called early.
    if (m_loop != m_loopApplied)
    {
        cursor->SetLoop(m_loop);
        m_loopApplied = m_loop;
    }
    // Only mono voices are placed in 3D.
    if (cursor->GetTrackParams().numChannels == 1)
        Update3D();
    UpdateDSP(dt);

    m_gainFader.Advance(dt);
    m_stateFader.Advance(dt);
    // The three factors multiply: a modifier of 1, a state fade at 0.5 and a gain of 0.8 give 0.4.
    // The result is compared with what the voice itself reports, so a gain changed elsewhere, such
    // as the zero set before pausing, is corrected too.
    m_gain = m_gainModifier * m_stateFader.Value() * m_gainFader.Value();
    m_lastGain = voice->GetGain();
    if (m_lastGain != m_gain)
    {
        voice->SetGain(m_gain);
        m_lastGain = m_gain;
    }
    m_pitchFader.Advance(dt);
    m_pitch = m_pitchFader.Value();
    m_lastPitch = voice->GetPitch();
    if (m_lastPitch != m_pitch)
    {
        voice->SetPitch(m_pitch);
        m_lastPitch = m_pitch;
    }

    // Read again on each pass because the voice can stop by itself when its queue runs empty.
    m_state = voice->GetState();
    if (m_state == STATE_STOPPED && m_requestedState != STATE_STOPPED && !cursor->HasData())
    {
        // The data has ended (a voice that merely ran dry is fed and started again below).
        m_requestedState = STATE_STOPPED;
        // The emitter is now stopped in both states, so IsDone holds. The following passes rewind
        // it, and once the voice reports its initial state the request settles at STATE_INITIAL,
        // which also counts as done.
        m_rewindPending = true;
        m_restartPending = true;
    }
    if (m_state == STATE_ERROR)
        return;
    // Feeding comes before the state change, so a voice about to be started already has a buffer
    // queued if one could be decoded.
    if (m_decoderType == 4)
        ProcessNativeData(dt);
    else
        ProcessNonNativeData(dt);

    if (m_state == m_requestedState)
        return;
    switch (m_requestedState)
    {
    // Nothing has been requested, so the request adopts the state of the voice.
    case STATE_INITIAL:
        m_requestedState = m_state;
        break;
    // Also reached when the voice ran dry while the cursor still had data: the voice is stopped,
    // the request is still playing, and Play starts it again.
    case STATE_PLAYING:
        m_restartPending = false;
        voice->Play();
        m_state = voice->GetState();
        break;
    case STATE_PAUSED:
        // Until the fade has ended, the voice keeps playing and this case is tried again on each
        // pass.
        if (m_stateFader.done)
        {
            voice->SetGain(0.0f);
            voice->Pause();
            m_state = voice->GetState();
        }
        break;
    case STATE_STOPPED:
        // The voice was never started, so there is nothing to stop, and the request returns to
        // initial.
        if (m_state == STATE_INITIAL)
        {
            m_requestedState = STATE_INITIAL;
        }
        else if (m_stateFader.done)
        {
            voice->Stop();
            m_state = voice->GetState();
            // A voice may report its initial state after Stop. Recording it as stopped makes both
            // states agree, so the emitter is done at once.
            if (m_state == STATE_INITIAL)
                m_state = STATE_STOPPED;
            m_restartPending = true;
            // The next pass rewinds, so a later Play begins at the start of the data.
            m_rewindPending = true;
        }
        break;
    default:
        m_state = m_requestedState = STATE_ERROR;
        break;
    }
}

// Errors are set as the requested state; the switch in Update then turns them into m_state as
// well, which makes ShouldDie true.
void EmitterObj::FeedOne()
{
    if (m_bufferCount <= 0)
    {
        m_requestedState = STATE_ERROR;
        return;
    }
    void* slot = m_buffers[static_cast<size_t>(m_bufferIndex)];
    if (!slot && !m_decoderCursor->AllowBufferReference())
    {
        m_requestedState = STATE_ERROR;
        return;
    }
    // In reference mode the cursor points `slot` into its stream; the ring keeps its null.
    const int32_t count = m_decoderCursor->DecodeRef(slot, m_bufferSize);
    // Nothing was decoded, so the ring index stays and the same slot is tried again on a later
    // pass.
    if (count <= 0)
        return;
    m_driverSource->UploadData(slot, count);
    AdvanceBufferIndex();
}

// Feeds at most one buffer per update, so a voice with 4 free slots needs four passes to fill.
void EmitterObj::ProcessNonNativeData(float)
{
    if (!m_driverSource->NeedData() || !m_decoderCursor->HasData())
        return;
    FeedOne();
}

// Used for decoder type 4. It first handles a pending music state, then feeds like the other path.
// Both the restart and a call that freed nothing fall through to the normal feed in the same pass.
void EmitterObj::ProcessNativeData(float)
{
    DriverSourceInterface* voice = m_driverSource;
    DecoderCursorInterface* cursor = m_decoderCursor;
    if (m_musicStatePending)
    {
        // Holds from construction, or from a stop, until Play is issued. Nothing is sounding that
        // must continue, so cursor and voice both start over, with the ring at slot 0.
        if (m_restartPending)
        {
            cursor->Reset();
            cursor->SetInteractiveMusicState(m_musicState);
            voice->Reset();
            m_bufferIndex = 0;
            m_musicStatePending = false;
        }
        else
        {
            int freedBuffers = 0;
            int freedBytes = 0;
            voice->FreeDisposableData(cursor->GetRewindLimit(), freedBuffers, freedBytes);
            m_musicStatePending = false;
            if (freedBytes > 0)
            {
                if (m_bufferCount > 0)
                {
                    // The freed buffers give their slots back, so the index steps back as many
                    // places, around the ring. Example: index 1 with 3 freed out of 5 gives -2,
                    // which becomes 3.
                    m_bufferIndex -= freedBuffers % m_bufferCount;
                    if (m_bufferIndex < 0)
                        m_bufferIndex += m_bufferCount;
                }
                // The dropped bytes were decoded but will not be played, so the cursor goes back
                // by the same amount; otherwise they would be missing from the output.
                cursor->Rewind(freedBytes);
                if (m_bufferCount > 0)
                {
                    unsigned char* slot = m_buffers[static_cast<size_t>(m_bufferIndex)];
                    if (slot && voice->NeedData())
                    {
                        const int32_t count = cursor->Decode(slot, m_bufferSize);
                        if (count > 0)
                        {
                            voice->UploadData(slot, count);
                            AdvanceBufferIndex();
                        }
                    }
                }
                return;
            }
        }
    }
    if (!voice->NeedData() || !cursor->HasData())
        return;
    // Stricter than FeedOne: this path needs owned buffers, because the refill above decodes
    // straight into the slot. A null slot is an error here even when the cursor references.
    if (m_bufferCount <= 0 || !m_buffers[static_cast<size_t>(m_bufferIndex)])
    {
        m_requestedState = STATE_ERROR;
        return;
    }
    FeedOne();
}

// Ownership of the pending name moves to m_dspBusName, which stays allocated until the next change
// or CleanUp.
void EmitterObj::UpdateDSP(float dt)
{
    if (m_pendingDspBusName)
    {
        QoroFree(m_dspBusName);
        m_dspBusName = m_pendingDspBusName;
        m_pendingDspBusName = nullptr;
        m_driverSource->SetDSPParameter(0, m_dspBusName);
    }
    m_driverSource->Update(dt);
}

void EmitterObj::Update3D()
{
    for (int id = 0; id < k3DParameterCount; ++id)
    {
        // Id 7 is stored only.
        if (id == 7 || !m_3DChanged[id])
            continue;
        void* value;
        // Ids 1 to 6 lie at index id - 1 of the float array; ids 8, 9 and 10 are position,
        // velocity and direction. The flag is cleared after sending, so a value goes out again
        // only after a setter ran.
        if (id == 0)
            value = &m_relative;
        else if (id < 7)
            value = &m_3DFloats[id - 1];
        else if (id == 8)
            value = &m_position;
        else if (id == 9)
            value = &m_velocity;
        else
            value = &m_direction;
        m_driverSource->Set3DParameter(id, value);
        m_3DChanged[id] = false;
    }
}

// The voice is started by the next Update, not here, so Play may come before a deferred load has
// happened.
void EmitterObj::Play(float fade)
{
    ScopedLock lock(m_mutex);
    if (m_requestedState == STATE_PAUSED)
        m_stateFader.Restart(1.0f, fade);
    else
        m_stateFader.Set(1.0f, fade, false);
    m_requestedState = STATE_PLAYING;
}

void EmitterObj::Stop(float fade)
{
    ScopedLock lock(m_mutex);
    if (m_state == STATE_PLAYING)
    {
        // A second Stop can only shorten the fade. With 2 seconds left, Stop(0.5) takes over and
        // Stop(3) is ignored.
        if (m_requestedState == STATE_STOPPED && !(fade < m_stateFader.TimeLeft()))
            return;
        m_requestedState = STATE_STOPPED;
        m_stateFader.Restart(0.0f, fade);
        return;
    }
    // The voice is not playing, so there is no sound to fade, and the fade time is ignored.
    m_requestedState = STATE_STOPPED;
    m_stateFader.Set(1.0f, 0.0f, true);
}

void EmitterObj::Pause(float fade)
{
    ScopedLock lock(m_mutex);
    // As with Stop, a repeated call can only shorten the fade. A pending stop remains a stop and
    // does not become a pause.
    if (m_requestedState == STATE_PAUSED || m_requestedState == STATE_STOPPED)
    {
        if (fade < m_stateFader.TimeLeft())
            m_stateFader.Restart(0.0f, fade);
        return;
    }
    if (m_requestedState != STATE_PLAYING)
        return;
    m_requestedState = STATE_PAUSED;
    if (m_state == STATE_PLAYING)
        m_stateFader.Restart(0.0f, fade);
    else
        m_stateFader.Set(1.0f, 0.0f, true);
}

// Does not undo a stop. During the fade-out of a pause the voice is still playing, so only the
// fade turns back up and the voice needs no new Play.
void EmitterObj::Resume(float fade)
{
    ScopedLock lock(m_mutex);
    if (m_requestedState == STATE_PAUSED || (m_state == STATE_PAUSED && m_requestedState != STATE_STOPPED))
    {
        m_requestedState = STATE_PLAYING;
        m_stateFader.Restart(1.0f, fade);
    }
}

void EmitterObj::SetGain(float gain, float fade)
{
    ScopedLock lock(m_mutex);
    m_gainFader.Restart(gain, fade);
}

void EmitterObj::SetPitch(float pitch, float fade)
{
    ScopedLock lock(m_mutex);
    // GetPitch therefore returns the target until the next Update replaces it with the fader's
    // value. SetGain does not do this, so GetGain keeps the last computed product.
    m_pitch = pitch;
    m_pitchFader.Restart(pitch, fade);
}

void EmitterObj::SetLoop(bool loop)
{
    ScopedLock lock(m_mutex);
    m_loop = loop;
}

void EmitterObj::Reset()
{
    ScopedLock lock(m_mutex);
    m_rewindPending = true;
}

// Without a cursor, as before a deferred load, the call has no effect; the same holds for decoder
// type 4.
void EmitterObj::SetPlayCursor(float seconds)
{
    ScopedLock lock(m_mutex);
    if (!m_driverSource || !m_decoderCursor)
        return;
    const TrackParams& params = m_decoderCursor->GetTrackParams();
    if (params.numSamples <= 0 || !m_dataObj || !m_dataObj->IsReady() || m_decoderType == 4)
        return;
    // Written as a negated comparison so that NaN also becomes 0.
    if (!(seconds > 0.0f))
        seconds = 0.0f;
    // The frame is the float product truncated. A frame past the end is the cursor's to refuse: it
    // then stays where it was and playback goes on from there. Only a product beyond what the
    // frame and the voice's int byte offset can hold is saturated.
    const float wanted = static_cast<float>(params.samplingRate) * seconds;
    // Converting a float outside the range of uint32_t is undefined, hence the test first.
    // Example: 2.5 seconds at 44100 Hz give frame 110250, which is byte 441000 for 16-bit stereo.
    const uint32_t frame = wanted < 4294967296.0f ? static_cast<uint32_t>(wanted) : UINT32_MAX;
    const int64_t frameBytes = static_cast<int64_t>(params.numChannels) * (params.bitsPerSample / 8);
    // The reset has to come first, as the voice counts its bytes from the last reset; the new
    // offset is then set on top.
    m_driverSource->Reset();
    m_driverSource->SetByteOffset(static_cast<int>(std::min<int64_t>(frameBytes * frame, INT32_MAX)));
    m_decoderCursor->Seek(frame);
    if (m_requestedState == STATE_PAUSED)
        m_requestedState = STATE_STOPPED;
}

float EmitterObj::GetGain()
{
    ScopedLock lock(m_mutex);
    return m_gain;
}

float EmitterObj::GetPitch()
{
    ScopedLock lock(m_mutex);
    return m_pitch;
}

bool EmitterObj::GetLoop()
{
    ScopedLock lock(m_mutex);
    return m_loopApplied;
}

int32_t EmitterObj::GetState()
{
    ScopedLock lock(m_mutex);
    return m_state;
}

int32_t EmitterObj::GetGroup()
{
    ScopedLock lock(m_mutex);
    return m_group;
}

// The range test comes before the shift, because shifting by a negative count or by 32 and more is
// undefined. Group 3 matches mask 8; groups outside 0 to 31 match no mask.
bool EmitterObj::IsGroup(unsigned mask)
{
    ScopedLock lock(m_mutex);
    return m_group >= 0 && m_group < 32 && (mask & (1u << m_group)) != 0;
}

void EmitterObj::SetGroup(int32_t group)
{
    ScopedLock lock(m_mutex);
    m_group = group;
}

EmitterHandleUserData EmitterObj::GetUserData()
{
    ScopedLock lock(m_mutex);
    return m_userData;
}

void EmitterObj::SetUserData(EmitterHandleUserData& userData)
{
    ScopedLock lock(m_mutex);
    m_userData = userData;
}

void EmitterObj::SetAutoKillAfterDone(bool autoKill)
{
    ScopedLock lock(m_mutex);
    m_autoKillAfterDone = autoKill;
}

int32_t EmitterObj::GetPriority()
{
    ScopedLock lock(m_mutex);
    return m_priority;
}

void EmitterObj::SetPriority(int32_t priority)
{
    ScopedLock lock(m_mutex);
    m_priority = priority;
}

float EmitterObj::GetPlayCursor()
{
    ScopedLock lock(m_mutex);
    if (m_totalBytes <= 0 || !m_driverSource)
        return 0.0f;
    // Read as unsigned, so a count past 2^31 does not turn negative. The remainder then maps
    // repeated passes into the track: with 441000 total bytes at 176400 per second, offset 529200
    // leaves 88200, which is 0.5 seconds.
    const int64_t offset = static_cast<int64_t>(static_cast<uint32_t>(m_driverSource->GetByteOffset()));
    return static_cast<float>(offset % m_totalBytes) / static_cast<float>(m_bytesPerSecond);
}

int32_t EmitterObj::GetStatus()
{
    ScopedLock lock(m_mutex);
    if (m_state == STATE_ERROR || m_requestedState == STATE_ERROR)
        return 0;
    // Either state is enough, so a Play or Resume is reported at once, before Update has reached
    // the voice. A finished fade toward pause or stop is likewise reported as 2 or 4 while the
    // voice is still playing.
    if (m_state == STATE_PLAYING || m_requestedState == STATE_PLAYING)
    {
        if (m_requestedState == STATE_PAUSED)
            return m_stateFader.done ? 2 : 1 + 32;
        if (m_requestedState == STATE_STOPPED)
            return m_stateFader.done ? 4 : 1 + 32;
        return m_stateFader.done ? 1 : 1 + 16;
    }
    if (m_state == STATE_PAUSED || m_requestedState == STATE_PAUSED)
        return 2;
    return 4;
}

// Remains true during a fade-out, since m_state changes only when the voice really pauses or
// stops.
bool EmitterObj::IsPlaying()
{
    ScopedLock lock(m_mutex);
    return m_state == STATE_PLAYING || m_requestedState == STATE_PLAYING;
}

// The caller must hold m_mutex. A stop that is still fading is not done, while an emitter that was
// never played is.
bool EmitterObj::IsDoneLocked() const
{
    return (m_state == STATE_INITIAL && m_requestedState == STATE_INITIAL) ||
           (m_state == STATE_STOPPED && m_requestedState == STATE_STOPPED);
}

bool EmitterObj::IsDone()
{
    ScopedLock lock(m_mutex);
    return IsDoneLocked();
}

// Stays false after a failed load, so waiting on this alone would not end; GetStatus reports 0 in
// that case.
bool EmitterObj::IsReady()
{
    ScopedLock lock(m_mutex);
    return !m_needsLoad;
}

bool EmitterObj::ShouldDie()
{
    ScopedLock lock(m_mutex);
    // An open handle keeps a finished emitter alive, but not one that failed or was told to die.
    return (IsDoneLocked() && m_refCount == 0) || m_needToDie || m_state == STATE_ERROR;
}

void EmitterObj::SetDSPParameter(int id, const void* value)
{
    ScopedLock lock(m_mutex);
    if (id != 0)
    {
        QORO_PRINT(4, "Emitter dsp parameter %d doesn't exist\n", id);
        return;
    }
    const char* name = static_cast<const char*>(value);
    // An empty name is ignored, so a bus can be replaced but not cleared through this call.
    if (!name || !*name)
        return;
    // Only the latest name set between two updates reaches the voice. It is copied because the
    // caller's string need not last until then.
    QoroFree(m_pendingDspBusName);
    m_pendingDspBusName = CopyText(name);
}

// Tells an unknown id from a known id of another type, so the printed line names the actual
// mistake. Getters that fail here leave their outputs untouched.
bool EmitterObj::Check3DId(int id, int firstOfType, int lastOfType, const char* typeText)
{
    if (id < 0 || id >= k3DParameterCount)
    {
        QORO_PRINT(4, "Emitter parameter %d doesn't exist\n", id);
        return false;
    }
    if (id < firstOfType || id > lastOfType)
    {
        QORO_PRINT(4, "Emitter parameter %d doesn't take %s as value\n", id, typeText);
        return false;
    }
    return true;
}

void EmitterObj::Set3DParameteri(int id, int value)
{
    ScopedLock lock(m_mutex);
    if (!Check3DId(id, 0, 0, "an int"))
        return;
    m_relative = value;
    m_3DChanged[0] = true;
}

void EmitterObj::Get3DParameteri(int id, int& value)
{
    ScopedLock lock(m_mutex);
    if (Check3DId(id, 0, 0, "an int"))
        value = m_relative;
}

// Id 7 is accepted and can be read back, but Update3D does not pass it on.
void EmitterObj::Set3DParameterf(int id, float value)
{
    ScopedLock lock(m_mutex);
    if (!Check3DId(id, 1, 7, "an f32"))
        return;
    m_3DFloats[id - 1] = value;
    m_3DChanged[id] = true;
}

void EmitterObj::Get3DParameterf(int id, float& value)
{
    ScopedLock lock(m_mutex);
    if (Check3DId(id, 1, 7, "an f32"))
        value = m_3DFloats[id - 1];
}

void EmitterObj::Set3DParameter3f(int id, float x, float y, float z)
{
    ScopedLock lock(m_mutex);
    if (!Check3DId(id, 8, 10, "3 floats"))
        return;
    QoroVector3f& v = id == 8 ? m_position : (id == 9 ? m_velocity : m_direction);
    v = {x, y, z};
    m_3DChanged[id] = true;
}

void EmitterObj::Get3DParameter3f(int id, float& x, float& y, float& z)
{
    ScopedLock lock(m_mutex);
    if (!Check3DId(id, 8, 10, "3 floats"))
        return;
    const QoroVector3f& v = id == 8 ? m_position : (id == 9 ? m_velocity : m_direction);
    x = v.x;
    y = v.y;
    z = v.z;
}

void EmitterObj::Set3DParameterfv(int id, const QoroVector3f& value)
{
    ScopedLock lock(m_mutex);
    if (!Check3DId(id, 8, 10, "a QoroVector3f"))
        return;
    (id == 8 ? m_position : (id == 9 ? m_velocity : m_direction)) = value;
    m_3DChanged[id] = true;
}

void EmitterObj::Get3DParameterfv(int id, QoroVector3f& value)
{
    ScopedLock lock(m_mutex);
    if (Check3DId(id, 8, 10, "a QoroVector3f"))
        value = id == 8 ? m_position : (id == 9 ? m_velocity : m_direction);
}

// Each setter takes the mutex separately, so an Update on another thread can run between two of
// them. Id 7 is left out and keeps its value.
void EmitterObj::SetDefaultParameters()
{
    Set3DParameteri(0, 0);
    const float defaults[6] = {5000.0f, 100.0f, 1.0f, 360.0f, 360.0f, 0.0f};
    for (int id = 1; id <= 6; ++id)
        Set3DParameterf(id, defaults[id - 1]);
    const QoroVector3f zero = {0.0f, 0.0f, 0.0f};
    for (int id = 8; id <= 10; ++id)
        Set3DParameterfv(id, zero);
}

// Only the last name set before an update counts. The flag is consumed by ProcessNativeData, so
// with other decoder types it simply stays set.
void EmitterObj::SetInteractiveMusicStateChange(const char* name)
{
    ScopedLock lock(m_mutex);
    m_musicStatePending = true;
    // Bounded copy: state names of the music format are shorter, but the name comes from the caller.
    std::strncpy(m_musicState, name ? name : "", kMusicStateLength - 1);
    m_musicState[kMusicStateLength - 1] = '\0';
}

// Has to run while the cursor still exists, because the cursor tells whether the ring owns its
// memory. The cursor and the voice are not destroyed here.
void EmitterObj::CleanUp()
{
    ScopedLock lock(m_mutex);
    if (m_decoderCursor && !m_decoderCursor->AllowBufferReference())
    {
        for (unsigned char*& buffer : m_buffers)
        {
            QoroFree(buffer);
            // A null slot makes a later feed request the error state instead of writing to freed
            // memory.
            buffer = nullptr;
        }
    }
    QoroFree(m_dspBusName);
    QoroFree(m_pendingDspBusName);
    m_dspBusName = nullptr;
    m_pendingDspBusName = nullptr;
}

void EmitterObj::PrintDebug()
{
    ScopedLock lock(m_mutex);
    const char* const banner =
        "  ###############################################################################";
    QORO_PRINT(1, "%s\n", banner);
    QORO_PRINT(1, "%s\n",
               "  ##############################      Emitter      ##############################");
    QORO_PRINT(1, "%s\n", banner);
    QORO_PRINT(1, "%s\n", "  #");
    QORO_PRINT(1, "  #    Emitter Id : %lld\n", static_cast<long long>(m_id));
    QORO_PRINT(1, "%s\n", "  #");
    QORO_PRINT(1, "  #    State : %d\n", m_state);
    QORO_PRINT(1, "  #    Looping : %d\n", m_loopApplied ? 1 : 0);
    QORO_PRINT(1, "  #    GroupId : %d\n", m_group);
    QORO_PRINT(1, "  #    Reference count : %d\n", m_refCount);
    QORO_PRINT(1, "%s\n", "  #");
    QORO_PRINT(1, "%s\n", banner);
    if (m_driverSource)
        m_driverSource->PrintDebug();
}

} // namespace qoro

/*
 * Plays one stream through a sub-decoder picked by the format tag, and lets playback step back
 * although the sub-decoder only runs forward. Decode saves the sub-decoder's state now and then
 * into two alternating snapshots and counts the bytes produced since each. Rewind restores one of
 * them and replays forward to the wanted point, and GetRewindLimit tells how far back that may go.
 * Music states asked for by name wait in a mutex-guarded queue, from which a Decode call takes at
 * most one.
 */
#include "extern/qoro/src/DecoderNative.h"

#include "extern/qoro/src/NativePlaylistsManager.h"
#include "extern/qoro/src/QoroLog.h"
#include "extern/qoro/src/QoroMemory.h"
#include "extern/qoro/src/QoroNativeSubDecoderIMAADPCM.h"
#include "extern/qoro/src/QoroNativeSubDecoderMSADPCM.h"
#include "extern/qoro/src/QoroNativeSubDecoderPCM.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace qoro
{

namespace
{

/// Builds the sub-decoder and its two snapshot records for a format tag; false for another tag.
template <class Decoder, class Snapshot, class... Extra>
bool Create(QoroNativeSubDecoder*& decoder, NativeSubDecoderState*& older, NativeSubDecoderState*& newer,
            StreamCursorInterface* stream, DecoderNative* native, NativePlaylistsManager* playlists,
            Extra... extra)
{
    // Only the decoder decides the result; a missing snapshot is caught by the constructor's later
    // checks. All three objects receive the same playlists pointer.
    decoder = QoroNew<Decoder>(stream, &native->m_chunks, native, playlists, extra...);
    older = QoroNew<Snapshot>(playlists);
    newer = QoroNew<Snapshot>(playlists);
    return decoder != nullptr;
}

} // namespace

DecoderNativeCursor::DecoderNativeCursor(DecoderNative* decoder, StreamCursorInterface* streamCursor)
    : DecoderCursorInterface(decoder, streamCursor), m_native(decoder)
{
    if (!m_native)
        return;
    if (m_native->m_needsParse && !ParseFile())
    {
        FailSetUp();
        return;
    }
    if (!m_native->m_playlists)
    {
        FailSetUp();
        return;
    }
    m_playlists = QoroNew<NativePlaylistsManager>(*m_native->m_playlists);
    if (!m_playlists || !m_playlists->IsValid())
    {
        FailSetUp();
        return;
    }
    bool made = false;
    // These are WAVE format tags: 1 is PCM, 2 Microsoft ADPCM and 17 (0x11) IMA ADPCM. Another tag
    // leaves `made` false, which fails the set-up.
    switch (m_native->m_chunks.format.formatTag)
    {
    case 1:
        made = Create<QoroNativeSubDecoderPCM, NativeSubDecoderPCMState>(
            m_subDecoder, m_olderSnapshot, m_newerSnapshot, m_streamCursor, m_native, m_playlists);
        break;
    case 17:
        made = Create<QoroNativeSubDecoderIMAADPCM, NativeSubDecoderIMAADPCMState>(
            m_subDecoder, m_olderSnapshot, m_newerSnapshot, m_streamCursor, m_native, m_playlists);
        break;
    case 2:
        made = Create<QoroNativeSubDecoderMSADPCM, NativeSubDecoderMSADPCMState>(
            m_subDecoder, m_olderSnapshot, m_newerSnapshot, m_streamCursor, m_native, m_playlists,
            static_cast<const FmtExtendedInfos*>(m_native->m_fmtExtendedInfos));
        break;
    default:
        break;
    }
    if (!made)
    {
        QORO_ASSERT_FAILED_AT("DecoderNativeCursor", 256, "Could not initialize Qoro native subdecoder\n");
        FailSetUp();
        return;
    }
    const TrackParams params = m_subDecoder->GetTrackParams();
    if (!m_olderSnapshot || !m_newerSnapshot || !m_olderSnapshot->IsValid() || !m_newerSnapshot->IsValid() ||
        params.numChannels <= 0)
    {
        FailSetUp();
        return;
    }
    // Stored last, so the cursor counts as playable only once every check has passed.
    m_trackParams = params;
    // The interval is in bytes and comes to 2 * channels * rate: stereo at 48000 Hz gives 96000000
    // / 500 = 192000.
    m_snapshotInterval = static_cast<int32_t>(
        static_cast<float>(static_cast<int64_t>(params.numChannels) * params.samplingRate * 1000) / 500.0f);
}

DecoderNativeCursor::~DecoderNativeCursor()
{
    // The playlists go last because the sub-decoder and both snapshots were handed a pointer to
    // them.
    QoroDelete(m_subDecoder);
    QoroDelete(m_olderSnapshot);
    QoroDelete(m_newerSnapshot);
    QoroDelete(m_playlists);
}

void DecoderNativeCursor::FailSetUp()
{
    // Frees nothing: objects already built stay until the destructor. Zero channels marks the
    // cursor as unusable, so Decode and HasData test the channel count as well as the sub-decoder.
    m_trackParams = TrackParams();
}

int32_t DecoderNativeCursor::Decode(void* dst, int size)
{
    if (!m_subDecoder)
    {
        QORO_ASSERT_FAILED_AT("Decode", 324, "Not Qoro native subdecoder, cannot decode\n\n");
        return 0;
    }
    if (m_trackParams.numChannels <= 0 || !dst || size <= 0)
        return 0;
    const bool first = m_decodeCalls == 0;
    m_lastRequest = size;
    // The second call takes the first regular snapshot; later ones follow when this request would
    // pass the interval, as 190000 + 4096 > 192000 does.
    if (m_decodeCalls == 1 || m_bytesSinceNewerSnapshot + size > m_snapshotInterval)
    {
        // The newer snapshot becomes the older; the older record takes the present state.
        std::swap(m_olderSnapshot, m_newerSnapshot);
        // The byte counts move with their records, so each count still describes the snapshot it
        // is named after.
        m_bytesSinceOlderSnapshot = m_bytesSinceNewerSnapshot;
        m_subDecoder->GetState(*m_newerSnapshot);
        m_bytesSinceNewerSnapshot = 0;
    }
    const int32_t state = GetStateIndex();
    if (state >= 0)
    {
        m_subDecoder->SetState(state);
        m_bytesSinceStateChange = 0;
    }
    else if (first)
        m_subDecoder->SetState(0);
    const int32_t n = m_subDecoder->Decode(dst, size);
    // Bytes of the first call stay uncounted, as the snapshot at the start of the second call lies
    // after them.
    if (!first && n > 0)
    {
        m_bytesSinceOlderSnapshot += n;
        m_bytesSinceNewerSnapshot += n;
        m_bytesSinceStateChange += n;
    }
    // Stops at the maximum instead of overflowing, because the values 0 and 1 have a special
    // meaning above.
    if (m_decodeCalls < INT32_MAX)
        ++m_decodeCalls;
    return n;
}

int32_t DecoderNativeCursor::Seek(unsigned int)
{
    if (!m_subDecoder)
    {
        QORO_ASSERT_FAILED_AT("Seek", 906, "Not Qoro native subdecoder, cannot Seek\n\n");
        return -1;
    }
    return 0;
}

void DecoderNativeCursor::SetLoop(bool)
{
    if (!m_subDecoder)
        QORO_ASSERT_FAILED_AT("SetLoop", 967, "Not Qoro native subdecoder, cannot SetLoop\n\n");
}

bool DecoderNativeCursor::HasData()
{
    return m_subDecoder && m_trackParams.numChannels > 0 && m_subDecoder->HasData();
}

int32_t DecoderNativeCursor::Reset()
{
    if (!m_subDecoder)
        return 0;
    m_subDecoder->Reset();
    // Makes the next Decode a first call again, which selects state 0 unless another state has
    // been queued by then.
    m_decodeCalls = 0;
    m_bytesSinceOlderSnapshot = m_bytesSinceNewerSnapshot = m_bytesSinceStateChange = 0;
    ScopedLock lock(m_mutex);
    m_pendingStates.clear();
    return 0;
}

// A state change later than the newer snapshot gives 0, since restoring that snapshot would undo
// the change. With 300 bytes since the older snapshot and 100 since the newer, a change 50 bytes
// ago gives 0, one 200 bytes ago gives 100 and one 400 bytes ago gives 300.
int32_t DecoderNativeCursor::GetRewindLimit()
{
    if (!m_subDecoder)
        return 0;
    const int64_t older = m_bytesSinceOlderSnapshot;
    const int64_t newer = m_bytesSinceNewerSnapshot;
    const int64_t change = m_bytesSinceStateChange;
    int64_t limit;
    if (newer > change)
        limit = 0;
    else if (change >= older)
        limit = older;
    else
        limit = newer;
    return static_cast<int32_t>(std::min<int64_t>(limit, INT32_MAX));
}

void DecoderNativeCursor::Rewind(int bytes)
{
    if (!m_subDecoder || bytes < 0)
        return;
    int64_t base;
    // The newer snapshot is preferred because less has to be replayed from it.
    if (bytes <= m_bytesSinceNewerSnapshot)
    {
        m_subDecoder->SetState(*m_newerSnapshot);
        base = m_bytesSinceNewerSnapshot;
    }
    else if (bytes <= m_bytesSinceOlderSnapshot)
    {
        m_subDecoder->SetState(*m_olderSnapshot);
        base = m_bytesSinceOlderSnapshot;
    }
    else
    {
        // Too far back: the sub-decoder stays where it is.
        std::printf("[QORO W%d] %s\n", 4, "Trying to rewind native decoder before oldest snapshot");
        return;
    }
    // Advance in pieces of the size the decoding calls asked for: the state machine decides at the
    // start of each call (switch points, where a fade starts), so only the same pieces repeat what
    // those calls did.
    const int64_t request = m_lastRequest > 0 ? m_lastRequest : (1 << 30);
    // With 5000 bytes since the older snapshot, 1000 since the newer and a rewind of 3000, the
    // older one is restored and 2000 bytes are replayed; a last request of 1024 splits them into
    // 1024 and 976.
    for (int64_t left = base - bytes; left > 0;)
    {
        const int piece = static_cast<int>(std::min<int64_t>(left, request));
        const int32_t advanced = m_subDecoder->EmulateDecode(piece);
        // Without progress the loop would not end.
        if (advanced <= 0)
            break;
        left -= advanced;
    }
}

void DecoderNativeCursor::SetInteractiveMusicState(const char* name)
{
    if (!name || !m_native)
        return;
    const auto it = m_native->m_stateNames.find(QoroString(name));
    if (it == m_native->m_stateNames.end())
        return;
    // Requests are queued, not merged: three names set before the next Decode take effect over
    // three calls. Unknown names were dropped above.
    ScopedLock lock(m_mutex);
    m_pendingStates.push_back(it->second);
}

// Removes the state it returns, so a second call yields the next one; -1 means that none is
// waiting.
int32_t DecoderNativeCursor::GetStateIndex()
{
    ScopedLock lock(m_mutex);
    if (m_pendingStates.empty())
        return -1;
    const int32_t state = m_pendingStates.front();
    m_pendingStates.erase(m_pendingStates.begin());
    return state;
}

} // namespace qoro

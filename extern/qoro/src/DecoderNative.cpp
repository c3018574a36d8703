/*
 * Loads the tables of a native music file into a `DecoderNative`, whose cursors then share them.
 * `ParseFile` reads the header, pulls the whole chunk area into memory, walks it chunk by chunk
 * and fills the tables through the `Create...` builders and the playlists manager. Indices that
 * can point forward in the file are checked after the walk, and cue lists are completed last. A
 * failure during the walk or the checks empties the tables again, so cursors find either a full
 * set or none. The parse flag drops only on success.
 */
#include "extern/qoro/src/DecoderNative.h"

#include "extern/qoro/src/NativePlaylist.h"
#include "extern/qoro/src/NativePlaylistsManager.h"
#include "extern/qoro/src/QoroLog.h"
#include "extern/qoro/src/QoroMemory.h"
#include "extern/qoro/src/RandomGroup.h"
#include "extern/qoro/src/StreamInterface.h"

#include <new>

namespace qoro
{

namespace
{

// Assembles the value byte by byte, so `p` needs no alignment and the host's byte order doesn't
// matter. The top byte is widened to unsigned before its shift, because 0x80 or more moved up 24
// bits would not fit a signed int. Bytes 10 27 00 00 give 10000.
int32_t Le32(const unsigned char* p)
{
    return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// The result is signed: FF FF gives -1. Callers that want 0 to 65535 cast it to `uint16_t`.
int16_t Le16(const unsigned char* p)
{
    return static_cast<int16_t>(p[0] | (p[1] << 8));
}

float LeFloat(const unsigned char* p)
{
    // The bits are copied into the float, not converted: 00 00 80 3F gives 1.0, where a numeric
    // cast would give 1065353216.
    const uint32_t bits = static_cast<uint32_t>(Le32(p));
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

/// Bytes in the stream: the end origin places the cursor on the last byte.
int64_t StreamLength(StreamCursorInterface* stream)
{
    const int32_t position = stream->Tell();
    int64_t length = 0;
    if (stream->Seek(0, 2) == 0)
        length = static_cast<int64_t>(stream->Tell()) + 1;
    // Puts the cursor back where it was, so the caller can go on reading from the same place.
    stream->Seek(position, 0);
    return length;
}

/// The chunk area in memory, freed on every way out.
struct ChunkArea
{
    unsigned char* bytes = nullptr;
    ~ChunkArea() { QoroFree(bytes); }
};

// Returns false in every case, so a caller can log the reason and leave in one statement.
bool Fail(const char* why)
{
    QORO_PRINT(2, "Invalid native music file: %s\n", why);
    return false;
}

// One bit per record chunk, so that a single int can hold the set of chunks met so far and a
// prerequisite is tested with one AND.
enum ChunkBit
{
    SEEN_SEGM = 1,
    SEEN_CUES = 2,
    SEEN_RULE = 4,
    SEEN_TRSN = 8,
    SEEN_STAT = 16,
    SEEN_PLST = 32,
    SEEN_GRPS = 64,
    SEEN_GRPE = 128
};

// What the walk checks about a record chunk before it touches any table: its record size must lie
// within the bounds, and the chunk named by `requires` (0 for none) must already have been seen.
struct RecordChunk
{
    const char* id;
    int bit;
    int minSize; // record size bounds
    int maxSize;
    int requires; // chunk that must come before
};

// The prerequisites follow from how the chunks are stored: cues index the lists that "Segm"
// creates, "Trsn" makes one row per state, groups go into playlists and elements into groups. Only
// "Stat" varies in record size, from 5 to 32 bytes: a 4-byte playlist index and a name field of 1
// to 28 bytes, terminator included.
const RecordChunk kRecordChunks[] = {
    {"Segm", SEEN_SEGM, 24, 24, 0},         {"Cues", SEEN_CUES, 12, 12, SEEN_SEGM},
    {"Rule", SEEN_RULE, 36, 36, 0},         {"Trsn", SEEN_TRSN, 16, 16, SEEN_STAT},
    {"Stat", SEEN_STAT, 5, 32, 0},          {"Plst", SEEN_PLST, 8, 8, 0},
    {"Grps", SEEN_GRPS, 24, 24, SEEN_PLST}, {"Grpe", SEEN_GRPE, 32, 32, SEEN_GRPS},
};

} // namespace

// Every count, size and index from the file is checked before it is used to read or write memory,
// and the walk stops at the first error. During the walk `ok` and `why` carry the outcome to the
// common exit at the end, which clears the tables and logs.
bool DecoderNativeCursor::ParseFile()
{
    DecoderNative& d = *m_native;
    StreamCursorInterface* stream = m_streamCursor;
    if (!stream)
        return false;
    // A parse always starts on empty tables, so a second attempt after a failure adds nothing twice.
    d.ClearTables();
    if (stream->Tell() != 0)
        stream->Seek(0, 0);
    const int64_t length = StreamLength(stream);
    unsigned char head[8];
    if (stream->Read(head, 8) != 8 || std::memcmp(head, "QorN", 4) != 0)
        return Fail("no \"QorN\" magic");
    std::memcpy(d.m_chunks.magic, head, 4);
    d.m_chunks.headerLength = static_cast<uint32_t>(Le32(head + 4));
    if (d.m_chunks.headerLength != 16)
        return Fail("header length other than 16");
    if (stream->Read(d.m_chunks.header, 16) != 16)
        return Fail("truncated header");
    const int64_t dataOffset = d.m_chunks.GetDataOffset();
    // The area starts at byte 24, after the magic, the length field and the 16 header bytes, and
    // ends 8 bytes before the sample data. A data offset of 1032 gives 1000 bytes, file bytes 24
    // to 1023. The 64-bit signed type lets an offset under 32 turn negative instead of wrapping to
    // a huge size.
    const int64_t areaSize = dataOffset - 16 - 16;
    // A data offset inside the header leaves no chunk area: there are no chunks.
    if (dataOffset > length)
        return Fail("chunk area outside the file");

    ChunkArea area;
    if (areaSize > 0)
    {
        area.bytes =
            static_cast<unsigned char*>(QoroAlloc(static_cast<unsigned>(areaSize), QORO_MEM_DEFAULT));
        if (!area.bytes)
            return Fail("no memory for the chunk area");
        if (stream->Read(area.bytes, static_cast<int>(areaSize)) != areaSize)
        {
            d.ClearTables();
            return Fail("truncated chunk area");
        }
    }

    d.m_playlists = QoroNew<NativePlaylistsManager>();
    bool ok = d.m_playlists != nullptr;
    const char* why = "no memory for the playlists";
    int seen = 0;
    int64_t offset = 0;
    while (ok && offset < areaSize)
    {
        if (areaSize - offset < 8)
        {
            ok = false;
            why = "chunk header past the chunk area";
            break;
        }
        const unsigned char* chunk = area.bytes + offset;
        const uint32_t bodyLength = static_cast<uint32_t>(Le32(chunk + 4));
        const unsigned char* body = chunk + 8;
        // At least 8 bytes remain here, so the right side cannot be negative. The test comes
        // before any body byte is read, and later reads rely on it.
        if (bodyLength > areaSize - offset - 8)
        {
            ok = false;
            why = "chunk past the chunk area";
            break;
        }
        offset += 8;

        if (std::memcmp(chunk, "Afmt", 4) == 0)
        {
            if (bodyLength > 12)
            {
                ok = false;
                why = "\"Afmt\" over 12 bytes";
                break;
            }
            // A body shorter than 12 bytes is padded with zeros, so fields it lacks read 0: with 8
            // bytes, `blockAlign` becomes 0.
            unsigned char format[12] = {};
            std::memcpy(format, body, bodyLength);
            std::memcpy(d.m_chunks.formatId, chunk, 4);
            d.m_chunks.formatLength = bodyLength;
            d.m_chunks.format.formatTag = Le16(format);
            d.m_chunks.format.channels = Le16(format + 2);
            d.m_chunks.format.sampleRate = static_cast<uint32_t>(Le32(format + 4));
            d.m_chunks.format.blockAlign = Le16(format + 8);
            d.m_chunks.format.bitsPerSample = 16;
            offset += bodyLength;
            continue;
        }
        if (std::memcmp(chunk, "Msae", 4) == 0)
        {
            // The count sits in the body's second 16-bit word, so a body under 4 bytes yields -1
            // and is refused before anything is read. The limit of 256 is the size of the
            // `coefficients` array. Seven pairs need a body of at least 4 + 28 = 32 bytes.
            const int pairs = bodyLength >= 4 ? static_cast<uint16_t>(Le16(body + 2)) : -1;
            if (pairs < 0 || pairs > 256 || 4 + 4 * static_cast<uint32_t>(pairs) > bodyLength)
            {
                ok = false;
                why = "\"Msae\" coefficient count";
                break;
            }
            if (!d.CreateFmtExtendedInfosContainer())
            {
                ok = false;
                why = "no memory for \"Msae\"";
                break;
            }
            FmtExtendedInfos& x = *d.m_fmtExtendedInfos;
            x.extraSize = static_cast<uint16_t>(bodyLength);
            x.samplesPerBlock = static_cast<uint16_t>(Le16(body));
            x.coefficientCount = static_cast<int16_t>(pairs);
            for (int i = 0; i < pairs; ++i)
            {
                x.coefficients[i][0] = Le16(body + 4 + 4 * i);
                x.coefficients[i][1] = Le16(body + 6 + 4 * i);
            }
            offset += 4 + 4 * pairs;
            continue;
        }
        const RecordChunk* kind = nullptr;
        for (const RecordChunk& k : kRecordChunks)
            if (std::memcmp(chunk, k.id, 4) == 0)
                kind = &k;
        // Unknown chunks are skipped by their length and do not fail the parse.
        if (!kind)
        {
            offset += bodyLength;
            continue;
        }
        // The file stores no record size; it is worked out from the body length and the count. A
        // "Segm" body of 52 bytes with count 2 gives 48 / 2 = 24. A body under 4 bytes counts as 0
        // records and is refused, which also keeps the modulo from dividing by zero and
        // `bodyLength - 4` from wrapping.
        const uint32_t count = bodyLength >= 4 ? static_cast<uint32_t>(Le32(body)) : 0;
        if (count == 0 || (bodyLength - 4) % count != 0)
        {
            ok = false;
            why = "record chunk count";
            break;
        }
        const uint32_t size = (bodyLength - 4) / count;
        if (size < static_cast<uint32_t>(kind->minSize) || size > static_cast<uint32_t>(kind->maxSize))
        {
            ok = false;
            why = "record size";
            break;
        }
        // A chunk may come again: table chunks build their table anew, list chunks append.
        if (kind->requires && !(seen & kind->requires))
        {
            ok = false;
            why = "chunk order";
            break;
        }
        const bool again = (seen & kind->bit) != 0;
        seen |= kind->bit;
        const int n = static_cast<int>(count);
        const unsigned char* rec = body + 4;
        // Default reason for the table builders below; cases that can fail otherwise overwrite it.
        why = "no memory for a table";
        switch (kind->bit)
        {
        case SEEN_SEGM:
            ok = d.CreateSegmentsInfoContainers(n, static_cast<int>(size));
            for (int i = 0; ok && i < n; ++i, rec += size)
            {
                AudioSegmentInfo& s = d.m_segments[static_cast<std::size_t>(i)];
                s.dataOffset = static_cast<uint32_t>(Le32(rec));
                s.byteLength = static_cast<uint32_t>(Le32(rec + 4));
                s.frameCount = static_cast<uint32_t>(Le32(rec + 8));
                std::memcpy(s.unused, rec + 12, 12);
                // Each cue list opens with the segment start. `SetImplicitSegmentCues` counts on
                // this entry when it takes one off the list's size.
                d.m_cues[static_cast<std::size_t>(i)].push_back(0);
            }
            break;
        case SEEN_CUES:
            for (int i = 0; ok && i < n; ++i, rec += size)
            {
                const int32_t segment = Le32(rec + 4);
                if (segment < 0 || segment >= static_cast<int32_t>(d.m_cues.size()))
                {
                    ok = false;
                    why = "cue of a segment out of range";
                    break;
                }
                // Cues are appended in file order and are not sorted.
                d.m_cues[static_cast<std::size_t>(segment)].push_back(Le32(rec + 8));
            }
            break;
        case SEEN_RULE:
            ok = d.CreateTransitionRulesContainer(n, static_cast<int>(size));
            for (int i = 0; ok && i < n; ++i, rec += size)
            {
                TransitionRule& r = d.m_rules[static_cast<std::size_t>(i)];
                r.switchMode = static_cast<uint32_t>(Le32(rec));
                r.syncKind = static_cast<uint32_t>(Le32(rec + 4));
                r.startAtSegmentStart = static_cast<uint32_t>(Le32(rec + 8));
                r.playsToEnd = static_cast<uint32_t>(Le32(rec + 12));
                r.fadeInTime = LeFloat(rec + 16);
                r.fadeInEndTime = LeFloat(rec + 20);
                r.fadeOutTime = LeFloat(rec + 24);
                r.fadeOutDelay = LeFloat(rec + 28);
                std::memcpy(r.unused, rec + 32, 4);
            }
            break;
        case SEEN_STAT:
            ok = d.CreateStatesContainer(n);
            for (int i = 0; ok && i < n; ++i, rec += size)
            {
                const char* name = reinterpret_cast<const char*>(rec + 4);
                // The search stays inside the record, so a name that fills its field without a
                // zero byte is refused and not read on into the next record.
                const void* end = std::memchr(name, 0, size - 4);
                if (!end)
                {
                    ok = false;
                    why = "state name without a terminator";
                    break;
                }
                d.m_states[static_cast<std::size_t>(i)] = Le32(rec);
                // The name maps to the state's index, not to its playlist. If two states share a
                // name, the later one wins.
                d.m_stateNames[QoroString(name, static_cast<const char*>(end))] = i;
            }
            break;
        case SEEN_TRSN:
            ok = d.CreateTransitionsContainer(static_cast<int>(d.m_states.size()));
            for (int i = 0; ok && i < n; ++i, rec += size)
            {
                const int32_t source = Le32(rec);
                if (source < 0 || source >= static_cast<int32_t>(d.m_transitions.size()))
                {
                    ok = false;
                    why = "transition from a state out of range";
                    break;
                }
                // A cell's column is its order of arrival within the source's row; the word at
                // record offset 4 is not read. The third record with source 1 lands in row 1,
                // column 2.
                d.m_transitions[static_cast<std::size_t>(source)].push_back({Le32(rec + 8), Le32(rec + 12)});
            }
            break;
        case SEEN_PLST:
            if (again)
            {
                // A second list of playlists replaces the first, which is freed.
                QoroDelete(d.m_playlists);
                d.m_playlists = QoroNew<NativePlaylistsManager>();
                if (!d.m_playlists)
                {
                    ok = false;
                    why = "no memory for a table";
                    break;
                }
            }
            d.m_playlists->Init(n);
            for (int i = 0; d.m_playlists->IsValid() && i < n; ++i, rec += size)
            {
                const PlaylistInfos info{Le32(rec), Le32(rec + 4)};
                d.m_playlists->AddPlaylist(i, &info);
            }
            ok = d.m_playlists->IsValid();
            why = "playlists";
            break;
        case SEEN_GRPS:
            for (int i = 0; ok && i < n; ++i, rec += size)
            {
                const GroupInfos info{Le32(rec),      Le32(rec + 4),  Le32(rec + 8),
                                      Le32(rec + 12), Le32(rec + 16), Le32(rec + 20)};
                d.m_playlists->AddGroup(&info);
                ok = d.m_playlists->IsValid();
                why = "group of a playlist out of range";
            }
            break;
        case SEEN_GRPE:
            for (int i = 0; ok && i < n; ++i, rec += size)
            {
                const PlaylistElementInfos info{Le32(rec),      Le32(rec + 4),  Le32(rec + 8),
                                                Le32(rec + 12), Le32(rec + 16), Le32(rec + 20),
                                                Le32(rec + 24), Le32(rec + 28)};
                NativePlaylist* playlist = d.m_playlists->GetPlaylist(info.playlist);
                // Elements must arrive in order within their playlist: one that holds 3 elements
                // accepts only position 3 next. The group index is checked before `GetGroup` uses
                // it, and a negative weight is refused only where the group's select mode is not
                // 0.
                if (!playlist || info.position != playlist->GetElementCount() || info.group < 0 ||
                    info.group >= playlist->GetGroupCount() ||
                    (playlist->GetGroup(info.group)->GetSelectMode() != 0 && info.weight < 0))
                {
                    ok = false;
                    why = "playlist element out of range";
                    break;
                }
                d.m_playlists->AddPlaylistElement(&info);
                ok = d.m_playlists->IsValid();
                why = "playlists";
            }
            break;
        default:
            break;
        }
        if (ok)
            offset += 4 + static_cast<int64_t>(count) * size;
    }

    // Indices into tables that may come later in the file are checked once all are read.
    if (ok)
    {
        const int32_t playlists = d.m_playlists->GetNbPlaylists();
        for (int32_t p : d.m_states)
            if (p < 0 || p >= playlists)
                ok = false, why = "state's playlist out of range";
        for (const QoroVector<TransitionParams>& row : d.m_transitions)
        {
            // Each row needs one cell per state, so that a state index is valid as a column.
            if (row.size() != d.m_states.size())
                ok = false, why = "transition matrix row length";
            for (const TransitionParams& cell : row)
                if (cell.rule < -1 || cell.rule >= static_cast<int32_t>(d.m_rules.size()))
                    ok = false, why = "transition rule out of range";
        }
        for (int32_t p = 0; p < playlists; ++p)
        {
            const NativePlaylist* playlist = d.m_playlists->GetPlaylist(p);
            if (!playlist)
            {
                ok = false, why = "playlist missing";
                continue;
            }
            for (int32_t g = 0; g < playlist->GetGroupCount(); ++g)
            {
                const SegmentGroup* group = playlist->GetGroup(g);
                // Select mode 0 has no weights to check; any other mode is treated as a
                // `RandomGroup`, which the cast below depends on.
                if (group->GetSelectMode() == 0)
                    continue;
                // Summed in 64 bits so that the limit can be tested: two weights of 2,000,000,000
                // make 4,000,000,000, which is over `INT32_MAX` and refused. An empty pool sums to
                // 0 and is refused too.
                int64_t total = 0;
                for (const RandomGroupElement& e : static_cast<const RandomGroup*>(group)->GetPool())
                    total += e.weight;
                if (total <= 0 || total > INT32_MAX)
                    ok = false, why = "random group without weight";
            }
            for (int32_t e = 0; e < playlist->GetElementCount(); ++e)
            {
                const int32_t segment = playlist->GetElement(e).segment;
                if (segment < 0 || segment >= static_cast<int32_t>(d.m_segments.size()))
                    ok = false, why = "element's segment out of range";
            }
        }
    }
    if (!ok)
    {
        // `m_needsParse` stays set on this path.
        d.ClearTables();
        return Fail(why);
    }
    // Runs after the whole walk, because it needs the final number of listed cues, and once per
    // parse, because a second run would count the added entries as listed ones.
    d.SetImplicitSegmentCues();
    d.m_needsParse = false;
    return true;
}

DecoderNative::~DecoderNative()
{
    ClearTables();
}

// `clear` alone keeps a vector's capacity, so `shrink_to_fit` asks for the memory back. The two
// raw pointers are set to null after being freed, because this runs at the start of a parse, after
// a failed one and in the destructor, and must not free them twice. `m_chunks` keeps its contents.
void DecoderNative::ClearTables()
{
    m_segments.clear();
    m_segments.shrink_to_fit();
    QoroDelete(m_playlists);
    m_playlists = nullptr;
    m_states.clear();
    m_states.shrink_to_fit();
    m_rules.clear();
    m_rules.shrink_to_fit();
    m_cues.clear();
    m_cues.shrink_to_fit();
    m_transitions.clear();
    m_transitions.shrink_to_fit();
    m_stateNames.clear();
    QoroFree(m_fmtExtendedInfos);
    m_fmtExtendedInfos = nullptr;
}

// Builds segments and cue lists together so that both have the same length, and empties both if
// either allocation fails. A repeated "Segm" therefore also drops the cues read before it.
bool DecoderNative::CreateSegmentsInfoContainers(int count, int)
{
    try
    {
        m_segments.assign(static_cast<std::size_t>(count), AudioSegmentInfo{});
        m_cues.assign(static_cast<std::size_t>(count), QoroVector<int32_t>());
        return true;
    }
    catch (const std::bad_alloc&)
    {
        m_segments.clear();
        m_cues.clear();
        return false;
    }
}

bool DecoderNative::CreateTransitionRulesContainer(int count, int)
{
    try
    {
        m_rules.assign(static_cast<std::size_t>(count), TransitionRule{});
        return true;
    }
    catch (const std::bad_alloc&)
    {
        m_rules.clear();
        return false;
    }
}

bool DecoderNative::CreateStatesContainer(int count)
{
    try
    {
        // The names belong to the table: a state table read again must not keep names that
        // selected states of the one it replaces.
        m_stateNames.clear();
        m_states.assign(static_cast<std::size_t>(count), 0);
        return true;
    }
    catch (const std::bad_alloc&)
    {
        m_states.clear();
        return false;
    }
}

// Makes `count` empty rows; `ParseFile` appends the cells.
bool DecoderNative::CreateTransitionsContainer(int count)
{
    try
    {
        m_transitions.assign(static_cast<std::size_t>(count), QoroVector<TransitionParams>());
        return true;
    }
    catch (const std::bad_alloc&)
    {
        m_transitions.clear();
        return false;
    }
}

// The old block is freed first, so a repeated "Msae" replaces it. The new block is not filled
// here: `ParseFile` writes the fields and the first `coefficientCount` pairs, and entries beyond
// those must not be read.
bool DecoderNative::CreateFmtExtendedInfosContainer()
{
    QoroFree(m_fmtExtendedInfos);
    m_fmtExtendedInfos =
        static_cast<FmtExtendedInfos*>(QoroAlloc(sizeof(FmtExtendedInfos), QORO_MEM_DEFAULT));
    return m_fmtExtendedInfos != nullptr;
}

// Brings every list to at least four entries. For a segment of 1000 frames, no listed cue gives 0,
// 0, 999, 999; one cue at 200 gives 0, 200, 999, 999; cues at 200 and 600 give 0, 200, 600, 999.
// So the second entry is the entry cue and the final one the last frame in each case.
void DecoderNative::SetImplicitSegmentCues()
{
    for (std::size_t i = 0; i < m_cues.size() && i < m_segments.size(); ++i)
    {
        QoroVector<int32_t>& cues = m_cues[i];
        const int32_t last = static_cast<int32_t>(m_segments[i].frameCount) - 1;
        // The list starts with the segment start 0; then come the listed cues.
        const std::size_t listed = cues.size() - 1;
        if (listed == 0)
            cues.push_back(0);
        if (listed <= 1)
            cues.push_back(last);
        cues.push_back(last);
    }
}

// The cursor keeps a plain pointer to this decoder and reads its tables through it, so the decoder
// must outlive its cursors.
DecoderCursorInterface* DecoderNative::CreateNewCursor(StreamCursorInterface* streamCursor)
{
    return QoroNew<DecoderNativeCursor>(this, streamCursor);
}

void DecoderNative::DestroyCursor(DecoderCursorInterface* cursor)
{
    QoroDelete(cursor);
}

DecoderInterface* DecoderNativeFactory(void*)
{
    return QoroNew<DecoderNative>();
}

} // namespace qoro

// Loading native interactive-music files: every table read back, cue completion, names, the
// transition matrix, and invalid files refused with empty tables.
#include "CompressedTestSupport.h"

#include "extern/qoro/src/DecoderNative.h"
#include "extern/qoro/src/NativePlaylist.h"
#include "extern/qoro/src/NativePlaylistsManager.h"
#include "extern/qoro/src/SegmentGroup.h"
#include "tools/qrn/QrnWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{

using testsupport::QrnWriter;

/// The tables of a small but complete file; cases change them before writing.
struct Parts
{
    // Segments are {offset, bytes, frames} and lie end to end: 400 + 800 + 40 = 1240 bytes, which
    // is the size of the sample data that Bytes() appends.
    std::vector<QrnWriter::Segment> segm = {{0, 400, 100}, {400, 800, 200}, {1200, 40, 10}};
    // Segment 0 has no cue, segment 1 has one and segment 2 has two, so a single file covers each
    // way the loader fills up a segment's four cue positions.
    std::vector<QrnWriter::Cue> cues = {{2, 3}, {1, 20}, {2, 7}};
    std::vector<QrnWriter::Rule> rules = {{1, 2, 3, 4, 0.5f, 0.75f, 1.25f, 2.0f},
                                          {5, 6, 7, 8, 0.f, 0.f, 0.f, 0.f}};
    // The name "calm" is given to states 0 and 2 on purpose, and states 1 and 2 share playlist 1.
    std::vector<QrnWriter::State> stat = {{0, "calm"}, {1, "fight"}, {1, "calm"}};
    std::vector<QrnWriter::Transition> trsn;
    std::vector<QrnWriter::Playlist> plst = {{0, 1}, {1, 2}};
    // Playlist 0 has one sequential group (select mode 0, the third field). Playlist 1 has a
    // sequential group followed by a random one (mode 1).
    std::vector<QrnWriter::Group> grps = {{0, 7, 0, 0, 1, -1}, {1, 7, 0, 0, 2, 1}, {1, 7, 1, -1, 1, -1}};
    // Fields run {playlist, position, group, segment, from start, to end, play count, weight}.
    // Positions count on through a playlist and do not restart with a group: playlist 1 has 0, 1
    // and 2, the last two in group 1. Their weights, 2 and 1, are what the random group draws by.
    std::vector<QrnWriter::Element> grpe = {{0, 0, 0, 0, 1, 0, 1, 1},
                                            {0, 1, 0, 1, 0, 1, 2, 1},
                                            {1, 0, 0, 2, 0, 0, 1, 1},
                                            {1, 1, 1, 0, 0, 0, 1, 2},
                                            {1, 2, 1, 1, 0, 0, 1, 1}};
    // Set by the one case that needs "Grps" written ahead of "Plst", an order the loader refuses.
    bool grpsBeforePlst = false;

    // With two rules the valid rule values are −1, 0 and 1, and the formula stays within them. The
    // reset value differs in every cell, so a swapped row and column shows: s = 1, t = 2 gives
    // rule −1 and reset 12, while s = 2, t = 1 gives reset 21.
    Parts()
    {
        // Every cell, in ascending target order; the unread target field holds junk.
        for (int s = 0; s < 3; ++s)
            for (int t = 0; t < 3; ++t)
                trsn.push_back({s, 99, (s + t) % 3 - 1, s * 10 + t});
    }

    std::vector<uint8_t> Bytes() const
    {
        QrnWriter w;
        // "Xtra" has no table in the loader. It sits between known chunks, so the tables after it
        // read back only if an unknown chunk is stepped over by its length.
        w.Afmt(2, 2, 32000, 512, 4).Msae(500, {{256, 0}, {512, -256}}).Segm(segm).Chunk("Xtra", {1, 2, 3});
        w.Cues(cues).Rules(rules).Stat(stat).Trsn(trsn);
        if (grpsBeforePlst)
            w.Grps(grps).Plst(plst);
        else
            w.Plst(plst).Grps(grps);
        return w.Grpe(grpe).Data(std::vector<uint8_t>(1240, 0)).Bytes();
    }
};

/// A native decoder with one cursor over `bytes`; the cursor's construction parses.
struct Loaded
{
    explicit Loaded(const std::vector<uint8_t>& bytes)
    {
        // The parameter struct takes a mutable pointer, hence the const_cast.
        qoro::StreamMemoryBufferParams params{const_cast<uint8_t*>(bytes.data()),
                                              static_cast<int32_t>(bytes.size()), true, false};
        stream = qoro::StreamMemoryBufferFactory(&params);
        decoder = static_cast<qoro::DecoderNative*>(qoro::DecoderNativeFactory(nullptr));
        streamCursor = stream->CreateNewCursor();
        // Creating the first cursor runs the parse, which reports a refused file on stdout. The
        // capture brackets just that call, so `log` holds the loader's output and nothing from the
        // test. GoogleTest allows one stdout capture at a time, so each must be closed before the
        // next is opened.
        testing::internal::CaptureStdout();
        cursor = static_cast<qoro::DecoderNativeCursor*>(decoder->CreateNewCursor(streamCursor));
        log = testing::internal::GetCapturedStdout();
    }
    // Cursors go before the objects that made them, and the decoder's cursor goes before the
    // stream cursor it was built on.
    ~Loaded()
    {
        decoder->DestroyCursor(cursor);
        stream->DestroyCursor(streamCursor);
        qoro::QoroDelete(decoder);
        qoro::QoroDelete(stream);
    }
    // True when no table holds anything. It looks past m_needsParse and m_chunks, so a refusal
    // test has to check the parse flag separately.
    bool Empty() const
    {
        const qoro::DecoderNative& d = *decoder;
        return d.m_segments.empty() && d.m_playlists == nullptr && d.m_states.empty() && d.m_rules.empty() &&
               d.m_cues.empty() && d.m_transitions.empty() && d.m_stateNames.empty() &&
               d.m_fmtExtendedInfos == nullptr;
    }

    qoro::StreamInterface* stream;
    qoro::DecoderNative* decoder;
    qoro::StreamCursorInterface* streamCursor;
    qoro::DecoderNativeCursor* cursor;
    std::string log;
};

TEST(NativeLoaderTest, AFileLaidOutByHandLoadsFieldByField)
{
    // Every field written out from the file layout, not made by the writer.
    std::vector<uint8_t> f;
    // Appends to `f` in call order, so the offsets noted beside the lines below hold only while no
    // line is added, dropped or moved.
    auto bytes = [&f](std::initializer_list<uint8_t> b) { f.insert(f.end(), b); };
    auto u32 = [&f](uint32_t v)
    {
        // Least significant byte first: 372 (0x174) becomes 74 01 00 00.
        for (int i = 0; i < 4; ++i)
            f.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto tag = [&f](const char* id, uint32_t length)
    {
        // Copies four characters and leaves the string's terminating NUL out. `length` counts the
        // bytes after this 8-byte chunk header.
        f.insert(f.end(), id, id + 4);
        for (int i = 0; i < 4; ++i)
            f.push_back(static_cast<uint8_t>(length >> (8 * i)));
    };
    bytes({'Q', 'o', 'r', 'N'});
    u32(16);                                           // header length
    bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});    // offsets 8 to 19, not read
    // The chunk area starts at 24 and is the data offset less 32 bytes long: 372 − 32 = 340, so it
    // ends at 364, right after "Grpe". The 8 bytes from there to 372 belong to no chunk.
    u32(372);                                          // 20: data offset
    tag("Afmt", 12);                                   // 24
    bytes({1, 0, 1, 0, 0x00, 0x7D, 0, 0, 2, 0, 8, 0}); // PCM, mono, 32000 Hz, 2 bytes a frame, 8 bits
    tag("Segm", 28);                                   // 44
    u32(1), u32(0), u32(8), u32(4);                    // one segment: offset 0, 8 bytes, 4 frames
    // A segment record is 24 bytes, (28 − 4) / 1, of which the loader uses the first 12. The
    // filler would show up in the checks if it were read as a value.
    bytes({0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE});
    tag("Cues", 16);                          // 80
    // The record's first word is not the segment: read as one, 0xFFFFFFFF would be out of range
    // and the file refused.
    u32(1), u32(0xFFFFFFFFu), u32(0), u32(2); // segment 0, cue at frame 2
    tag("Rule", 40);                          // 104
    u32(1), u32(1), u32(2), u32(1), u32(0);   // one rule: switch 1, sync 2, from the start, not to end
    bytes({0, 0, 0, 0x3F, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x80, 0x3E}); // 0.5, 1.0, 2.0, 0.25
    // Fills the rule's record up to 36 bytes: four words, four floats and this one.
    u32(0xDDDDDDDDu);
    tag("Stat", 28); // 152: two records of 12 bytes
    // The name field has no fixed width. It is what the record leaves after the playlist word: (28
    // − 4) / 2 − 4 = 8 bytes.
    u32(2), u32(0);
    bytes({'c', 'a', 'l', 'm', 0, 0, 0, 0});
    u32(0);
    // The name ends at its first NUL, so the x bytes behind it must not reach the lookup key.
    bytes({'h', 'u', 'n', 't', 0, 'x', 'x', 'x'});
    tag("Trsn", 68); // 188: the full 2 × 2 matrix
    u32(4);
    // The second word, 7, names no state here. The target comes from a record's place among those
    // of its source, so each source needs a record for every state, in ascending order.
    u32(0), u32(7), u32(0xFFFFFFFFu), u32(0); // calm → calm: no rule
    u32(0), u32(7), u32(0), u32(1);           // calm → hunt: rule 0, reset
    u32(1), u32(7), u32(0), u32(0);
    u32(1), u32(7), u32(0xFFFFFFFFu), u32(0);
    tag("Plst", 12); // 264
    u32(1), u32(0), u32(1);
    tag("Grps", 28); // 284: one sequential group, 1 pass, 1 entry
    u32(1), u32(0), u32(5), u32(0), u32(0), u32(1), u32(1);
    tag("Grpe", 36); // 320
    u32(1), u32(0), u32(0), u32(0), u32(0), u32(1), u32(0), u32(1), u32(1);
    bytes({0, 0, 0, 0, 0, 0, 0, 0}); // 364: not read
    bytes({1, 0, 2, 0, 3, 0, 4, 0}); // 372: sample data
    // Guards the hand-counted offsets: a byte too many or too few above fails here and not as a
    // puzzling parse error.
    ASSERT_EQ(f.size(), 380u);

    Loaded l(f);
    const qoro::DecoderNative& d = *l.decoder;
    ASSERT_FALSE(d.m_needsParse) << l.log;
    EXPECT_EQ(d.m_chunks.GetDataOffset(), 372);
    EXPECT_EQ(d.m_chunks.format.formatTag, 1);
    EXPECT_EQ(d.m_chunks.format.channels, 1);
    EXPECT_EQ(d.m_chunks.format.sampleRate, 32000u);
    EXPECT_EQ(d.m_chunks.format.blockAlign, 2);
    // The file says 8; the loader sets 16 whatever is stored.
    EXPECT_EQ(d.m_chunks.format.bitsPerSample, 16);
    // The extended format exists only when the file has an "Msae" chunk.
    EXPECT_EQ(d.m_fmtExtendedInfos, nullptr);
    ASSERT_EQ(d.m_segments.size(), 1u);
    EXPECT_EQ(d.m_segments[0].dataOffset, 0u);
    EXPECT_EQ(d.m_segments[0].byteLength, 8u);
    EXPECT_EQ(d.m_segments[0].frameCount, 4u);
    ASSERT_EQ(d.m_cues.size(), 1u);
    // The four positions are 0, the first cue, the second cue and the last frame. A missing first
    // cue becomes 0 and a missing second cue the last frame. With a cue at 2 in 4 frames that
    // gives 0, 2, 3, 3.
    EXPECT_EQ(std::vector<int32_t>(d.m_cues[0].begin(), d.m_cues[0].end()),
              (std::vector<int32_t>{0, 2, 3, 3}));
    ASSERT_EQ(d.m_rules.size(), 1u);
    EXPECT_EQ(d.m_rules[0].switchMode, 1u);
    EXPECT_EQ(d.m_rules[0].syncKind, 2u);
    EXPECT_EQ(d.m_rules[0].startAtSegmentStart, 1u);
    EXPECT_EQ(d.m_rules[0].playsToEnd, 0u);
    EXPECT_EQ(d.m_rules[0].fadeInTime, 0.5f);
    EXPECT_EQ(d.m_rules[0].fadeInEndTime, 1.0f);
    EXPECT_EQ(d.m_rules[0].fadeOutTime, 2.0f);
    EXPECT_EQ(d.m_rules[0].fadeOutDelay, 0.25f);
    // Both states name playlist 0, which is allowed: a playlist may serve several states.
    EXPECT_EQ(std::vector<int32_t>(d.m_states.begin(), d.m_states.end()), (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(d.m_stateNames.at(qoro::QoroString("calm")), 0);
    EXPECT_EQ(d.m_stateNames.at(qoro::QoroString("hunt")), 1);
    ASSERT_EQ(d.m_transitions.size(), 2u);
    EXPECT_EQ(d.m_transitions[0][0].rule, -1);
    EXPECT_EQ(d.m_transitions[0][1].rule, 0);
    EXPECT_EQ(d.m_transitions[0][1].reset, 1);
    EXPECT_EQ(d.m_transitions[1][1].rule, -1);
    ASSERT_NE(d.m_playlists, nullptr);
    ASSERT_EQ(d.m_playlists->GetNbPlaylists(), 1);
    const qoro::NativePlaylist* playlist = d.m_playlists->GetPlaylist(0);
    ASSERT_EQ(playlist->GetElementCount(), 1);
    EXPECT_EQ(playlist->GetElement(0).segment, 0);
    EXPECT_EQ(playlist->GetElement(0).startAtSegmentStart, 1);
    EXPECT_EQ(playlist->GetElement(0).playsToEnd, 0);
    EXPECT_EQ(playlist->GetElement(0).playCount, 1);
    EXPECT_EQ(playlist->GetGroup(0)->GetSelectMode(), 0);
}

TEST(NativeLoaderTest, EveryTableReadsBack)
{
    const std::vector<uint8_t> bytes = Parts().Bytes();
    Loaded l(bytes);
    const qoro::DecoderNative& d = *l.decoder;
    ASSERT_FALSE(d.m_needsParse) << l.log;
    EXPECT_EQ(l.decoder->GetType(), 4);
    EXPECT_EQ(std::string(d.m_chunks.magic, 4), "QorN");
    EXPECT_EQ(d.m_chunks.headerLength, 16u);
    // The sample data comes last in the file, so its offset is the file size less its 1240 bytes.
    EXPECT_EQ(d.m_chunks.GetDataOffset(), bytes.size() - 1240);
    EXPECT_EQ(d.m_chunks.format.formatTag, 2);
    EXPECT_EQ(d.m_chunks.format.channels, 2);
    EXPECT_EQ(d.m_chunks.format.sampleRate, 32000u);
    EXPECT_EQ(d.m_chunks.format.blockAlign, 512);
    EXPECT_EQ(d.m_chunks.format.bitsPerSample, 16) << "forced, whatever the file says";
    ASSERT_NE(d.m_fmtExtendedInfos, nullptr);
    // Two 16-bit fields and two pairs of 16-bit coefficients: 2 + 2 + 2 × 4 = 12.
    EXPECT_EQ(d.m_fmtExtendedInfos->extraSize, 12);
    EXPECT_EQ(d.m_fmtExtendedInfos->samplesPerBlock, 500);
    EXPECT_EQ(d.m_fmtExtendedInfos->coefficientCount, 2);
    EXPECT_EQ(d.m_fmtExtendedInfos->coefficients[1][1], -256);
    EXPECT_EQ(d.m_fmtExtendedInfos->coefficients[2][0], 0) << "pairs the file does not give read 0";

    ASSERT_EQ(d.m_segments.size(), 3u);
    EXPECT_EQ(d.m_segments[1].dataOffset, 400u);
    EXPECT_EQ(d.m_segments[1].byteLength, 800u);
    EXPECT_EQ(d.m_segments[2].frameCount, 10u);
    // Cue completion: none listed, one listed, two listed.
    ASSERT_EQ(d.m_cues.size(), 3u);
    EXPECT_EQ(std::vector<int32_t>(d.m_cues[0].begin(), d.m_cues[0].end()),
              (std::vector<int32_t>{0, 0, 99, 99}));
    EXPECT_EQ(std::vector<int32_t>(d.m_cues[1].begin(), d.m_cues[1].end()),
              (std::vector<int32_t>{0, 20, 199, 199}));
    EXPECT_EQ(std::vector<int32_t>(d.m_cues[2].begin(), d.m_cues[2].end()),
              (std::vector<int32_t>{0, 3, 7, 9}));

    ASSERT_EQ(d.m_rules.size(), 2u);
    EXPECT_EQ(d.m_rules[0].syncKind, 2u);
    EXPECT_EQ(d.m_rules[0].playsToEnd, 4u);
    EXPECT_EQ(d.m_rules[0].fadeInEndTime, 0.75f);
    EXPECT_EQ(d.m_rules[0].fadeOutDelay, 2.0f);
    EXPECT_EQ(d.m_rules[1].switchMode, 5u);

    EXPECT_EQ(std::vector<int32_t>(d.m_states.begin(), d.m_states.end()), (std::vector<int32_t>{0, 1, 1}));
    EXPECT_EQ(d.m_stateNames.size(), 2u);
    EXPECT_EQ(d.m_stateNames.at(qoro::QoroString("calm")), 2) << "a name given twice selects the later state";
    EXPECT_EQ(d.m_stateNames.at(qoro::QoroString("fight")), 1);
    // The cell for s to t is the (t+1)-th record of s.
    ASSERT_EQ(d.m_transitions.size(), 3u);
    for (int s = 0; s < 3; ++s)
        for (int t = 0; t < 3; ++t)
        {
            EXPECT_EQ(d.m_transitions[s][t].rule, (s + t) % 3 - 1);
            EXPECT_EQ(d.m_transitions[s][t].reset, s * 10 + t);
        }

    ASSERT_NE(d.m_playlists, nullptr);
    EXPECT_EQ(d.m_playlists->GetNbPlaylists(), 2);
    const qoro::NativePlaylist* p1 = d.m_playlists->GetPlaylist(1);
    EXPECT_EQ(p1->GetGroupCount(), 2);
    EXPECT_EQ(p1->GetGroup(1)->GetSelectMode(), 1);
    EXPECT_EQ(p1->GetElement(0).segment, 2);
    EXPECT_EQ(d.m_playlists->GetPlaylist(0)->GetElement(1).playsToEnd, 1);
    EXPECT_EQ(d.m_playlists->GetPlaylist(0)->GetElement(1).playCount, 2);
    // Playlist 1, group order 1: seq group (budget 1, two passes) then the random group.
    qoro::NativePlaylistsManager copy(*d.m_playlists);
    // Segment 2 occurs only in the sequential group; the random group holds segments 0 and 1. The
    // result therefore does not depend on a random draw.
    EXPECT_EQ(copy.GetPlaylistElement(1, 0, 0)->segment, 2);

    // A second cursor reuses the tables without reading the file again.
    qoro::StreamCursorInterface* second = l.stream->CreateNewCursor();
    // An odd position that a parse would move. If it is still 5 after the cursor is made, nothing
    // was read through this stream cursor.
    second->Seek(5, 0);
    qoro::DecoderCursorInterface* c2 = l.decoder->CreateNewCursor(second);
    EXPECT_EQ(second->Tell(), 5);
    // Still 3 and not 6: the tables belong to the decoder and are shared by its cursors.
    EXPECT_EQ(l.decoder->m_segments.size(), 3u);
    l.decoder->DestroyCursor(c2);
    l.stream->DestroyCursor(second);
}

TEST(NativeLoaderTest, RepeatedChunksRebuildTheirTableOrAppendToIt)
{
    // The tables of Parts() again, but split or given twice: a first "Segm" of one segment and a
    // first "Plst" of one playlist are replaced by the full ones; cues, groups and elements arrive
    // in two chunks each and append.
    const Parts p;
    // There is no "Msae" here although the format tag is 2; loading does not depend on it.
    QrnWriter w;
    w.Afmt(2, 2, 32000, 512, 4).Segm({{0, 8, 2}}).Plst({{0, 1}}).Segm(p.segm);
    w.Cues({p.cues[0]}).Cues({p.cues[1], p.cues[2]}).Rules(p.rules).Stat({{0, "x"}, {0, "boss"}});
    w.Stat(p.stat).Trsn(p.trsn);
    w.Plst(p.plst).Grps({p.grps[0]}).Grps({p.grps[1], p.grps[2]});
    w.Grpe({p.grpe[0], p.grpe[1]}).Grpe({p.grpe[2], p.grpe[3], p.grpe[4]});
    Loaded l(w.Data(std::vector<uint8_t>(1240, 0)).Bytes());
    const qoro::DecoderNative& d = *l.decoder;
    ASSERT_FALSE(d.m_needsParse) << l.log;
    ASSERT_EQ(d.m_segments.size(), 3u);
    // 400 comes from the second "Segm"; the replaced one had 8.
    EXPECT_EQ(d.m_segments[0].byteLength, 400u);
    ASSERT_EQ(d.m_cues.size(), 3u);
    EXPECT_EQ(std::vector<int32_t>(d.m_cues[0].begin(), d.m_cues[0].end()),
              (std::vector<int32_t>{0, 0, 99, 99}));
    // Cue 3 comes from the first "Cues" chunk and cue 7 from the second, so this holds only if
    // both chunks are kept for one segment.
    EXPECT_EQ(std::vector<int32_t>(d.m_cues[2].begin(), d.m_cues[2].end()),
              (std::vector<int32_t>{0, 3, 7, 9}));
    ASSERT_NE(d.m_playlists, nullptr);
    EXPECT_EQ(d.m_playlists->GetNbPlaylists(), 2);
    EXPECT_EQ(d.m_playlists->GetPlaylist(0)->GetGroupCount(), 1);
    EXPECT_EQ(d.m_playlists->GetPlaylist(1)->GetGroupCount(), 2);
    // Playlist 1's elements all arrive in the second "Grpe" chunk.
    EXPECT_EQ(d.m_playlists->GetPlaylist(1)->GetElement(0).segment, 2);
    // The second "Stat" replaces the first with its names: "boss" (state 1 of the first table)
    // names nothing any more.
    ASSERT_EQ(d.m_states.size(), 3u);
    EXPECT_EQ(d.m_stateNames.size(), 2u);
    EXPECT_EQ(d.m_stateNames.count(qoro::QoroString("boss")), 0u);
    EXPECT_EQ(d.m_stateNames.at(qoro::QoroString("calm")), 2);
}

TEST(NativeLoaderTest, ADataOffsetInsideTheHeaderLeavesNoChunks)
{
    // 'Q' 'o' 'r' 'N', header length 16, then a header whose data offset (file offset 20) is 24:
    // the chunk area would be 24 - 32 bytes long, so there are no chunks. The load succeeds; the
    // format tag stays 0.
    const std::vector<uint8_t> bytes = {'Q', 'o', 'r', 'N', 16, 0, 0,  0, 0, 0, 0, 0, 0, 0,
                                        0,   0,   0,   0,   0,  0, 24, 0, 0, 0, 1, 2, 3, 4};
    Loaded l(bytes);
    EXPECT_FALSE(l.decoder->m_needsParse) << l.log;
    EXPECT_EQ(l.decoder->m_chunks.GetDataOffset(), 24u);
    EXPECT_EQ(l.decoder->m_chunks.format.formatTag, 0);
    // The length of −8 has to be seen as negative. Taken as unsigned it would wrap to a huge value
    // and reach far past these 28 bytes.
    EXPECT_TRUE(l.decoder->m_segments.empty());
}

TEST(NativeLoaderTest, InvalidFilesAreRefusedWithEmptyTables)
{
    using Mutate = std::function<void(Parts&, std::vector<uint8_t>*)>;
    // A case changes the tables before writing, or the written bytes.
    auto ForBytes = [](std::function<void(std::vector<uint8_t>&)> f) -> Mutate
    {
        // Each case is called twice: first with a null `b`, before the file is written, then with
        // the written bytes. This kind acts on the second call only.
        return [f](Parts&, std::vector<uint8_t>* b)
        {
            if (b)
                f(*b);
        };
    };
    auto ForParts = [](std::function<void(Parts&)> f) -> Mutate
    {
        // The counterpart of ForBytes: it acts on the first call, while the tables can still shape
        // the file, and does nothing on the second.
        return [f](Parts& p, std::vector<uint8_t>* b)
        {
            if (!b)
                f(p);
        };
    };
    auto setByte = [](std::vector<uint8_t>& b, const char* chunk, std::size_t at, uint8_t v)
    {
        // `at` counts from the first letter of the chunk's id: 0 to 3 are the id, 4 to 7 the
        // length, and 8 onwards the content, which in record chunks begins with the count.
        const std::string s(b.begin(), b.end());
        const std::size_t pos = s.find(chunk);
        // ASSERT_NE returns from this lambda only. The test is marked failed but carries on with
        // the byte unchanged.
        ASSERT_NE(pos, std::string::npos);
        b[pos + at] = v;
    };
    struct InvalidCase
    {
        const char* name;
        const char* why; // the reason the log line gives
        Mutate mutate;
    };
    // Each case breaks one thing in a file that is otherwise valid. Some worked values: "Rule"
    // count 3 spreads two 36-byte records over three, 24 bytes each; "Grpe" byte 7 is the top byte
    // of the length and adds 16777216; "Msae" byte 11 is the high byte of the pair count, making
    // it 2 + 512 = 514, while byte 10 makes it 3 with two pairs present.
    const InvalidCase cases[] = {
        {"wrong magic", "no \"QorN\" magic", ForBytes([](std::vector<uint8_t>& b) { b[0] = 'X'; })},
        {"shorter than the magic", "no \"QorN\" magic",
         ForBytes([](std::vector<uint8_t>& b) { b.resize(6); })},
        {"header length 12", "header length other than 16",
         ForBytes([](std::vector<uint8_t>& b) { b[4] = 12; })},
        {"chunk area past the file", "chunk area outside the file",
         ForBytes([](std::vector<uint8_t>& b) { b.resize(200); })},
        {"count of 0", "record chunk count",
         ForBytes([&](std::vector<uint8_t>& b) { setByte(b, "Rule", 8, 0); })},
        {"record size other than listed", "record size",
         ForBytes([&](std::vector<uint8_t>& b) { setByte(b, "Rule", 8, 3); })},
        {"chunk running past the area", "chunk past the chunk area",
         ForBytes([&](std::vector<uint8_t>& b) { setByte(b, "Grpe", 7, 1); })},
        {"Afmt over 12 bytes", "\"Afmt\" over 12 bytes",
         ForBytes([&](std::vector<uint8_t>& b) { setByte(b, "Afmt", 4, 13); })},
        {"Msae over 256 pairs", "\"Msae\" coefficient count",
         ForBytes([&](std::vector<uint8_t>& b) { setByte(b, "Msae", 11, 2); })},
        {"Msae shorter than its count", "\"Msae\" coefficient count",
         ForBytes([&](std::vector<uint8_t>& b) { setByte(b, "Msae", 10, 3); })},
        {"state name without terminator", "state name without a terminator",
         ForParts([](Parts& p) { p.stat[1].name = std::string(28, 'n'); })},
        {"cue of a missing segment", "cue of a segment out of range",
         ForParts([](Parts& p) { p.cues[0].segment = 3; })},
        {"state's playlist missing", "state's playlist out of range",
         ForParts([](Parts& p) { p.stat[0].playlist = 2; })},
        {"group of a missing playlist", "group of a playlist out of range",
         ForParts([](Parts& p) { p.grps[2].playlist = -1; })},
        {"element of a missing group", "playlist element out of range",
         ForParts([](Parts& p) { p.grpe[4].group = 2; })},
        {"element position out of order", "playlist element out of range",
         ForParts([](Parts& p) { p.grpe[1].position = 0; })},
        {"element's segment missing", "element's segment out of range",
         ForParts([](Parts& p) { p.grpe[1].segment = 3; })},
        {"transition from a missing state", "transition from a state out of range",
         ForParts([](Parts& p) { p.trsn[8].source = 3; })},
        {"transition rule neither -1 nor a rule", "transition rule out of range",
         ForParts([](Parts& p) { p.trsn[2].rule = 2; })},
        {"groups before playlists", "chunk order", ForParts([](Parts& p) { p.grpsBeforePlst = true; })},
        {"negative weight", "playlist element out of range",
         ForParts([](Parts& p) { p.grpe[3].weight = -1; })},
        {"total weight 0", "random group without weight",
         ForParts([](Parts& p) { p.grpe[3].weight = 0, p.grpe[4].weight = 0; })},
    };
    for (const InvalidCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Parts parts;
        c.mutate(parts, nullptr);
        // Written between the two mutate calls, so table changes are already in and byte changes
        // still follow.
        std::vector<uint8_t> bytes = parts.Bytes();
        c.mutate(parts, &bytes);
        Loaded l(bytes);
        // A refused file leaves the decoder marked as unparsed, yet the cursor exists and can be
        // asked to parse again below.
        EXPECT_TRUE(l.decoder->m_needsParse);
        EXPECT_TRUE(l.Empty());
        // Compares the whole output, so a refusal must print exactly one line, with the reason of
        // the first rule broken.
        EXPECT_EQ(l.log, std::string("[QORO W2] Invalid native music file: ") + c.why + "\n");
        // The next parse starts clean and fails the same way, leaving nothing behind.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(l.cursor->ParseFile());
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(l.Empty());
    }
}

} // namespace

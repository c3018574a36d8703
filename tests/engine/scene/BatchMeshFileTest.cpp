/*
 * Checks the batch-mesh file format from both ends: sets written by the tools writer are loaded
 * into a CBatchMesh, and loaded meshes are saved and compared with expected sizes, offsets and
 * bytes. Most tests start from the fixture's two-batch set, change it either as a description
 * before writing or as raw entries afterwards, zip it and hand it to load(). Whole meshes are
 * compared through describe(), which turns one into text, so two loads agree when their texts are
 * equal. Tests that save call sort() and initStaticSegmentBoundingBoxes() first. The rest cover
 * damaged input, which must be refused with the mesh left empty, or at least survived.
 */
#include "BatchMeshFixture.h"

#include "engine/os/Timer.h"
#include "engine/scene/IOUtils.h"
#include "engine/video/CVertexAttributeMap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

namespace vitrel
{
namespace test
{
namespace
{

using Entries = std::map<std::string, std::vector<std::uint8_t>>;

/// Everything a loaded mesh holds, as text: batches with their material's blending, maps,
/// segments (all stored fields and the box) and geometry (positions and indices).
std::string describe(scene::CBatchMesh& mesh)
{
    // Floats go out with the stream's default six significant digits, enough for the small whole
    // numbers of the fixture. A negative zero prints as "-0", so two meshes differing only in that
    // sign give different texts.
    std::ostringstream out;
    out << "batches " << mesh.getMeshBufferCount() << " segments " << mesh.getSegmentCount() << "\n";
    for (std::uint32_t b = 0; b < mesh.getMeshBufferCount(); ++b)
    {
        // Segments are reached through the batch's half-open range [FirstSegment, EndSegment), so
        // a batch without segments prints no segment lines but still prints its geometry.
        const scene::CBatchMesh::SBatch& batch = mesh.getBatches()[b];
        out << "batch " << b << " [" << batch.FirstSegment << "," << batch.EndSegment << ") static "
            << batch.StaticSegmentCount << " blend " << scene::CBatchMesh::isTransparent(batch.Material.get())
            << " map0 " << int((*batch.AttributeMap->getMaps(0))->getEntry(0)) << "\n";
        for (std::uint32_t k = batch.FirstSegment; k < batch.EndSegment; ++k)
        {
            // Ranges print as start-end/capacity end. For Source only its presence is printed,
            // because the pointer itself would differ between two meshes that are otherwise equal.
            const scene::CBatchMesh::SSegment* s = mesh.getSegment(k);
            out << " seg " << s->Id << " i" << s->IndexStart << "-" << s->IndexEnd << "/"
                << s->IndexCapacityEnd << " v" << s->VertexStart << "-" << s->VertexEnd << "/"
                << s->VertexCapacityEnd << " vis " << int(s->Visible) << " layer " << s->RenderingLayer
                << " box " << s->Box->MinEdge.X << " " << s->Box->MinEdge.Y << " " << s->Box->MinEdge.Z << " "
                << s->Box->MaxEdge.X << " " << s->Box->MaxEdge.Y << " " << s->Box->MaxEdge.Z << " src "
                << (s->Source != nullptr) << "\n";
        }
        const video::CVertexStreams& streams = *batch.MeshBuffer->getVertexStreams();
        // Only the first stream is read, as tightly packed groups of three floats. That fits the
        // fixture's batches, whose single stream holds 12-byte positions; a set with another
        // layout needs a different reader here.
        const video::SVertexStream& p = *streams.getStreams();
        const float* f = static_cast<const float*>(p.Buffer->getData());
        out << " vertices " << streams.getVertexCount() << ":";
        for (std::uint32_t i = 0; i < streams.getVertexCount() * 3; ++i)
            out << " " << f[i];
        const video::CPrimitiveStream& ps = batch.MeshBuffer->getPrimitiveStream();
        out << "\n indices " << ps.IndexCount << " type " << ps.IndexType << ":";
        // Indices are taken as 16-bit, and the buffer is dereferenced without a check, so
        // describe() must not be given a batch drawn without indices.
        const std::uint16_t* idx = static_cast<const std::uint16_t*>(ps.IndexBuffer->getData());
        for (std::uint32_t i = 0; i < ps.IndexCount; ++i)
            out << " " << idx[i];
        out << "\n";
    }
    return out.str();
}

class BatchMeshFileTest : public BatchMeshFixture
{
protected:
    // Zipped bytes of the fixture's two batches together with their materials library, ready for
    // load().
    std::vector<std::uint8_t> twoBatchSet(bool bigEndian)
    {
        return testsupport::writeBatchMeshSet(twoBatches(), bigEndian, materialsLibrary());
    }
};

TEST_F(BatchMeshFileTest, LoadsWhatTheWriterWroteInEitherByteOrder)
{
    scene::CBatchMesh little, big;
    ASSERT_TRUE(load(little, twoBatchSet(false)));
    ASSERT_TRUE(load(big, twoBatchSet(true)));
    // The byte order may affect only the file: once loaded, both meshes must hold the same values.
    EXPECT_EQ(describe(little), describe(big));

    // Values of the description, read back.
    ASSERT_EQ(little.getMeshBufferCount(), 2u);
    EXPECT_FALSE(scene::CBatchMesh::isTransparent(little.getMaterial(0).get()));
    EXPECT_TRUE(scene::CBatchMesh::isTransparent(little.getMaterial(1).get()));
    // Segment 4 is the second triangle of batch 1 (k = 1), which gives the numbers below: indices
    // from 3 × 1 = 3, vertices up to 3 × 1 + 3 = 6, smallest X 100 + 3 = 103, largest Z −3 × 1 =
    // −3.
    const scene::CBatchMesh::SSegment* s = little.getSegment(4);
    EXPECT_EQ(s->Id, 4u);
    EXPECT_EQ(s->getBatch(), 1u);
    EXPECT_EQ(s->getPosition(), 1u);
    EXPECT_EQ(s->IndexStart, 3u);
    EXPECT_EQ(s->VertexEnd, 6u);
    EXPECT_EQ(s->RenderingLayer, 1);
    EXPECT_EQ(s->Box->MinEdge.X, 103.0f);
    EXPECT_EQ(s->Box->MaxEdge.Z, -3.0f);
    EXPECT_TRUE(s->OwnsBox);
    EXPECT_EQ(s->Source, nullptr);
    // 101 is the value stored in the set, although the vertices reach X = 105. The check therefore
    // tells a box taken from the file from one computed out of the geometry.
    EXPECT_EQ(little.getStaticBoundingBox().MaxEdge.X, 101.0f);
    const video::CPrimitiveStream& ps = little.getMeshBuffer(1)->getPrimitiveStream();
    EXPECT_EQ(ps.IndexCount, 6u);
    // The fixture writes each triangle's indices in reverse, so index 3, the first of the second
    // triangle, is 3 + 2 − 0 = 5. An index buffer filled with plain positions would give 3 and
    // fail.
    EXPECT_EQ(static_cast<const std::uint16_t*>(ps.IndexBuffer->getData())[3], 5u);
    const float* f = static_cast<const float*>(
        little.getMeshBuffer(1)->getVertexStreams()->getStreams()->Buffer->getData());
    // Vertex 4 of batch 1 starts at float 3 × 4 = 12 and lies at (100 + 4, 2 × 4, −4).
    EXPECT_EQ(f[3 * 4 + 0], 104.0f);
    EXPECT_EQ(f[3 * 4 + 1], 8.0f);
    EXPECT_EQ(f[3 * 4 + 2], -4.0f);
}

TEST_F(BatchMeshFileTest, SavedEntriesHaveTheFormatsSizesAndLoadBack)
{
    scene::CBatchMesh mesh;
    ASSERT_TRUE(load(mesh, twoBatchSet(false)));
    // The mesh is brought into its final state before the loop, since describe(mesh) is compared
    // with the reloaded copy in both passes and nothing may change it in between.
    EXPECT_EQ(mesh.sort(driver()), 1u);
    mesh.updateBoundingBox();
    mesh.initStaticSegmentBoundingBoxes();
    for (int order : {0, 1})
    {
        Entries entries = entriesOf(saved(mesh, order, true));
        // Looking up a missing name in the map inserts an empty vector, so an entry that was not
        // saved fails here as size 0 rather than crashing.
        EXPECT_EQ(entries["header.bin"].size(), 44u);
        EXPECT_EQ(entries["header.bin"][3], order == 1 ? 1 : 0);
        // The sizes follow from the counts: 8 bytes per segment in the table, 12 fixed bytes plus
        // one 30-byte map per batch, 49 bytes per segment record, and two 32-bit offsets per
        // segment for streaming.
        EXPECT_EQ(entries["segments_table.bin"].size(), 40u);
        EXPECT_EQ(entries["batch_info.bin"].size(), 2u * (12 + 30));
        EXPECT_EQ(entries["segments_info.bin"].size(), 5u * 49);
        EXPECT_EQ(entries["segment_streaming_info.bin"].size(), 5u * 8);
        // The batch materials go with the set.
        EXPECT_EQ(entries.count("materials.vdae"), 1u);
        // Streaming offsets: one record of 1 + (4 + 12 + 24 + 4) header bytes, 9 vertices of 12
        // bytes, 24 bytes of primitive header: vertices from 45, indices from 45 + 108 + 24.
        std::uint32_t first[2];
        // The offsets are copied without swapping in both passes, so they are expected in the
        // host's byte order even when the rest of the set is saved big-endian.
        std::memcpy(first, entries["segment_streaming_info.bin"].data(), 8);
        EXPECT_EQ(first[0], 45u);
        EXPECT_EQ(first[1], 177u);
        // Segment 1 follows three vertices of 12 bytes and three 16-bit indices, so its pair is 45
        // + 36 = 81 and 177 + 6 = 183.
        std::memcpy(first, entries["segment_streaming_info.bin"].data() + 8, 8);
        EXPECT_EQ(first[0], 45u + 36);
        EXPECT_EQ(first[1], 177u + 6);

        scene::CBatchMesh again;
        // The saved set is loaded with nothing added, which works only because the save put the
        // materials library in as well.
        ASSERT_TRUE(load(again, testsupport::zipEntries(entries)));
        EXPECT_EQ(describe(again), describe(mesh));
    }
}

// Streaming offsets of a batch drawn without indices (index type 255): its index offsets stay where
// its vertex data ends. Batch 0's record (9 vertices of 12 bytes, 9 u16 indices) ends at
// 45 + 108 + 24 + 18 = 195; batch 1's vertices start at 195 + 1 + 44 = 240 and its index offset
// at 240 + 6 × 12 + 24 = 336, for both of its segments.
TEST_F(BatchMeshFileTest, StreamingOffsetsOfABatchWithoutIndicesDoNotAdvance)
{
    testsupport::BatchMeshSet set = twoBatches();
    // The index list is emptied along with the type change, so the record ends after its primitive
    // header.
    set.batches[1].indexType = 255;
    set.batches[1].indices.clear();
    scene::CBatchMesh mesh;
    ASSERT_TRUE(load(mesh, testsupport::writeBatchMeshSet(set, false, materialsLibrary())));
    ASSERT_FALSE(mesh.getMeshBuffer(1)->getPrimitiveStream().IndexBuffer);
    mesh.sort(driver());
    mesh.initStaticSegmentBoundingBoxes();
    Entries entries = entriesOf(saved(mesh, 0, true));
    const std::vector<std::uint8_t>& streaming = entries["segment_streaming_info.bin"];
    ASSERT_EQ(streaming.size(), 5u * 8);
    std::uint32_t offsets[10];
    std::memcpy(offsets, streaming.data(), sizeof(offsets));
    // Ten values are five pairs of vertex offset and index offset, in segment order. In batch 1
    // the vertex offset still moves by 36, from 240 to 276, while the index offset stays at 336.
    EXPECT_EQ(std::vector<std::uint32_t>(offsets, offsets + 10),
              (std::vector<std::uint32_t>{45, 177, 81, 183, 117, 189, 240, 336, 276, 336}));
}

/// The bytes of one record, value by value as stored little-endian; big-endian reverses each value.
std::vector<std::uint8_t> record(const std::vector<std::vector<std::uint8_t>>& values, bool bigEndian)
{
    // The reversal works within one inner vector, so values must be passed one per vector. Single
    // bytes come out the same in both orders, which is why the tag bytes are listed separately:
    // grouped as one value they would be reversed.
    std::vector<std::uint8_t> out;
    for (const std::vector<std::uint8_t>& value : values)
    {
        if (bigEndian)
            out.insert(out.end(), value.rbegin(), value.rend());
        else
            out.insert(out.end(), value.begin(), value.end());
    }
    return out;
}

TEST_F(BatchMeshFileTest, SavedHeaderAndSegmentRecordHaveTheFormatsBytes)
{
    scene::CBatchMesh mesh;
    ASSERT_TRUE(load(mesh, twoBatchSet(false)));
    mesh.sort(driver());
    // The loaded set stores a maximum of (101, 4, 0), while the header below expects (105, 16,
    // −0). The saved box must therefore come from the vertices, not from the file that was read.
    mesh.updateBoundingBox();
    mesh.initStaticSegmentBoundingBoxes();
    // Vertex v of batch b lies at (100 b + v, 2 v, −v): batch 0 holds 9 vertices, batch 1 six, so the
    // static box is (0, 0, −8)–(105, 16, −0) (−1 × 0 is −0); segment 0 is vertices 0–2 and indices
    // 0–2 of batch 0, box (0, 0, −2)–(2, 4, −0), layer 0, visible.
    const std::vector<std::uint8_t> zero = {0x00, 0x00, 0x00, 0x00}, minusZero = {0x00, 0x00, 0x00, 0x80};
    for (bool bigEndian : {false, true})
    {
        Entries entries = entriesOf(saved(mesh, bigEndian ? 1 : 0));
        // Comparing bytes rather than floats keeps the sign of zero in the check, as 0 and −0 are
        // equal as floats. The batch count 2 lies at offset 32 and the segment count 5 at 36, the
        // offsets that the refusal cases patch.
        const std::vector<std::uint8_t> header = record({{0x42},
                                                         {0x41},
                                                         {0x54},
                                                         {static_cast<std::uint8_t>(bigEndian ? 1 : 0)},
                                                         zero,
                                                         zero,
                                                         {0x00, 0x00, 0x00, 0xC1}, // minimum 0, 0, −8
                                                         {0x00, 0x00, 0xD2, 0x42},
                                                         {0x00, 0x00, 0x80, 0x41},
                                                         minusZero, // maximum 105, 16, −0
                                                         zero,
                                                         {0x02, 0x00, 0x00, 0x00},
                                                         {0x05, 0x00, 0x00, 0x00},
                                                         {0x2C, 0x00, 0x00, 0x00}},
                                                        bigEndian);
        EXPECT_EQ(entries["header.bin"], header) << bigEndian;
        // The fields add up to the record size: 4 for the id, 24 for the box, 12 for the index
        // range, 1 for visible, 2 for the layer and 6 for the vertex range, 49 in all. Range ends
        // are exclusive, so three elements from 0 end at 3.
        const std::vector<std::uint8_t> segment = record({zero, // id 0
                                                          zero,
                                                          zero,
                                                          {0x00, 0x00, 0x00, 0xC0}, // minimum 0, 0, −2
                                                          {0x00, 0x00, 0x00, 0x40},
                                                          {0x00, 0x00, 0x80, 0x40},
                                                          minusZero, // maximum 2, 4, −0
                                                          zero,
                                                          {0x03, 0x00, 0x00, 0x00},
                                                          {0x03, 0x00, 0x00, 0x00}, // indices 0, 3, 3
                                                          {0x01},
                                                          {0x00, 0x00}, // visible, layer 0
                                                          {0x00, 0x00},
                                                          {0x03, 0x00},
                                                          {0x03, 0x00}}, // vertices 0, 3, 3
                                                         bigEndian);
        // Stops the test before the copy below would run past the end of a shorter entry.
        ASSERT_GE(entries["segments_info.bin"].size(), 49u);
        EXPECT_EQ(std::vector<std::uint8_t>(entries["segments_info.bin"].begin(),
                                            entries["segments_info.bin"].begin() + 49),
                  segment)
            << bigEndian;
    }
}

/// Writes `bytes` to a file of the fixture's folder; its path.
std::string writeFile(const std::string& root, const std::string& name,
                      const std::vector<std::uint8_t>& bytes)
{
    const std::string path = root + "/" + name;
    // The stream is a temporary, destroyed at the end of the statement. That flushes and closes
    // the file, so a command or a reader opening the path right after the return sees all the
    // bytes.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
}

// The whole file, byte for byte: stream-buffer iterators skip no whitespace. A file that can't be
// opened gives an empty vector, which then fails in the load.
std::vector<std::uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Checks zip compatibility in both directions: unzip tests an archive written by save(), and
// archives packed by zip from the same entries must load to the same description. Needs a POSIX
// shell with both tools on the path.
TEST_F(BatchMeshFileTest, ArchivesAgreeWithInfoZip)
{
    scene::CBatchMesh mesh;
    ASSERT_TRUE(load(mesh, twoBatchSet(true)));
    mesh.sort(driver());
    mesh.initStaticSegmentBoundingBoxes();
    Entries entries = entriesOf(saved(mesh, 1));
    // Sets the materials entry explicitly, because the folder packed below must hold a complete
    // set to be loadable.
    entries["materials.vdae"] = materialsLibrary();
    const std::string archive = writeFile(m_root, "saved.zip", saved(mesh, 1));
    EXPECT_EQ(std::system(("unzip -tq '" + archive + "' > /dev/null").c_str()), 0);

    ASSERT_EQ(std::system(("mkdir -p '" + m_root + "/x'").c_str()), 0);
    for (const auto& e : entries)
        writeFile(m_root + "/x", e.first, e.second);
    const std::string expected = describe(mesh);
    // Level -0 stores the entries uncompressed and -9 asks for the strongest compression, so the
    // reader meets both stored and deflated data.
    for (const char* level : {"-0", "-9"})
    {
        const std::string out = m_root + "/infozip" + level + ".zip";
        // Changing into the folder first keeps the entry names bare, without a path in front. The
        // archive goes outside that folder, so the second pass doesn't pack the first one, and
        // each level has its own file, as zip would otherwise update an existing archive.
        ASSERT_EQ(std::system(("cd '" + m_root + "/x' && zip -q -X " + level + " '" + out + "' *").c_str()),
                  0);
        scene::CBatchMesh reloaded;
        ASSERT_TRUE(load(reloaded, readFile(out))) << level;
        EXPECT_EQ(describe(reloaded), expected) << level;
    }
}

/// Patches a 32-bit value of an entry.
void put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    // Writes in the host's byte order, so on a little-endian host it suits little-endian sets
    // only. memcpy allows an unaligned offset, such as 5; the four bytes from `at` must exist.
    std::memcpy(bytes.data() + at, &value, 4);
}

// One way to spoil a valid set. A case fills either Describe or Patch and leaves the other null.
struct SHostileCase
{
    const char* Name;
    // The entry that the logged error must name, which may differ from the one changed: a segment
    // count patched in header.bin is reported against segments_table.bin.
    const char* Entry;
    // Changes the description before it is written, so the mistake is tried in both byte orders.
    std::function<void(testsupport::BatchMeshSet&)> Describe;
    // Changes the written entries directly, for damage that a description can't express, such as
    // truncation or a missing entry. Applied to the little-endian set only.
    std::function<void(Entries&)> Patch;
};

TEST_F(BatchMeshFileTest, HostileSetsAreRefusedAndLeaveTheMeshEmpty)
{
    // The huge counts are multiples that vanish in 32-bit arithmetic: 0x20000000 table entries of
    // 8 bytes make 2^32, and 0x40000000 vertices of 12 bytes make 3 × 2^32, both 0 after wrapping,
    // so a size check done in 32 bits would accept them. Several others are the first value out of
    // range: index 9 with nine vertices, index end 7 with six indices, material 2 with two
    // materials.
    const std::vector<SHostileCase> cases = {
        {"header truncated", "header.bin", nullptr, [](Entries& e) { e["header.bin"].resize(40); }},
        {"table truncated", "segments_table.bin", nullptr,
         [](Entries& e) { e["segments_table.bin"].resize(20); }},
        {"batch records truncated", "batch_info.bin", nullptr,
         [](Entries& e) { e["batch_info.bin"].resize(50); }},
        // Batch 0 with its map ends at 42: the next record's leading four bytes pass the end.
        {"batch record cut in its first bytes", "batch_info.bin", nullptr,
         [](Entries& e) { e["batch_info.bin"].resize(44); }},
        {"segment records truncated", "segments_info.bin", nullptr,
         [](Entries& e) { e["segments_info.bin"].resize(200); }},
        {"geometry truncated", "batch_data.bin", nullptr,
         [](Entries& e) { e["batch_data.bin"].resize(150); }},
        {"segment count past the data", "segments_table.bin", nullptr,
         [](Entries& e) { put32(e["header.bin"], 36, 0x20000000u); }},
        {"batch count past the data", "batch_info.bin", nullptr,
         [](Entries& e) { put32(e["header.bin"], 32, 0x40000000u); }},
        {"segment id past the storage", "segments_info.bin",
         [](testsupport::BatchMeshSet& s) { s.batches[1].segments[0].id = 4; }, nullptr},
        {"table entry naming no segment", "segments_table.bin",
         [](testsupport::BatchMeshSet& s) {
             // Table entries are pairs of batch and position. Batch 0 has positions 0 to 2, so 7
             // names no segment.
             s.table[2] = {0, 7};
         },
         nullptr},
        {"attribute 40", "batch_data.bin",
         [](testsupport::BatchMeshSet& s) { s.batches[0].streams[0].attribute = 40; }, nullptr},
        {"no position stream", "batch_data.bin",
         [](testsupport::BatchMeshSet& s) { s.batches[0].streams[0].attribute = 17; }, nullptr},
        {"value type 7", "batch_data.bin",
         [](testsupport::BatchMeshSet& s) { s.batches[0].streams[0].valueType = 7; }, nullptr},
        // The first stream header's offset (after the flag and the stream count) moved to 4:
        // 4 + 12 bytes pass the stride of 12.
        {"offset past the stride", "batch_data.bin", nullptr,
         [](Entries& e) { put32(e["batch_data.bin"], 5, 4); }},
        {"vertex count past the data", "batch_data.bin", nullptr,
         [](Entries& e) { put32(e["batch_data.bin"], 1 + 4 + 12 + 24, 0x40000000u); }},
        {"index type 7", "batch_data.bin", [](testsupport::BatchMeshSet& s) { s.batches[0].indexType = 7; },
         nullptr},
        {"index past the vertices", "batch_data.bin",
         [](testsupport::BatchMeshSet& s) { s.batches[0].indices[4] = 9; }, nullptr},
        {"segment range outside its batch", "batch_data.bin",
         [](testsupport::BatchMeshSet& s) { s.batches[1].segments[1].indexEnd = 7; }, nullptr},
        {"material index past the library", "materials.vdae",
         [](testsupport::BatchMeshSet& s) { s.batches[1].materialIndex = 2; }, nullptr},
        {"attribute map naming no stream", "batch_info.bin",
         [](testsupport::BatchMeshSet& s) { s.batches[0].maps[0][3] = 1; }, nullptr},
        {"no materials", "materials.vdae", nullptr, [](Entries& e) { e.erase("materials.vdae"); }},
        {"no geometry", "batch_data.bin", nullptr, [](Entries& e) { e.erase("batch_data.bin"); }},
    };
    for (const SHostileCase& c : cases)
    {
        for (bool bigEndian : {false, true})
        {
            testsupport::BatchMeshSet set = twoBatches();
            if (c.Describe)
                c.Describe(set);
            Entries entries = testsupport::batchMeshEntries(set, bigEndian, materialsLibrary());
            // The big-endian round of a patch case is skipped altogether: loading the set
            // unpatched would succeed and fail the expectation below.
            if (c.Patch && !bigEndian)
                c.Patch(entries);
            else if (c.Patch)
                continue;
            LogCapture log;
            scene::CBatchMesh mesh;
            EXPECT_FALSE(load(mesh, testsupport::zipEntries(entries))) << c.Name;
            // A refusal may come after some batches or segments were already read, so the mesh is
            // checked for leftovers as well as the load's answer.
            EXPECT_EQ(mesh.getMeshBufferCount(), 0u) << c.Name;
            EXPECT_EQ(mesh.getSegmentCount(), 0u) << c.Name;
            EXPECT_EQ(mesh.getSegmentInfos().size(), 0u) << c.Name;
            bool named = false;
            // One error-level message containing the entry's name is enough; other messages may
            // stand around it.
            for (const LogCapture::SEntry& e : log.entries)
                named = named || (e.level == ELL_ERROR && e.text.find(c.Entry) != std::string::npos);
            EXPECT_TRUE(named) << c.Name << ": " << (log.entries.empty() ? "" : log.entries.back().text);
        }
    }
}

// The reader takes neither the tags nor the stored segment stride into account (the reading
// mesh's own stride counts), and each stored visible byte comes back as the segment's switch.
TEST_F(BatchMeshFileTest, TagsAndStoredStrideAreNotReadAndVisibleBytesComeBack)
{
    for (bool bigEndian : {false, true})
    {
        testsupport::BatchMeshSet set = twoBatches();
        set.segmentStride = 7;
        set.batches[0].segments[1].visible = 0;
        set.batches[1].segments[0].visible = 0;
        Entries entries = testsupport::batchMeshEntries(set, bigEndian, materialsLibrary());
        // Only three bytes are overwritten. The fourth holds the byte order and has to stay, or
        // the rest of the set would be read in the wrong order.
        std::memcpy(entries["header.bin"].data(), "xyz", 3);
        // Batch 0's record with its one map takes 12 + 30 bytes; batch 1's tag follows.
        std::memcpy(entries["batch_info.bin"].data(), "QQQQ", 4);
        std::memcpy(entries["batch_info.bin"].data() + 42, "\0\0\0\0", 4);
        scene::CBatchMesh mesh;
        ASSERT_TRUE(load(mesh, testsupport::zipEntries(entries))) << bigEndian;
        ASSERT_EQ(mesh.getSegmentCount(), 5u) << bigEndian;
        // Expected values by segment id: the hidden ones are segment 1 of batch 0, id 1, and
        // segment 0 of batch 1, id 3.
        const int visible[5] = {1, 0, 1, 0, 1};
        for (std::uint32_t id = 0; id < 5; ++id)
        {
            const scene::CBatchMesh::SSegment* s = mesh.getSegment(id);
            EXPECT_EQ(s->Id, id) << bigEndian;
            EXPECT_EQ(int(s->Visible), visible[id]) << bigEndian << " segment " << id;
            EXPECT_EQ(s->Source, nullptr);
            EXPECT_TRUE(s->OwnsBox);
        }
        EXPECT_EQ(mesh.getBatches()[1].FirstSegment, 3u);
        EXPECT_EQ(mesh.getBatches()[1].EndSegment, 5u);
    }
}

TEST_F(BatchMeshFileTest, EmptyBatchStillReadsItsGeometry)
{
    testsupport::BatchMeshSet set = twoBatches();
    // With no segments, batch() also makes no vertices or indices, so the lines below give the
    // batch one triangle of its own. Its geometry then belongs to no segment but still takes up
    // room in the file.
    set.batches.insert(set.batches.begin() + 1, batch(2, 0, 0, 0));
    set.batches[1].vertexCount = 3;
    set.batches[1].vertexData = positions(2, 3);
    set.batches[1].vertexEnd = 3;
    set.batches[1].indices = {0, 1, 2};
    // The former batch 1 has moved to position 2, so its two table entries must name batch 2. No
    // entry names the empty batch.
    set.table = {{0, 0}, {0, 1}, {0, 2}, {2, 0}, {2, 1}};
    scene::CBatchMesh mesh;
    ASSERT_TRUE(load(mesh, testsupport::writeBatchMeshSet(set, false, materialsLibrary())));
    ASSERT_EQ(mesh.getMeshBufferCount(), 3u);
    // The range of an empty batch is [0, 0), not [3, 3) as its place between the others might
    // suggest, so FirstSegment of such a batch says nothing about its neighbours.
    EXPECT_EQ(mesh.getBatches()[1].FirstSegment, 0u);
    EXPECT_EQ(mesh.getBatches()[1].EndSegment, 0u);
    // Six vertices show that the reader moved past the empty batch's geometry; had it skipped
    // reading that record, batch 2 would have received its three vertices.
    EXPECT_EQ(mesh.getMeshBuffer(2)->getVertexStreams()->getVertexCount(), 6u);
    // Sorting: the empty batch counts as dynamic; the loaded segments are all static.
    mesh.sort(driver());
    EXPECT_EQ(mesh.getDynamicBatchCount(), 1u);
}

TEST_F(BatchMeshFileTest, LoadedMeshKeepsItsBoxAcrossFrames)
{
    scene::CBatchMesh mesh;
    ASSERT_TRUE(load(mesh, twoBatchSet(false)));
    mesh.sort(driver());
    EXPECT_EQ(mesh.getDynamicBatchCount(), 0u);
    // Kept as a copy, because getBoundingBox() returns a reference and a later call could change
    // what it refers to.
    const core::aabbox3d<float> box = mesh.getBoundingBox();
    // Batch 0 holds vertices (v, 2v, −v) for v < 9; batch 1 (100 + v, 2v, −v) for v < 6.
    EXPECT_EQ(box.MinEdge, core::vector3d<float>(0, 0, -8));
    EXPECT_EQ(box.MaxEdge, core::vector3d<float>(105, 16, 0));
    EXPECT_FALSE(mesh.isDirty());
    // Moves the engine's clock on, as a new frame would. The box must then still have the same
    // value, and repeated calls must return the same object.
    ++os::Timer::TickCount;
    EXPECT_EQ(&mesh.getBoundingBox(), &mesh.getBoundingBox());
    EXPECT_EQ(mesh.getBoundingBox().MaxEdge, box.MaxEdge);
}

// Random byte changes and truncations of each entry of a valid set, in both byte orders: a load
// either succeeds or refuses, never reading or writing outside an entry (checked under the address
// sanitizer) or hanging.
TEST_F(BatchMeshFileTest, MutatedEntriesNeverBreakTheLoader)
{
    // The fixed seed repeats the same mutations on each run, so a failure can be reproduced. One
    // generator serves all rounds, so changing the number of rounds or entries also changes the
    // mutations that follow.
    std::mt19937 random(63);
    for (bool bigEndian : {false, true})
    {
        const Entries original = testsupport::batchMeshEntries(twoBatches(), bigEndian, materialsLibrary());
        for (const auto& entry : original)
        {
            // The materials library stays valid, which keeps the mutations on the batch mesh's own
            // entries.
            if (entry.first == "materials.vdae")
                continue;
            for (int round = 0; round < 150; ++round)
            {
                // Each round starts from a fresh copy, so damage doesn't pile up and a failure
                // comes from that round's changes alone.
                Entries entries = original;
                std::vector<std::uint8_t>& bytes = entries[entry.first];
                // An empty entry has no byte to change, and its size would be a zero divisor in
                // the remainders below.
                if (bytes.empty())
                    continue;
                // Every fifth round truncates, 30 of the 150. The new size lies between 0 and the
                // old size minus 1, so at least one byte is lost and the entry may end up empty.
                if (round % 5 == 4)
                    bytes.resize(random() % bytes.size());
                else
                {
                    // One to four changes, which may hit the same byte twice or write the value
                    // already there, so a round can leave the set valid.
                    const int changes = 1 + static_cast<int>(random() % 4);
                    for (int k = 0; k < changes; ++k)
                        bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
                }
                LogCapture log;
                scene::CBatchMesh mesh;
                // Either answer is accepted. A mesh that did load is also sorted and asked for its
                // box, because a bad value let through by the loader may only do harm once the
                // mesh is used.
                if (load(mesh, testsupport::zipEntries(entries)))
                {
                    mesh.sort(driver());
                    mesh.getBoundingBox();
                }
            }
        }
    }
}

} // namespace
} // namespace test
} // namespace vitrel

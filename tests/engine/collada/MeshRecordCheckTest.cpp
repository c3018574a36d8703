/*
 * Checks that damaged geometry records are caught before a draw could use them. Each case writes a
 * valid geometry, spoils it either before writing or in the finished image, and opens the result.
 * A fault found while building costs single groups their buffers, and a fault found on loading
 * leaves no resource file at all. Both kinds are confirmed through the captured log, so the
 * wording of the messages is part of what is tested.
 */
#include "engine/collada/CColladaFactory.h"
#include "engine/collada/IMesh.h"
#include "engine/video/CMeshBuffer.h"
#include "tests/engine/collada/MeshFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{

using namespace vitrel;
using test::triangleGeometry;
using testsupport::VdaeGeometry;
using testsupport::VdaeGeometryPlaces;
using testsupport::VdaeWriter;

using Image = std::vector<std::uint8_t>;

class MeshRecordCheckTest : public test::MeshFixture
{
protected:
    boost::intrusive_ptr<collada::IMesh> build(const char* id)
    {
        return collada::CColladaDatabase::DefaultFactory.createGeometry(m_database, m_driver.get(),
                                                                        m_database.getGeometry(id));
    }
};

/// A word of a written record in the built image.
void setField(const VdaeWriter& w, Image& image, testsupport::VdaePlace place, std::uint32_t offset,
              std::uint32_t value)
{
    // `offset` counts bytes from the start of the record, and the place is turned into a file
    // position first. This works only on an image already built by the same writer.
    testsupport::setWord(image, w.fileOffset(place) + offset, value);
}

/// True when an error line says group `group` of geometry [g] in the file ending in `path` was
/// not built for `why`.
bool loggedGroup(const test::LogCapture& log, std::uint32_t group, const std::string& path,
                 const std::string& why)
{
    // Only the start and the end of the line are compared, so whatever stands in front of the file
    // name inside the brackets does not matter.
    const std::string head = "Mesh group " + std::to_string(group) + " of geometry [g] in file [";
    const std::string tail = path + "] not built: " + why;
    for (const test::LogCapture::SEntry& e : log.entries)
    {
        // The size test must come before the second compare: for a line shorter than `tail` the
        // subtraction would wrap around and `compare` would throw.
        if (e.level == ELL_ERROR && e.text.compare(0, head.size(), head) == 0 &&
            e.text.size() >= tail.size() &&
            e.text.compare(e.text.size() - tail.size(), tail.size(), tail) == 0)
            return true;
    }
    return false;
}

// Records that would make the mesh buffer read outside the file or build a wrong draw: the group
// gets no buffer and one error naming the file, the geometry and the group. Faults of the group
// alone leave the geometry's other group built.
TEST_F(MeshRecordCheckTest, UnusableGroupsAreLeftOutWithALogLine)
{
    using Change = std::function<void(VdaeGeometry&)>;
    using Mutate = std::function<void(const VdaeWriter&, Image&, const VdaeGeometryPlaces&)>;
    struct SRow
    {
        const char* name;
        // Writes each stream with data of its own in place of one interleaved block.
        bool separate;
        // Runs on the description before it is written, for faults the writer can express.
        Change change;
        // Runs on the finished image, for values that would not match what the writer laid out.
        Mutate mutate;
        const char* why;
        // False where the fault sits in streams or vertex data, which both groups use.
        bool otherBuilt;
    };
    const Change none = [](VdaeGeometry&) {};
    const Mutate keep = [](const VdaeWriter&, Image&, const VdaeGeometryPlaces&) {};
    const auto group0 = [](std::uint32_t offset, std::uint32_t value) -> Mutate
    {
        // Copies `offset` and `value`, since the returned function runs long after this call has
        // ended. It touches the first group's record only, so group 1 stays usable.
        return [=](const VdaeWriter& w, Image& i, const VdaeGeometryPlaces& p)
        { setField(w, i, p.groups[0], offset, value); };
    };
    // Each row spoils one thing and expects its own message. A stream offset of 4 puts 12 bytes of
    // position at 4 to 16 in a 12-byte vertex. With 3 vertices the last valid index is 2, so a
    // highest index of 3 fails, and so does a lowest index of 3, which is above the highest of 2.
    const SRow rows[] = {
        {"primitive code 5", false, none, group0(0, 5), "unknown primitive code", true},
        {"value type 7", false, [](VdaeGeometry& g) { g.streams[0].valueType = 7; }, keep,
         "unknown value type", false},
        {"no components", false, [](VdaeGeometry& g) { g.streams[0].components = 0; }, keep,
         "component count outside 1 to 4", false},
        {"five components", false, [](VdaeGeometry& g) { g.streams[0].components = 5; }, keep,
         "component count outside 1 to 4", false},
        {"value past the vertex", false, [](VdaeGeometry& g) { g.streams[0].offset = 4; }, keep,
         "stream value outside the vertex", false},
        {"position index outside the block", false, none, group0(12, 0xFFFFFF09),
         "stream index outside the block", true},
        {"absent position", false, none, group0(12, 0xFFFFFFFF), "no position stream", true},
        {"index beyond the vertices", false, none,
         [](const VdaeWriter& w, Image& i, const VdaeGeometryPlaces& p)
         {
             // The word replaces the first two 16-bit indices, low half first, so the group reads
             // 3, 1, 2. Its lowest and highest index still say 0 to 2, so only a look at the index
             // data itself finds the fault.
             testsupport::setWord(i, w.fileOffset(p.indexData[0]), 0x00010000 | 3); // indices 3, 1
         },
         "index beyond the vertex count", true},
        {"largest index beyond the vertices", false, none, group0(36, 3), "index range outside the vertices",
         true},
        // Index 0 lies below a lowest index of 1: drawing and batching take vertices 1 to 2 only.
        {"index below the lowest index", false, none, group0(32, 1),
         "index outside the group's lowest to highest index", true},
        {"lowest index above the highest", false, none, group0(32, 3), "index range outside the vertices",
         true},
        {"index count past the file", false, none, group0(40, 0x40000000), "index data outside the file",
         true},
        {"vertex count past the file", false, none,
         [](const VdaeWriter& w, Image& i, const VdaeGeometryPlaces& p)
         { setField(w, i, p.mesh, 4, 0x01000000); },
         "vertex data outside the file", false},
        {"stream shorter than the vertices", true, none,
         [](const VdaeWriter& w, Image& i, const VdaeGeometryPlaces& p)
         { setField(w, i, p.vertices, 20 + 8, 5); },
         "stream shorter than the vertex count", false},
        {"stream count past its data", true, none,
         [](const VdaeWriter& w, Image& i, const VdaeGeometryPlaces& p)
         {
             setField(w, i, p.vertices, 8, 0x01000000);
             setField(w, i, p.vertices, 20 + 8, 0x02000000);
         },
         "stream data outside the file", false},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VdaeGeometry g = triangleGeometry("g");
        if (row.separate)
        {
            g.interleaved = false;
            g.streams.resize(2);
            g.streams[0].data = g.vertexData;
            g.streams[1].components = 2;
            g.streams[1].data = test::positions({0, 0, 1, 0, 0, 1});
            // Points the group at the second stream, so that both streams are in use. It is set
            // before the group is copied, and so holds for both groups.
            g.groups[0].texCoord[0] = 1;
        }
        row.change(g);
        // The copy is made after `change`, so faults in the description reach both groups, while a
        // later patch of group 0 leaves this one intact.
        g.groups.push_back(g.groups[0]);
        const std::string path = std::string(row.name) + ".vdae";
        // `open` fills `m_places` before it calls the second function, which is why `m_places[0]`
        // can be read there.
        open(
            {g}, [](VdaeWriter&) {},
            [&](const VdaeWriter& w, Image& image) { row.mutate(w, image, m_places[0]); }, path);
        // Starts after `open`, so the log holds what building says and not what loading says.
        test::LogCapture log;
        const boost::intrusive_ptr<collada::IMesh> mesh = build("g");
        ASSERT_TRUE(mesh);
        // A refused group keeps its slot as a null buffer, so the indices of the others do not
        // shift.
        ASSERT_EQ(mesh->getMeshBufferCount(), 2u);
        EXPECT_FALSE(mesh->getMeshBuffer(0));
        EXPECT_EQ(static_cast<bool>(mesh->getMeshBuffer(1)), row.otherBuilt);
        EXPECT_TRUE(loggedGroup(log, 0, path, row.why));
    }
}

// A mesh record whose group list leaves the file refuses the whole image when it is loaded: nothing
// is built from it.
TEST_F(MeshRecordCheckTest, AGroupListOutsideTheFileRefusesTheImage)
{
    // Unlike in the test above, the capture must start before `open`, because the refusal is
    // logged during loading.
    test::LogCapture log;
    open(
        {triangleGeometry("g")}, [](VdaeWriter&) {},
        [&](const VdaeWriter& w, Image& image) { setField(w, image, m_places[0].mesh, 12, 0x7FFFFFFF); });
    // The database object still exists after a refusal; a null resource file is how it shows that
    // nothing was loaded.
    EXPECT_EQ(m_database.getResFile(), nullptr);
    EXPECT_EQ(m_driver->Created, 0);
    EXPECT_TRUE(std::any_of(log.entries.begin(), log.entries.end(),
                            [](const test::LogCapture::SEntry& e) {
                                // Searched for anywhere in the line, since other text may come
                                // before it.
                                return e.text.find("refused: geometry 0 mesh groups: count larger") !=
                                       std::string::npos;
                            }));
}

} // namespace

/*
 * Checks the path from a .pvs file to the visibility entry of the camera's cell. CPVSCellSpace is
 * tested alone first, turning points into cell ids. The fixture then gives a CLevel a temporary
 * folder as its file system; a test writes a file there, calls LoadPVS and moves the position with
 * updateCell, or with UpdatePVS through a fake camera. An entry is the index of the cell in the
 * file's list, the list's length for a cell not listed, and -1 while nothing has been loaded.
 */
#include "tests/support/services/CNullLevelPresentation.h"
#include "engine/io/IFileSystem.h"
#include "game/level/CLevel.h"
#include "game/level/CPVSCellSpace.h"
#include "game/level/ILevelPresentation.h"
#include "tests/engine/video/LogCapture.h"
#include "tools/TempFolder.h"
#include "tools/lvc/LvcWriter.h"
#include "tools/lvc/PvsWriter.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

using lvc::PvsFile;
using lvc::PvsKey;
using vec = vitrel::core::vector3d<float>;

namespace
{

constexpr std::uint32_t kOut = CPVSCellSpace::kOutside;

/// Origin (10, 20, 30), cells 2 x 3 x 4 units, 4 x 5 x 6 cells.
CPVSCellSpace SmallGrid()
{
    return CPVSCellSpace(vec(10, 20, 30), vec(2, 0, 0), vec(0, 3, 0), vec(0, 0, 4), 4, 5, 6);
}

/// Cells of 1 unit from the origin, 10 x 10 x 1; cells 2, 5 and 7 listed with values 20, 50, 70.
PvsFile SoundFile()
{
    // Tests take this sound file and change one thing in it. The keys are {value, low half, high
    // half}, and the first and third share their halves on purpose.
    PvsFile file;
    file.counts[0] = 10;
    file.counts[1] = 10;
    file.counts[2] = 1;
    file.keys = {{11, 1, 2}, {12, 3, 0}, {13, 1, 2}};
    file.cellIds = {2, 5, 7};
    file.cellValues = {20, 50, 70};
    return file;
}

/// Gives the level an active camera at a settable position.
class CameraAt : public CNullLevelPresentation
{
public:
    PostEffects* CreatePostEffects() override { return nullptr; }
    void DestroyPostEffects(PostEffects*) override {}
    // Leaves the matrix unwritten, since these tests depend on the position alone.
    bool GetActiveCamera(vitrel::core::CMatrix4<float>&, vec& position) override
    {
        position = m_position;
        return true;
    }
    vec m_position{0, 0, 0};
};

class PVSTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the pattern, so m_folder holds the real path only
        // after this call.
        ASSERT_NE(mkdtemp(m_folder), nullptr);
        m_fileSystem = vitrel::io::createFileSystem();
        ASSERT_TRUE(m_fileSystem->addFolderFileArchive(m_folder));
        m_level.SetLoadingSources(m_fileSystem.get(), nullptr);
        // The level is named town.lvc while the tests write town.pvs: LoadPVS finds the visibility
        // file under the level's name with the other extension.
        m_level.SetFileName("town.lvc");
    }
    void TearDown() override
    {
        // rmdir removes only an empty folder, so the file goes first. In tests that wrote none,
        // the failed remove does no harm.
        std::remove((std::string(m_folder) + "/town.pvs").c_str());
        rmdir(m_folder);
    }

    void PutPvs(const std::vector<std::uint8_t>& bytes)
    {
        // A fatal assertion in a helper leaves only the helper; the calling test would run on
        // after a failed write.
        ASSERT_TRUE(lvc::WriteFile(std::string(m_folder) + "/town.pvs", bytes));
    }

    testsupport::TempPattern m_folder{"pvs-test-"};
    boost::intrusive_ptr<vitrel::io::IFileSystem> m_fileSystem;
    // Declared after the file system, so the level is destroyed first and its raw pointer to the
    // file system never dangles.
    CLevel m_level;
};

} // namespace

TEST(PVSCellSpaceTest, CellsOfPoints)
{
    struct Case
    {
        const char* name;
        vec point;
        std::uint32_t cell;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // An id is x + (y + z × 5) × 4, so the last cell (3, 4, 5) gives 119 of 120. The point at 9.9
    // is -0.05 steps from the origin and would truncate to 0, so negative offsets must be refused
    // before the conversion. NaN fails every ordered comparison, and 1e30 does not fit an integer
    // index, so both need to be caught as well.
    const Case cases[] = {
        {"origin", {10, 20, 30}, 0},
        {"just before the next x", {11.9f, 20, 30}, 0},
        {"next x", {12, 20, 30}, 1},
        {"next y", {10, 23, 30}, 4},
        {"next z", {10, 20, 34}, 20},
        {"last cell", {17.9f, 34.9f, 53.9f}, 3 + (4 + 5 * 5) * 4},
        {"x index equal to the count", {18, 20, 30}, kOut},
        {"z on the far face", {10, 20, 54}, kOut},
        {"negative x offset", {9.9f, 20, 30}, kOut},
        {"negative y offset", {10, 19.9f, 30}, kOut},
        {"not a number", {nan, 20, 30}, kOut},
        {"far away", {1e30f, 20, 30}, kOut},
    };
    const CPVSCellSpace grid = SmallGrid();
    for (const Case& c : cases)
        EXPECT_EQ(grid.getCellForPosition(c.point), c.cell) << c.name;
    // Starting at 9, a value the grid cannot return here, shows that all three indices are
    // written.
    std::uint32_t x = 9, y = 9, z = 9;
    EXPECT_EQ(grid.getCellForPositionXYZ(vec(12, 23, 34), x, y, z), 1u + (1 + 1 * 5) * 4);
    EXPECT_EQ(x, 1u);
    EXPECT_EQ(y, 1u);
    EXPECT_EQ(z, 1u);
}

TEST(PVSCellSpaceTest, UnusableStepsAndIdsPastThirtyTwoBitsAreOutside)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A bad step can still yield a plausible index: 0.5 divided by infinity is 0, which would pass
    // for cell 0. The second point, at the origin, covers 0 / 0 and 0 / -1.
    for (float step : {0.0f, -1.0f, inf, nan})
    {
        const CPVSCellSpace grid(vec(0, 0, 0), vec(step, 0, 0), vec(0, 1, 0), vec(0, 0, 1), 4, 4, 4);
        EXPECT_FALSE(grid.hasValidSteps()) << step;
        EXPECT_EQ(grid.getCellForPosition(vec(0.5f, 0.5f, 0.5f)), kOut) << step;
        EXPECT_EQ(grid.getCellForPosition(vec(0, 0, 0)), kOut) << step;
    }
    const CPVSCellSpace wide(vec(0, 0, 0), vec(1, 0, 0), vec(0, 1, 0), vec(0, 0, 1), 65536, 65536, 3);
    // 65534 + 65535 × 65536 is 0xFFFFFFFE, the largest usable id. One more would be 0xFFFFFFFF,
    // which counts as outside, and (0, 0, 2) would be 2^33, whose low 32 bits are 0, the id of the
    // first cell.
    EXPECT_EQ(wide.getCellForXYZ(65534, 65535, 0), 0xFFFFFFFEu);
    EXPECT_EQ(wide.getCellForXYZ(65535, 65535, 0), kOut);
    EXPECT_EQ(wide.getCellForXYZ(0, 0, 2), kOut);
    const CPVSCellSpace huge(vec(0, 0, 0), vec(1, 0, 0), vec(0, 1, 0), vec(0, 0, 1), 0xFFFFFFFFu, 0xFFFFFFFFu,
                             2);
    // The indices are within the counts, but the id is near 2^65 and overflows even 64 bits; its
    // low 32 bits would read as cell 8.
    EXPECT_EQ(huge.getCellForXYZ(5, 0xFFFFFFFEu, 1), kOut);
}

TEST_F(PVSTest, WithoutAFileTheLevelHasNoPVSAndKeepsItsEntry)
{
    EXPECT_FALSE(m_level.LoadPVS());
    EXPECT_FALSE(m_level.HasPVS());
    m_level.updateCell(vec(5.5f, 0.5f, 0.5f));
    EXPECT_EQ(m_level.GetPVSCurrentEntry(), -1);
    EXPECT_EQ(m_level.GetPVSCurrentCell(), -1);
}

TEST_F(PVSTest, LoadsTheFileAndTracksTheCellsEntry)
{
    PutPvs(lvc::WritePvs(SoundFile()));
    ASSERT_TRUE(m_level.LoadPVS());
    EXPECT_TRUE(m_level.HasPVS());
    EXPECT_EQ(m_level.GetPVSCurrentEntry(), -1);
    EXPECT_EQ(m_level.GetPVSCellIds(), (std::vector<std::uint32_t>{2, 5, 7}));
    EXPECT_EQ(m_level.PVSCellValues(), (std::vector<std::uint32_t>{20, 50, 70}));
    // Two entries share key 1 + 2 * 2^32; the later value stays.
    EXPECT_EQ(CLevel::PackLOMAP(1, 2), 0x200000001ull);
    EXPECT_EQ(m_level.GetPVSKeyMap(),
              (std::map<std::uint64_t, std::uint32_t>{{0x200000001ull, 13}, {3, 12}}));

    struct Step
    {
        const char* name;
        vec camera;
        std::int32_t cell;
        std::int32_t entry;
    };
    // Rows run in order on one level, so each starts from the cell the previous one left. Entry 3
    // is the number of listed cells and means "not listed"; it is also the answer outside the
    // grid, where the cell is -1.
    const Step steps[] = {
        {"listed cell 5", {5.5f, 0.5f, 0.5f}, 5, 1},
        {"inside the same cell", {5.9f, 0.1f, 0.9f}, 5, 1},
        {"listed cell 2", {2.5f, 0.5f, 0.5f}, 2, 0},
        {"unlisted cell 3", {3.5f, 0.5f, 0.5f}, 3, 3},
        {"listed cell 7", {7.5f, 0.5f, 0.5f}, 7, 2},
        {"outside the grid", {-1, 0.5f, 0.5f}, -1, 3},
        {"index equal to the count", {10, 0.5f, 0.5f}, -1, 3},
    };
    CameraAt camera;
    ILevelPresentation* previous = ILevelPresentation::Get();
    ILevelPresentation::Set(&camera);
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.name);
        camera.m_position = s.camera;
        m_level.UpdatePVS();
        EXPECT_EQ(m_level.GetPVSCurrentCell(), s.cell);
        EXPECT_EQ(m_level.GetPVSCurrentEntry(), s.entry);
    }
    // The camera is a local object, so the global pointer must let go of it before the test
    // returns.
    ILevelPresentation::Set(previous);
    m_level.UnloadPVS();
    EXPECT_TRUE(m_level.GetPVSCellIds().empty());
    EXPECT_TRUE(m_level.PVSCellValues().empty());
    EXPECT_TRUE(m_level.GetPVSKeyMap().empty());
}

TEST_F(PVSTest, MoreThanThirtyOneKeysGiveTheSameValuesAndEntries)
{
    // The three files are loaded into the same level with no unload between them, so finding
    // exactly three cell values each time shows that a load replaces the old list instead of
    // adding to it.
    for (std::uint32_t keys : {31u, 32u, 40u})
    {
        SCOPED_TRACE(keys);
        PvsFile file = SoundFile();
        file.keys.clear();
        for (std::uint32_t i = 0; i < keys; ++i)
            file.keys.push_back(PvsKey{i, i, 0});
        PutPvs(lvc::WritePvs(file));
        ASSERT_TRUE(m_level.LoadPVS());
        EXPECT_EQ(m_level.GetPVSKeyMap().size(), keys);
        EXPECT_EQ(m_level.PVSCellValues(), (std::vector<std::uint32_t>{20, 50, 70}));
        m_level.updateCell(vec(7.5f, 0.5f, 0.5f));
        EXPECT_EQ(m_level.GetPVSCurrentEntry(), 2);
        m_level.updateCell(vec(8.5f, 0.5f, 0.5f));
        EXPECT_EQ(m_level.GetPVSCurrentEntry(), 3);
    }
}

TEST_F(PVSTest, DamagedFilesLeaveTheLevelWithoutPVS)
{
    struct Case
    {
        const char* name;
        std::function<void(PvsFile&)> edit;
        // Bytes taken off the end: 4 reach only the cell entries, 120 reach back into the header.
        std::size_t cut;
        const char* logged;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Each row names a word the log must contain, which ties the refusal to the intended check. An
    // all-ones count multiplied by the entry size exceeds 32 bits, so a wrapped product could look
    // small enough to fit the file.
    const Case cases[] = {
        {"cut in the header", [](PvsFile&) {}, 120, "header"},
        {"more keys than bytes", [](PvsFile& f) { f.keyCountOverride = 1000; }, 0, "key entries"},
        {"all-ones key count", [](PvsFile& f) { f.keyCountOverride = 0xFFFFFFFFll; }, 0, "key entries"},
        {"more cells than bytes", [](PvsFile& f) { f.cellCountOverride = 4; }, 0, "listed cells"},
        {"all-ones cell count", [](PvsFile& f) { f.cellCountOverride = 0xFFFFFFFFll; }, 0, "listed cells"},
        {"cut in the cell entries", [](PvsFile&) {}, 4, "listed cells"},
        {"zero x step", [](PvsFile& f) { f.stepX[0] = 0.0f; }, 0, "cell sizes"},
        {"negative y step", [](PvsFile& f) { f.stepY[1] = -1.0f; }, 0, "cell sizes"},
        {"infinite z step", [=](PvsFile& f) { f.stepZ[2] = inf; }, 0, "cell sizes"},
        {"ids not ascending",
         [](PvsFile& f) {
             f.cellIds = {2, 7, 5};
         },
         0, "not ascending"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PvsFile file = SoundFile();
        c.edit(file);
        std::vector<std::uint8_t> bytes = lvc::WritePvs(file);
        // The size is unsigned; without the min, a cut longer than the file would wrap to a huge
        // size.
        bytes.resize(bytes.size() - std::min(c.cut, bytes.size()));
        PutPvs(bytes);
        // Created anew for each row, so a message from an earlier row cannot satisfy this one.
        vitrel::test::LogCapture log;
        EXPECT_FALSE(m_level.LoadPVS());
        EXPECT_FALSE(m_level.HasPVS());
        bool found = false;
        for (const vitrel::test::LogCapture::SEntry& entry : log.entries)
            found = found || entry.text.find(c.logged) != std::string::npos;
        EXPECT_TRUE(found);
        // This point lies in cell 5, which the undamaged file lists as entry 1; staying at -1
        // shows that nothing of the refused file is used.
        m_level.updateCell(vec(5.5f, 0.5f, 0.5f));
        EXPECT_EQ(m_level.GetPVSCurrentEntry(), -1);
    }
}

TEST_F(PVSTest, EmptyListsAreASoundFile)
{
    PvsFile file = SoundFile();
    file.keys.clear();
    file.cellIds.clear();
    file.cellValues.clear();
    PutPvs(lvc::WritePvs(file));
    ASSERT_TRUE(m_level.LoadPVS());
    m_level.updateCell(vec(5.5f, 0.5f, 0.5f));
    EXPECT_EQ(m_level.GetPVSCurrentCell(), 5);
    // With no listed cells the "not listed" entry is 0, the list's length. That differs from -1,
    // which means no file was loaded.
    EXPECT_EQ(m_level.GetPVSCurrentEntry(), 0);
}

TEST_F(PVSTest, SettingUpTheLevelLeavesTheVisibilitySetsToItsLoader)
{
    // The loading state reads them once, after set-up.
    PutPvs(lvc::WritePvs(SoundFile()));
    // A sound file is in place, so HasPVS can be false only because Init does not load it.
    m_level.Init();
    EXPECT_FALSE(m_level.HasPVS());
    EXPECT_TRUE(m_level.GetPVSCellIds().empty());
}

// Loading, placing, querying, saving and cloning height-map terrains.
#include "TerrainTestSupport.h"

#include "engine/io/CAttributes.h"
#include "engine/scene/CDefaultSceneNodeFactory.h"
#include "engine/scene/CEmptySceneNode.h"
#include "tests/engine/video/LogCapture.h"
#include "tools/pvr/PvrWriter.h"

#include <cmath>
#include <functional>
#include <limits>
#include <set>

namespace
{

using namespace terraintest;

// Each test gets its own new instance of this class, so terrains and scratch files made in one
// test are not carried into the next through fixture members. The class adds nothing itself; it
// lets the test bodies use TerrainFixture's members by plain name.
class TerrainSceneNodeTest : public ::testing::Test, public TerrainFixture
{
};

// Matches a substring within a single entry, so a caller can pass just the fixed part of a message
// and leave out text that varies. Text split over two entries is not found, and an empty log gives
// false.
bool logged(const test::LogCapture& log, const std::string& text)
{
    for (const auto& entry : log.entries)
        if (entry.text.find(text) != std::string::npos)
            return true;
    return false;
}

// Loads one map per table row and checks that the terrain data, the patch list, the primitive
// stream and the log agree on the same sizes. Patches per side are the width divided by the cells
// along a patch edge, rounded down: 257 / 16 = 16, 129 / 32 = 4, 65 / 8 = 8.
TEST_F(TerrainSceneNodeTest, MapSizesGiveTheirPatchesLevelsAndIndexBuffers)
{
    struct SCase
    {
        std::uint32_t Width, Height;
        E_TERRAIN_PATCH_SIZE PatchSize;
        // The limit handed to addTerrain. LODCount is what the loaded terrain must report, and it
        // can be lower than this.
        int MaxLOD;
        int PatchCount, LODCount;
        std::uint16_t IndexType;
        // Counts indices, not bytes: six for the two triangles of each cell, over all patches. The
        // 65 map has 8 x 8 patches of 8 x 8 cells, so 64 x 64 x 6 = 24576.
        std::uint32_t IndexCapacity;
    };
    // The level counts equal the smaller of the requested limit and the base-2 logarithm of the
    // cells along a patch edge: 16 cells give 4 and 32 give 5, both under the limit of 17, while
    // in the last row 8 cells would allow 3 but the limit holds it to 2.
    const SCase cases[] = {
        // 257² = 66049 vertices need 32-bit indices; 16² patches × 6 × 16² cells.
        {257, 257, ETPS_17, 17, 16, 4, video::EIT_32BIT, 16u * 16u * 6u * 16u * 16u},
        {129, 129, ETPS_33, 17, 4, 5, video::EIT_16BIT, 4u * 4u * 6u * 32u * 32u},
        // 99 / 16 = 6 patches; rows and columns 97-99 lie in none.
        {100, 100, ETPS_17, 17, 6, 4, video::EIT_16BIT, 6u * 6u * 6u * 16u * 16u},
        {65, 65, ETPS_9, 2, 8, 2, video::EIT_16BIT, 8u * 8u * 6u * 8u * 8u},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height << " patch " << c.PatchSize);
        CTerrainSceneNode* terrain = addTerrain(1u << video::EVA_TEXCOORD0, c.MaxLOD, c.PatchSize);
        test::LogCapture log;
        ASSERT_TRUE(load(
            terrain, greyPicture(c.Width, c.Height, [](std::uint32_t x, std::uint32_t y) { return x + y; })));
        const CTerrainSceneNode::STerrainData& data = terrain->getTerrainData();
        EXPECT_EQ(data.Size, static_cast<int>(c.Width));
        EXPECT_EQ(data.PatchCount, c.PatchCount);
        EXPECT_EQ(data.MaxLOD, c.LODCount);
        EXPECT_EQ(terrain->getPatches().size(), static_cast<std::size_t>(c.PatchCount * c.PatchCount));
        const video::CPrimitiveStream& primitives = terrain->getRenderBuffer()->getPrimitiveStream();
        EXPECT_EQ(primitives.IndexType, c.IndexType);
        EXPECT_EQ(primitives.IndexCount, c.IndexCapacity);
        // The vertex range covers the whole grid, not just the part that patches reach. For the
        // 100 map that is 10000 vertices, although its patches use only the first 97 along each
        // side.
        EXPECT_EQ(primitives.VertexEnd, c.Width * c.Width);
        // The buffer size is in bytes: 393216 indices of 4 bytes for the 257 map, and 2 bytes each
        // for the maps whose vertex numbers fit 16 bits.
        EXPECT_EQ(primitives.IndexBuffer->getSize(),
                  c.IndexCapacity * (c.IndexType == video::EIT_32BIT ? 4u : 2u));
        EXPECT_EQ(terrain->getRenderBuffer()->getVertexStreams()->getVertexCount(), c.Width * c.Width);
        EXPECT_TRUE(logged(log, "Generated terrain data (" + std::to_string(c.Width) + "x" +
                                    std::to_string(c.Width) + ") in "));
        // The last patch's box ends at the last vertex any patch holds.
        const int last = c.PatchCount - 1;
        // For the 100 map this gives 6 x 16 = 96 rather than 99, which shows that the box follows
        // the patch and not the edge of the grid.
        EXPECT_EQ(terrain->getBoundingBox(last, last).MaxEdge.X,
                  static_cast<float>(c.PatchCount * (c.PatchSize - 1)));
        // Takes the terrain out of the scene before the next row adds its own.
        terrain->remove();
    }
}

// Uses pure colours to separate the three luminance weights: a vertex over pure red holds 0.3 x
// 255 and nothing from the other channels. The same picture pins down which pixel each vertex
// reads.
TEST_F(TerrainSceneNodeTest, HeightsAreTheLuminanceOfTheMirroredImage)
{
    CTerrainSceneNode* terrain = addTerrain();
    // Columns: 0 red, 1 green, 2 blue, 3 white in row 0 only.
    const test::SPngPicture picture = test::rgbPicture(
        4, 4,
        [](std::uint32_t x, std::uint32_t y) -> std::uint32_t
        {
            // White appears in one row only, so column 3 is the one that can reveal an exchanged
            // or reversed row order; the other columns are the same in every row.
            const std::uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, y == 0 ? 0xFFFFFFu : 0u};
            return colours[x];
        });
    ASSERT_TRUE(load(terrain, picture));
    const GridReader grid = localGrid(terrain);
    // Vertex i reads column size - 1 - i; vertex j reads row j.
    EXPECT_NEAR(grid.height(3, 1), 76.5f, 1e-3f);   // red
    EXPECT_NEAR(grid.height(2, 1), 150.45f, 1e-3f); // green
    EXPECT_NEAR(grid.height(1, 1), 28.05f, 1e-3f);  // blue
    // The weights 0.3, 0.59 and 0.11 add up to 1, so white keeps the full 255.
    EXPECT_NEAR(grid.height(0, 0), 255.0f, 1e-3f);  // pixel (3, 0)
    // Pixel (3, 1) is black. Together with the white pixel above it, this fixes that j counts
    // image rows from row 0.
    EXPECT_NEAR(grid.height(0, 1), 0.0f, 1e-6f);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            // Mirroring affects which pixel supplies the height, not where the vertex stands: X
            // still grows with i and Z with j, one unit per step.
            EXPECT_EQ(grid.position(i, j).X, static_cast<float>(i));
            EXPECT_EQ(grid.position(i, j).Z, static_cast<float>(j));
        }
}

// Compares the engine's loaders with an independent reader. Each format is written from one source
// picture, read back by ImageMagick as RGBA bytes, and every one of the 289 vertices is checked
// against those bytes.
TEST_F(TerrainSceneNodeTest, MapsFromImageMagickInEveryLoadersFormat)
{
    // A 17 x 17 picture of hills and the three primaries in row 0, written by ImageMagick in each
    // format the loaders turn into pixels; ImageMagick's own reading of each file gives the expected
    // luminance of every vertex.
    const std::string source = scratch.file("source.png");
    // The three points are drawn after the blur. Drawn before it, they would be smeared into their
    // neighbours and the pure-colour checks at the end would not hold.
    ASSERT_TRUE(
        test::magick("-size 17x17 plasma:fractal -seed 5 -blur 0x1 -fill red -draw 'point 0,0' -fill lime "
                     "-draw 'point 1,0' -fill blue -draw 'point 2,0' -depth 8 -type truecolor '" +
                     source + "'"));
    const struct
    {
        const char* File;
        const char* Options;
        // Goes directly before the output path, where ImageMagick accepts a format name that takes
        // precedence over the file's extension.
        const char* Prefix;
    } formats[] = {{"hills.png", "", ""},
                   {"hills.tga", "-type truecolor -compress None", ""},
                   {"hills-rle.tga", "-type truecolor -compress RLE", ""},
                   {"hills.bmp", "-type truecolor", "BMP3:"}};
    for (const auto& f : formats)
    {
        SCOPED_TRACE(f.File);
        const std::string path = scratch.file(f.File);
        ASSERT_TRUE(test::magick("'" + source + "' " + f.Options + " " + f.Prefix + "'" + path + "'"));
        const std::vector<std::uint8_t> rgba = test::magickRGBA(path, scratch.file("oracle.rgba"));
        // Must stop the test on a mismatch, because the loop below indexes this vector without a
        // bounds check. Four bytes per pixel give 17 x 17 x 4 = 1156.
        ASSERT_EQ(rgba.size(), 17u * 17u * 4u);
        CTerrainSceneNode* terrain = addTerrain();
        ASSERT_TRUE(load(terrain, test::readBytes(path), 0, f.File));
        const GridReader grid = localGrid(terrain);
        for (int i = 0; i < 17; ++i)
            for (int j = 0; j < 17; ++j)
            {
                // Applies the mirroring to the byte offset. Vertex (0, 2) reads column 16 of row
                // 2, so its pixel starts at (2 x 17 + 16) x 4 = 200.
                const std::uint8_t* p = &rgba[(static_cast<std::size_t>(j) * 17 + (16 - i)) * 4];
                // The fourth byte, alpha, has no part in the height.
                const float expected = 0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2];
                ASSERT_NEAR(grid.height(i, j), expected, 1e-3f) << i << ", " << j;
            }
        terrain->remove();
    }
    // In the source, pixels (0, 0), (1, 0) and (2, 0) are pure red, green and blue.
    CTerrainSceneNode* terrain = addTerrain();
    ASSERT_TRUE(load(terrain, test::readBytes(source)));
    // Image column 0 belongs to the highest vertex column, 16, so red, green and blue are found at
    // 16, 15 and 14.
    EXPECT_NEAR(localGrid(terrain).height(16, 0), 76.5f, 1e-3f);
    EXPECT_NEAR(localGrid(terrain).height(15, 0), 150.45f, 1e-3f);
    EXPECT_NEAR(localGrid(terrain).height(14, 0), 28.05f, 1e-3f);
    // DDS images are DXT blocks, which no converter here turns into pixels: refused.
    const std::string dxt = scratch.file("hills.dds");
    ASSERT_TRUE(test::magick("'" + source + "' -define dds:compression=dxt1 -define dds:mipmaps=0 DDS:'" +
                             dxt + "'"));
    test::LogCapture log;
    EXPECT_FALSE(load(terrain, test::readBytes(dxt), 0, "hills.dds"));
    EXPECT_TRUE(logged(log, "Unable to load heightmap."));
    EXPECT_EQ(terrain->getTerrainData().Size, 17);
}

// Gives every pixel a different mix of red and green with a constant blue. As the three weights
// differ, a mix-up of channels, columns or rows would change the heights.
TEST_F(TerrainSceneNodeTest, PvrMapsReadAsTheirPixels)
{
    // 4 x 4 RGBA pixels (50 x, 40 y, 10): vertex (i, j) reads pixel (3 - i, j).
    test::SPvrWriter pvr;
    pvr.Flags = 18;
    // Has to agree with the four bytes appended per pixel below.
    pvr.BitCount = 32;
    // Rows form the outer loop, so the pixels are stored row by row. The largest values, 150 and
    // 120, fit a byte without wrapping.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            pvr.Face.insert(pvr.Face.end(), {std::uint8_t(50 * x), std::uint8_t(40 * y), 10, 255});
    CTerrainSceneNode* terrain = addTerrain();
    ASSERT_TRUE(load(terrain, pvr.write(), 0, "height.pvr"));
    // Worked for vertex (0, 1): pixel (3, 1) is (150, 40, 10), so the height is 45 + 23.6 + 1.1 =
    // 69.7.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(localGrid(terrain).height(i, j), 0.3f * 50 * (3 - i) + 0.59f * 40 * j + 0.11f * 10,
                        1e-3f)
                << i << ", " << j;
}

// The grid is square, with the image's width as its side. Each row has its own grey, 10 for row 0
// and 20 for row 1, so a height tells which row it came from.
TEST_F(TerrainSceneNodeTest, NonSquareImagesTakeTheirWidth)
{
    // Taller than wide: rows past the width are not read.
    CTerrainSceneNode* tall = addTerrain();
    ASSERT_TRUE(load(tall, greyPicture(4, 6, [](std::uint32_t, std::uint32_t y) { return 10 * (y + 1); })));
    EXPECT_EQ(tall->getTerrainData().Size, 4);
    // Row 3 is the last one inside a grid of side 4. Rows 4 and 5 of the image, greys 50 and 60,
    // have no vertex.
    EXPECT_NEAR(localGrid(tall).height(2, 3), 40.0f, 1e-3f);
    // Wider than tall: rows past the height read as 0.
    CTerrainSceneNode* wide = addTerrain();
    ASSERT_TRUE(load(wide, greyPicture(6, 4, [](std::uint32_t, std::uint32_t y) { return 10 * (y + 1); })));
    EXPECT_EQ(wide->getTerrainData().Size, 6);
    EXPECT_NEAR(localGrid(wide).height(1, 3), 40.0f, 1e-3f);
    // Row 4 lies below the four rows of the image, yet the grid of side 6 has vertices there.
    // Their heights must be exactly 0, so the comparison has no tolerance.
    EXPECT_EQ(localGrid(wide).height(1, 4), 0.0f);
    EXPECT_EQ(localGrid(wide).height(5, 5), 0.0f);
}

// Loads the same spike without and with one smoothing pass. A pass replaces an inner vertex by the
// mean of its four direct neighbours and writes into the grid it is reading, so vertices visited
// later see values that are already smoothed.
TEST_F(TerrainSceneNodeTest, SmoothingRunsInPlace)
{
    // A single vertex (4, 4) of height 100 on a 9 x 9 grid: column 8 - 4 = 4, row 4.
    const auto spike =
        greyPicture(9, 9, [](std::uint32_t x, std::uint32_t y) { return x == 4 && y == 4 ? 100 : 0; });
    CTerrainSceneNode* raw = addTerrain();
    ASSERT_TRUE(load(raw, spike, 0));
    EXPECT_NEAR(localGrid(raw).height(4, 4), 100.0f, 1e-4f);
    // The third argument of load is the number of smoothing passes. With 0 the spike must not leak
    // into its neighbour.
    EXPECT_EQ(localGrid(raw).height(3, 4), 0.0f);

    CTerrainSceneNode* smooth = addTerrain();
    ASSERT_TRUE(load(smooth, spike, 1));
    const GridReader grid = localGrid(smooth);
    // (3, 4) and (4, 3) are visited before the spike and take 100 / 4 = 25. The spike then becomes
    // (25 + 25) / 4 = 12.5, and (4, 5) becomes (6.25 + 12.5) / 4 = 4.6875. Reading from an
    // untouched copy would instead give 0 at the centre and 25 on all four sides. The last two
    // entries are on the border, which the pass leaves as it was: (8, 4) stays 0 although (7, 4)
    // beside it has risen.
    const struct
    {
        int I, J;
        float Height;
    } expected[] = {{3, 4, 25.0f}, {4, 3, 25.0f}, {4, 4, 12.5f}, {4, 5, 4.6875f}, {5, 4, 4.6875f},
                    {3, 5, 6.25f}, {5, 3, 6.25f}, {0, 4, 0.0f},  {8, 4, 0.0f}};
    for (const auto& e : expected)
        EXPECT_NEAR(grid.height(e.I, e.J), e.Height, 1e-4f) << e.I << ", " << e.J;
}

// Requests two coordinate sets, normals and colours together, and checks each stream at every
// vertex. A constant slope makes the expected normal the same everywhere, so border vertices,
// which have fewer cells around them, are held to the same value as inner ones.
TEST_F(TerrainSceneNodeTest, StreamsGetCoordinatesNormalsAndColour)
{
    const unsigned int mask = (1u << video::EVA_TEXCOORD0) | (1u << video::EVA_TEXCOORD1) |
                              (1u << video::EVA_NORMAL) | (1u << video::EVA_COLOR0);
    // Heights 10 x column: they fall by 10 per step along x (the image is mirrored).
    CTerrainSceneNode* slope = addTerrain(mask);
    // The four colour components all differ, so exchanging two of them would not go unnoticed.
    ASSERT_TRUE(load(slope,
                     test::writePng(greyPicture(5, 5, [](std::uint32_t x, std::uint32_t) { return 10 * x; })),
                     0, "slope.png", video::SColor(1, 2, 3, 4)));
    const GridReader grid = localGrid(slope);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
        {
            SCOPED_TRACE(testing::Message() << i << ", " << j);
            // Coordinates (1 - i / 4, j / 4) in both sets.
            for (video::E_VERTEX_ATTRIBUTE set : {video::EVA_TEXCOORD0, video::EVA_TEXCOORD1})
            {
                // u runs against x because the heights are mirrored too: vertex i reads image
                // column 4 - i, and u is (4 - i) / 4. A texture with the picture's layout
                // therefore lines up with the relief.
                const std::vector<float> uv = grid.floats<2>(set, i, j);
                EXPECT_NEAR(uv[0], 1.0f - i * 0.25f, 1e-6f);
                EXPECT_NEAR(uv[1], j * 0.25f, 1e-6f);
            }
            EXPECT_EQ(grid.colour(i, j), video::SColor(1, 2, 3, 4).color);
            // The plane y = 40 - 10x has the upward normal (10, 1, 0) / sqrt(101).
            const std::vector<float> n = grid.floats<3>(video::EVA_NORMAL, i, j);
            // The height changes by -10 per unit of x and not at all along z, which gives (10, 1,
            // 0) before normalising. Its length is the root of 100 + 1.
            EXPECT_NEAR(n[0], 10.0f / std::sqrt(101.0f), 1e-5f);
            EXPECT_NEAR(n[1], 1.0f / std::sqrt(101.0f), 1e-5f);
            EXPECT_NEAR(n[2], 0.0f, 1e-6f);
        }
    // A flat map points every normal up, corners and edges included.
    CTerrainSceneNode* flat = addTerrain(mask);
    // Three by three is the smallest grid that has corners, edges and an inner vertex. The normals
    // are compared exactly.
    ASSERT_TRUE(load(flat, greyPicture(3, 3, [](std::uint32_t, std::uint32_t) { return 50; })));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(localGrid(flat).floats<3>(video::EVA_NORMAL, i, j),
                      (std::vector<float>{0.0f, 1.0f, 0.0f}));
}

// Checks the placed vertices in two stages. Offset and scale come first without a turn, then a
// turn alone with offset and scale reset, so that each expected position stays simple enough to
// work out by hand.
TEST_F(TerrainSceneNodeTest, TheRenderCopyIsPlacedScaledAndTurnedAboutTheCentre)
{
    CTerrainSceneNode* terrain = addTerrain(1u << video::EVA_TEXCOORD0, 17, ETPS_17, vector3df(10, 5, -3),
                                            core::quaternion(), vector3df(2, 0.5f, 3));
    ASSERT_TRUE(load(terrain, greyPicture(17, 17, [](std::uint32_t x, std::uint32_t) { return 4 * x; })));
    {
        const GridReader world = worldGrid(terrain);
        // Vertex (i, j) of height 4 * (16 - i).
        for (int i : {0, 7, 16})
            for (int j : {0, 9, 16})
            {
                // Worked for (7, 9): X = 10 + 14 = 24, Y = 5 + 0.5 x 36 = 23 and Z = -3 + 27 = 24.
                const vector3df p = world.position(i, j);
                EXPECT_NEAR(p.X, 10.0f + 2.0f * i, 1e-4f);
                EXPECT_NEAR(p.Y, 5.0f + 0.5f * 4.0f * (16 - i), 1e-3f);
                EXPECT_NEAR(p.Z, -3.0f + 3.0f * j, 1e-4f);
            }
        // The lowest height is 0, at i = 16, so the box starts exactly at the terrain's position.
        EXPECT_EQ(terrain->getBoundingBox().MinEdge, vector3df(10, 5, -3));
        // The highest column is i = 0 with 4 x 16 = 64, which the scale of 0.5 turns into 32.
        EXPECT_NEAR(terrain->getBoundingBox().MaxEdge.Y, 5.0f + 32.0f, 1e-3f);
        EXPECT_EQ(terrain->getTerrainData().Center, terrain->getBoundingBox().getCenter());
    }
    // A quarter turn about y: unplaced, the grid spans 0-16 in x and z about its centre (8, 8);
    // (i, 0, j) goes to (j, 0, 16 - i).
    terrain->setPosition(vector3df(0, 0, 0));
    terrain->setScale(vector3df(1, 1, 1));
    // Sine and cosine of half the angle, 45 degrees, are both the root of one half. The quaternion
    // (0, h, 0, h) thus has unit length and turns by 90 degrees.
    const float h = std::sqrt(0.5f);
    terrain->setRotation(core::quaternion(0, h, 0, h));
    const GridReader world = worldGrid(terrain);
    for (int i : {0, 5, 16})
        for (int j : {0, 11, 16})
        {
            // Worked for (0, 11): relative to the centre it lies at (-8, 3), the turn takes that
            // to (3, 8), and adding the centre back gives (11, 16).
            const vector3df p = world.position(i, j);
            EXPECT_NEAR(p.X, static_cast<float>(j), 1e-4f);
            EXPECT_NEAR(p.Z, 16.0f - i, 1e-4f);
        }
    // The turn about the centre moves the vertices only; the position that the node reports must
    // not pick up a compensating offset.
    EXPECT_EQ(terrain->getRotation(), core::quaternion(0, h, 0, h));
    EXPECT_EQ(terrain->getPosition(), vector3df(0, 0, 0));
    // The local grid never moves.
    EXPECT_EQ(localGrid(terrain).position(5, 11).X, 5.0f);
}

// Fixes the order of the float operations: place the vertex, subtract the pivot, turn, add the
// pivot. In exact arithmetic the order of the sums would not matter; in floats the result can
// differ in its last bit.
TEST_F(TerrainSceneNodeTest, APlacedVertexIsTakenRelativeToThePivotAfterItIsPlaced)
{
    CTerrainSceneNode* terrain = addTerrain();
    ASSERT_TRUE(load(terrain, greyPicture(9, 9, [](std::uint32_t, std::uint32_t) { return 0; })));
    terrain->setRotationPivot(vector3df(0.3f, 0, 0));
    terrain->setPosition(vector3df(0.1f, 0, 0));
    // Vertex (1, j) in float steps: 1 + 0.1f = 1.1f; 1.1f - 0.3f = 0.8f exactly; with the identity
    // turn, 0.8f + 0.3f = 1.1f exactly. Taking 0.1f - 0.3f first would round to 1.0999999f.
    const float x = worldGrid(terrain).position(1, 4).X;
    // Compared exactly, since the two orders differ by one float step, about 1.2e-7, which a usual
    // tolerance would hide.
    EXPECT_EQ(x, 1.1f);
    EXPECT_NE(x, 1.09999990463256836f);
}

// Each case turns the grid, applies a bad placement, restores the one value that was changed and
// then expects the original turned grid. Infinity and NaN survive further sums, so a pivot
// computed from such vertices and kept would spoil every later position.
TEST_F(TerrainSceneNodeTest, NonFinitePlacementsDoNotOutliveTheirReplacement)
{
    // A placement that makes the vertices infinite or NaN must not move the point the grid turns
    // about: as soon as the value is set back, the grid is where it was before.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float h = std::sqrt(0.5f);
    const core::quaternion quarterTurn(0, h, 0, h);
    using Step = std::function<void(CTerrainSceneNode*)>;
    const Step unitScale = [](CTerrainSceneNode* t) { t->setScale(vector3df(1, 1, 1)); };
    const Step origin = [](CTerrainSceneNode* t) { t->setPosition(vector3df(0, 0, 0)); };
    const Step turn = [&](CTerrainSceneNode* t) { t->setRotation(quarterTurn); };
    // Bad breaks one property and Back restores just that one. The spacing 3e38 is itself finite,
    // but at index 2 it gives 6e38, beyond the float range of about 3.4e38. The rotation case goes
    // back to the quarter turn, not to the identity, because that was the state before.
    const struct
    {
        const char* Name;
        Step Bad, Back;
    } cases[] = {
        {"infinite height scale", [&](CTerrainSceneNode* t) { t->setScale(vector3df(1, inf, 1)); },
         unitScale},
        {"infinite spacing", [&](CTerrainSceneNode* t) { t->setScale(vector3df(inf, 1, 1)); }, unitScale},
        {"overflowing spacing", [&](CTerrainSceneNode* t) { t->setScale(vector3df(3e38f, 1, 3e38f)); },
         unitScale},
        {"infinite position", [&](CTerrainSceneNode* t) { t->setPosition(vector3df(0, inf, 0)); }, origin},
        {"NaN position", [&](CTerrainSceneNode* t) { t->setPosition(vector3df(nan, 0, 0)); }, origin},
        {"NaN rotation", [&](CTerrainSceneNode* t) { t->setRotation(core::quaternion(nan, 0, 0, 1)); }, turn},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        CTerrainSceneNode* terrain = addTerrain();
        ASSERT_TRUE(load(terrain, greyPicture(17, 17, [](std::uint32_t x, std::uint32_t) { return 4 * x; })));
        // A quarter turn about y about the grid's centre (8, 8): (i, y, j) goes to (j, y, 16 - i).
        terrain->setRotation(quarterTurn);
        c.Bad(terrain);
        c.Back(terrain);
        const GridReader world = worldGrid(terrain);
        for (int i : {0, 5, 16})
            for (int j : {0, 11, 16})
            {
                const vector3df p = world.position(i, j);
                // EXPECT_NEAR also fails when the value is NaN, so no separate check for finite
                // positions is needed.
                EXPECT_NEAR(p.X, static_cast<float>(j), 1e-4f) << i << ", " << j;
                EXPECT_NEAR(p.Y, 4.0f * (16 - i), 1e-3f) << i << ", " << j;
                EXPECT_NEAR(p.Z, 16.0f - i, 1e-4f) << i << ", " << j;
            }
        terrain->remove();
    }
}

// A map of 33 vertices has two patches of 16 cells per side, so there is a patch boundary at index
// 16 whose placed position can be checked.
TEST_F(TerrainSceneNodeTest, ScaleChangesMoveVerticesBoxesAndThresholds)
{
    CTerrainSceneNode* terrain = addTerrain();
    ASSERT_TRUE(load(terrain, greyPicture(33, 33, [](std::uint32_t, std::uint32_t) { return 0; })));
    const double before = terrain->getTerrainData().LODDistanceThreshold[0];
    terrain->setScale(vector3df(2, 1, 2));
    // Doubling the spacing along both x and z multiplies the threshold by 2 x 2 = 4. The factor is
    // a power of two, so the doubles can be compared exactly.
    EXPECT_EQ(terrain->getTerrainData().LODDistanceThreshold[0], 4.0 * before);
    EXPECT_EQ(worldGrid(terrain).position(32, 32), vector3df(64, 0, 64));
    EXPECT_EQ(terrain->getBoundingBox(1, 1).MaxEdge, vector3df(64, 0, 64));
    // The first argument counts patches along x: patch (1, 0) begins at vertex (16, 0), which the
    // spacing of 2 puts at x = 32.
    EXPECT_EQ(terrain->getBoundingBox(1, 0).MinEdge, vector3df(32, 0, 0));
}

// Queries use world coordinates. The position is taken off and the spacing divided out to find the
// cell and the fractions within it; then the interpolated height is scaled and offset back to the
// world.
TEST_F(TerrainSceneNodeTest, HeightQueriesInterpolateTheCellsTriangles)
{
    // Vertex (i, j) of height 10 * (4 - i) + j, placed at (1, 2, 3), scaled (2, 3, 4).
    CTerrainSceneNode* terrain = addTerrain(1u << video::EVA_TEXCOORD0, 17, ETPS_17, vector3df(1, 2, 3),
                                            core::quaternion(), vector3df(2, 3, 4));
    ASSERT_TRUE(
        load(terrain, greyPicture(5, 5, [](std::uint32_t x, std::uint32_t y) { return 10 * x + y; })));
    // The value getHeight returns where the terrain has no cell. It lies far below the real
    // heights in this table, so the two cannot be confused.
    const float outside = -999999.9f;
    // For the query (3.5, 9): (3.5 - 1) / 2 = 1.25 and (9 - 3) / 4 = 1.5, hence cell (1, 1) with
    // fractions 0.25 and 0.5. A query at x = 9 gives exactly 4, the last vertex, which has no cell
    // after it and so counts as outside.
    const struct
    {
        float X, Z, Height;
    } cases[] = {
        {1.0f, 3.0f, 2.0f + 3.0f * 40.0f},  // vertex (0, 0)
        {5.0f, 11.0f, 2.0f + 3.0f * 22.0f}, // vertex (2, 2)
        {7.0f, 15.0f, 2.0f + 3.0f * 13.0f}, // vertex (3, 3)
        // Cell (1, 1) with fx = 0.25, fz = 0.5: 31 + 0.5 (32 - 31) + 0.25 (22 - 32) = 29.
        {3.5f, 9.0f, 2.0f + 3.0f * 29.0f},
        // fx = 0.75, fz = 0.25: 31 + 0.75 (21 - 31) + 0.25 (22 - 21) = 23.75.
        {4.5f, 8.0f, 2.0f + 3.0f * 23.75f},
        {9.0f, 3.0f, outside},  // last row of vertices
        {1.0f, 19.0f, outside}, // last column
        {0.5f, 3.0f, outside},
        {1.0f, 2.0f, outside},
        {std::numeric_limits<float>::infinity(), 3.0f, outside},
        {std::numeric_limits<float>::quiet_NaN(), 3.0f, outside},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(terrain->getHeight(c.X, c.Z), c.Height, 1e-3f) << c.X << ", " << c.Z;
    // A zero or non-finite spacing answers "outside" instead of dividing into an integer.
    for (const vector3df& scale :
         {vector3df(0, 1, 1), vector3df(1, 1, 0), vector3df(std::numeric_limits<float>::infinity(), 1, 1),
          vector3df(1, 1, std::numeric_limits<float>::quiet_NaN())})
    {
        // The terrain keeps its loaded map while the scale changes, so the answer comes from the
        // spacing and not from missing heights.
        terrain->setScale(scale);
        EXPECT_EQ(terrain->getHeight(1.0f, 3.0f), outside);
        EXPECT_EQ(terrain->getHeight(0.0f, 0.0f), outside);
    }
}

// Uses three terrains with different coordinate sets: only the second, both, and neither.
// scaleTexture takes one resolution per set, and a second value of 0 makes set 1 use the first.
TEST_F(TerrainSceneNodeTest, TextureScalesWriteEveryPresentSetWithItsOwnResolution)
{
    const auto picture = greyPicture(5, 5, [](std::uint32_t, std::uint32_t) { return 0; });
    // Resolution r over 4 cells: (1 - i r / 4, j r / 4).
    auto expectSet = [](const GridReader& grid, video::E_VERTEX_ATTRIBUTE set, float r)
    {
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j)
            {
                const std::vector<float> uv = grid.floats<2>(set, i, j);
                EXPECT_NEAR(uv[0], 1.0f - i * r / 4.0f, 1e-5f) << set << " " << i << ", " << j;
                EXPECT_NEAR(uv[1], j * r / 4.0f, 1e-5f) << set << " " << i << ", " << j;
            }
    };
    // The factory's streams: set 1 only, with its own resolution.
    CTerrainSceneNode* second = addTerrain(1u << video::EVA_TEXCOORD1);
    ASSERT_TRUE(load(second, picture));
    second->scaleTexture(2.0f, 3.0f);
    expectSet(worldGrid(second), video::EVA_TEXCOORD1, 3.0f);
    second->scaleTexture(2.0f, 0.0f);
    // The fallback is applied when the coordinates are written. The stored second scale remains 0,
    // as the checks below show, so it can still be told from an explicit 2.
    expectSet(worldGrid(second), video::EVA_TEXCOORD1, 2.0f);
    EXPECT_EQ(second->getTextureScale1(), 2.0f);
    EXPECT_EQ(second->getTextureScale2(), 0.0f);
    // Only the render buffer changes.
    expectSet(localGrid(second), video::EVA_TEXCOORD1, 1.0f);

    CTerrainSceneNode* both = addTerrain((1u << video::EVA_TEXCOORD0) | (1u << video::EVA_TEXCOORD1));
    ASSERT_TRUE(load(both, picture));
    // Two different resolutions in one call show that neither set overwrites the other.
    both->scaleTexture(4.0f, 0.5f);
    expectSet(worldGrid(both), video::EVA_TEXCOORD0, 4.0f);
    expectSet(worldGrid(both), video::EVA_TEXCOORD1, 0.5f);

    // Without any set nothing happens, not even the stored scales.
    CTerrainSceneNode* none = addTerrain(1u << video::EVA_NORMAL);
    ASSERT_TRUE(load(none, picture));
    none->scaleTexture(4.0f, 5.0f);
    // 1 is the value from before the call; the 4 and 5 passed in must not be kept.
    EXPECT_EQ(none->getTextureScale1(), 1.0f);
    EXPECT_EQ(none->getTextureScale2(), 1.0f);
}

// The smallest map: one vertex, no cells and no patches. Code that divides by size - 1 or looks at
// a neighbouring vertex has nothing to work with here, yet loading must succeed and give defined
// values.
TEST_F(TerrainSceneNodeTest, AOnePixelMapIsASingleVertexWithoutPatches)
{
    CTerrainSceneNode* terrain = addTerrain((1u << video::EVA_TEXCOORD0) | (1u << video::EVA_NORMAL));
    ASSERT_TRUE(load(terrain, greyPicture(1, 1, [](std::uint32_t, std::uint32_t) { return 5; })));
    const CTerrainSceneNode::STerrainData& data = terrain->getTerrainData();
    EXPECT_EQ(data.Size, 1);
    EXPECT_EQ(data.PatchCount, 0);
    EXPECT_TRUE(terrain->getPatches().empty());
    // No patches means no indices, while the single vertex is still stored.
    EXPECT_EQ(terrain->getRenderBuffer()->getPrimitiveStream().IndexCount, 0u);
    EXPECT_EQ(terrain->getRenderBuffer()->getVertexStreams()->getVertexCount(), 1u);
    // Grey 5: 0.3 · 5 + 0.59 · 5 + 0.11 · 5; no cell, so the normal is (0, 1, 0); the coordinates
    // are (1 − 0, 0) before u and v grow.
    const GridReader grid = localGrid(terrain);
    EXPECT_NEAR(grid.height(0, 0), 5.0f, 1e-5f);
    EXPECT_EQ(grid.floats<3>(video::EVA_NORMAL, 0, 0), (std::vector<float>{0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(grid.floats<2>(video::EVA_TEXCOORD0, 0, 0), (std::vector<float>{1.0f, 0.0f}));
    // The only vertex lies on the last row: no height there.
    EXPECT_EQ(terrain->getHeight(0.0f, 0.0f), -999999.9f);
    terrain->scaleTexture(3.0f, 0.0f);
    // This terrain has a coordinate set, so the scale is stored. The coordinates themselves stay
    // the same, as index 0 times any resolution is 0.
    EXPECT_EQ(terrain->getTextureScale1(), 3.0f);
    EXPECT_EQ(worldGrid(terrain).floats<2>(video::EVA_TEXCOORD0, 0, 0), (std::vector<float>{1.0f, 0.0f}));
}

// A refused load must return false, log its reason and leave size, patches, heights and file name
// as they were. One terrain goes through all the cases, so a change left by one of them would show
// up in the next.
TEST_F(TerrainSceneNodeTest, RefusedMapsKeepThePreviousTerrain)
{
    CTerrainSceneNode* terrain = addTerrain(0);
    ASSERT_TRUE(load(terrain, greyPicture(17, 17, [](std::uint32_t x, std::uint32_t) { return x; })));
    // Taken before any refusal, as the reference for the comparison after each one.
    const float height = localGrid(terrain).height(3, 3);
    std::vector<std::uint8_t> corrupt =
        test::writePng(greyPicture(17, 17, [](std::uint32_t, std::uint32_t) { return 9; }));
    // Keeps the start of the PNG but cuts it off in the middle, unlike the last case, which is not
    // an image from its first byte on.
    corrupt.resize(corrupt.size() / 2);
    // The two oversized maps are a single pixel high. The grid's side comes from the width alone,
    // so a tiny file is enough to ask for a huge terrain.
    const struct
    {
        const char* Name;
        std::vector<std::uint8_t> Bytes;
        const char* Message;
    } cases[] = {
        // 70000² vertices do not fit 32 bits.
        {"wide", test::writePng(greyPicture(70000, 1, [](std::uint32_t, std::uint32_t) { return 5; })),
         "70000 x 70000 vertices exceed"},
        // 4000² positions fit, but 249² patches of 16² cells need 381 MB of indices.
        {"index capacity",
         test::writePng(greyPicture(4000, 1, [](std::uint32_t, std::uint32_t) { return 5; })),
         "4000 x 4000 vertices exceed"},
        {"truncated", corrupt, "Unable to load heightmap."},
        {"not an image", std::vector<std::uint8_t>(64, 0x41), "Unable to load heightmap."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // A new capture per case keeps a message of an earlier case from satisfying this one.
        test::LogCapture log;
        EXPECT_FALSE(load(terrain, c.Bytes, 0, "refused.png"));
        EXPECT_TRUE(logged(log, c.Message));
        EXPECT_EQ(terrain->getTerrainData().Size, 17);
        EXPECT_EQ(terrain->getTerrainData().PatchCount, 1);
        EXPECT_EQ(localGrid(terrain).height(3, 3), height);
        // The refused file is given another name, so this would reveal a name stored before the
        // load was known to succeed.
        EXPECT_STREQ(terrain->getHeightMapFileName(), "height.png");
    }
    EXPECT_FALSE(terrain->loadHeightMap(nullptr));
    EXPECT_FALSE(terrain->loadHeightMapRAW(test::memoryFile({1, 2, 3, 4}, "raw").get()));
    // A terrain without a scene manager has no driver to read the image with.
    auto* loose = new CTerrainSceneNode(fileSystem, -1, 0, 4, ETPS_17, vector3df(0, 0, 0), core::quaternion(),
                                        vector3df(1, 1, 1));
    test::LogCapture log;
    EXPECT_FALSE(load(loose, greyPicture(5, 5, [](std::uint32_t, std::uint32_t) { return 1; })));
    // Expects exactly this one entry, where the other cases only look for their text among the
    // entries.
    EXPECT_EQ(log.only(), "Unable to load heightmap.");
    // This node was never added to a parent, so the test holds the only reference and has to
    // release it.
    loose->drop();
}

// Goes through a full cycle: load a terrain from attributes, save it, read the saved set again,
// then name a file that does not exist. The first three steps must agree on the map and its
// scales, and the last must leave the terrain in place.
TEST_F(TerrainSceneNodeTest, AttributesNameTheMapAndItsScales)
{
    const std::string path = scratch.file("hills.png");
    test::writeBytes(
        path, test::writePng(greyPicture(9, 9, [](std::uint32_t x, std::uint32_t) { return 20 * x; })));
    CTerrainSceneNode* terrain = addTerrain();
    io::CAttributes attributes(nullptr);
    attributes.addString("Heightmap", path.c_str());
    attributes.addFloat("TextureScale1", 0.0f); // becomes 1
    attributes.addFloat("TextureScale2", 3.0f);
    attributes.addVector3d("Scale", vector3df(1, 2, 1));
    {
        test::LogCapture log;
        terrain->deserializeAttributes(&attributes);
        EXPECT_TRUE(logged(log, "Generated terrain data (9x9)"));
    }
    EXPECT_STREQ(terrain->getHeightMapFileName(), path.c_str());
    EXPECT_EQ(terrain->getTextureScale1(), 1.0f);
    EXPECT_EQ(terrain->getTextureScale2(), 3.0f);
    // The base attributes come last: the scale applies to the loaded grid.
    EXPECT_NEAR(worldGrid(terrain).height(0, 0), 2.0f * 160.0f, 1e-3f);

    io::CAttributes saved(nullptr);
    terrain->serializeAttributes(&saved);
    EXPECT_EQ(std::string(saved.getString("Heightmap").c_str()), path);
    // What is saved is the corrected scale, not the 0 that was read, so reading it back finds
    // nothing to change.
    EXPECT_EQ(saved.getFloat("TextureScale1"), 1.0f);
    EXPECT_EQ(saved.getFloat("TextureScale2"), 3.0f);
    EXPECT_EQ(saved.getVector3d("Scale"), vector3df(1, 2, 1));

    // Naming the current map with the current scales reloads nothing.
    {
        test::LogCapture log;
        // The capture must stay free of the generation message; rebuilding would give the same
        // grid, so the log is what shows the difference.
        terrain->deserializeAttributes(&saved);
        EXPECT_FALSE(logged(log, "Generated terrain data"));
    }
    // A map that does not open is named in the log; the old terrain stays.
    io::CAttributes missing(nullptr);
    missing.addString("Heightmap", scratch.file("missing.png").c_str());
    missing.addVector3d("Scale", vector3df(1, 1, 1));
    test::LogCapture log;
    terrain->deserializeAttributes(&missing);
    EXPECT_TRUE(logged(log, "could not open heightmap: " + scratch.file("missing.png")));
    // The name must still be that of the loaded map, or a later save would record a file whose
    // heights are not in the terrain.
    EXPECT_STREQ(terrain->getHeightMapFileName(), path.c_str());
    EXPECT_EQ(terrain->getTerrainData().Size, 9);
}

// Cloning builds a new terrain and loads the source's height map again, then takes over placement,
// texture scales and material. The later parts check who owns the clone with a given parent, with
// an implied one and with none.
TEST_F(TerrainSceneNodeTest, ClonesReloadTheMapAndShareTheMaterial)
{
    const std::string path = scratch.file("clone.png");
    test::writeBytes(
        path, test::writePng(greyPicture(65, 65, [](std::uint32_t x, std::uint32_t y) { return x ^ y; })));
    CTerrainSceneNode* terrain =
        addTerrain((1u << video::EVA_TEXCOORD0) | (1u << video::EVA_NORMAL), 17, ETPS_33, vector3df(1, 2, 3),
                   core::quaternion(), vector3df(2, 2, 2));
    // Passing false adopts the reference that createAndOpenFile returned instead of adding one, so
    // the file is released when the pointer goes out of scope.
    boost::intrusive_ptr<io::IReadFile> file(fileSystem->createAndOpenFile(path.c_str()), false);
    ASSERT_TRUE(terrain->loadHeightMap(file.get()));
    terrain->scaleTexture(3.0f, 4.0f);
    terrain->getMesh()->setMaterial(0, makeMaterial(), nullptr);
    terrain->setName("hills");

    ISceneNode* root = manager->getRootSceneNode();
    auto* copy = static_cast<CTerrainSceneNode*>(terrain->clone(root));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getParent(), root);
    // Just the parent holds the clone; the caller gets a plain pointer and must not drop it.
    EXPECT_EQ(copy->getReferenceCount(), 1);
    EXPECT_STREQ(copy->getName(), "hills");
    EXPECT_EQ(copy->getID(), terrain->getID());
    EXPECT_EQ(copy->getMaterial(0), terrain->getMaterial(0));
    EXPECT_EQ(copy->getPosition(), vector3df(1, 2, 3));
    // Its own patch size and level count: 17 and 4, not the source's.
    EXPECT_EQ(copy->getTerrainData().PatchSize, 17);
    EXPECT_EQ(copy->getTerrainData().MaxLOD, 4);
    EXPECT_EQ(copy->getTerrainData().PatchCount, 4);
    EXPECT_EQ(copy->getTextureScale1(), 3.0f);
    EXPECT_EQ(copy->getTextureScale2(), 4.0f);
    EXPECT_EQ(copy->getRenderBuffer()->getVertexStreams()->getAttributeMask(),
              terrain->getRenderBuffer()->getVertexStreams()->getAttributeMask());
    for (int i : {0, 17, 64})
        for (int j : {3, 40})
        {
            // Exact equality is expected, since both grids come from the same file and the same
            // placement.
            EXPECT_EQ(worldGrid(copy).position(i, j), worldGrid(terrain).position(i, j));
            EXPECT_EQ(worldGrid(copy).floats<2>(video::EVA_TEXCOORD0, i, j),
                      worldGrid(terrain).floats<2>(video::EVA_TEXCOORD0, i, j));
        }
    EXPECT_EQ(copy->getHeight(20.0f, 31.0f), terrain->getHeight(20.0f, 31.0f));

    // A null parent means this node's parent.
    const std::uint32_t children = root->getChildCount();
    ISceneNode* beside = terrain->clone(nullptr);
    EXPECT_EQ(beside->getParent(), root);
    EXPECT_EQ(root->getChildCount(), children + 1);
    EXPECT_EQ(beside->getReferenceCount(), 1);

    // Only with no parent at all does the caller hold the clone.
    terrain->grab();
    terrain->remove();
    ISceneNode* loose = terrain->clone(nullptr);
    EXPECT_EQ(loose->getParent(), nullptr);
    EXPECT_EQ(loose->getReferenceCount(), 1);
    EXPECT_EQ(static_cast<CTerrainSceneNode*>(loose)->getTerrainData().Size, 65);
    loose->drop();

    // The plain clone slot is the base's: a cloned parent leaves its terrain behind.
    EXPECT_EQ(static_cast<ISceneNode*>(terrain)->clone(), nullptr);
    auto* group = new CEmptySceneNode(4);
    root->addChild(group);
    // The root holds the group from here on, so the reference from new is given back.
    group->drop();
    group->addChild(terrain);
    // Gives back the reference from grab() above, now that the group holds the terrain.
    terrain->drop();
    ISceneNode* groupCopy = group->clone();
    // The group's own clone asks its children for copies. The terrain's answer is null, so the
    // copied group ends up without children and not with a null entry.
    EXPECT_EQ(groupCopy->getChildCount(), 0u);
    groupCopy->drop();
}

// Follows the way a scene is restored: the factory first makes an empty terrain from its type
// name, then the attributes name the map that fills it.
TEST_F(TerrainSceneNodeTest, TheDefaultFactoryMakesTerrainsThatScenesRestoreByTheirMap)
{
    const std::string path = scratch.file("factory.png");
    test::writeBytes(
        path, test::writePng(greyPicture(257, 257, [](std::uint32_t x, std::uint32_t y) { return x + y; })));
    ISceneNode* node = manager->addSceneNode("terrain");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getType(), ESNT_TERRAIN);
    EXPECT_EQ(node->getID(), -1);
    EXPECT_EQ(node->getParent(), manager->getRootSceneNode());
    auto* terrain = static_cast<CTerrainSceneNode*>(node);
    // Position and texture coordinate set 1 only.
    EXPECT_EQ(terrain->getRenderBuffer()->getVertexStreams()->getAttributeMask(), 0x5u);
    EXPECT_EQ(terrain->getTerrainData().PatchSize, 17);
    // Before a map is loaded this is still the requested limit. Loading reduces it to 4, the count
    // for patches of 16 cells, as checked further down.
    EXPECT_EQ(terrain->getTerrainData().MaxLOD, 17);
    EXPECT_EQ(terrain->getPosition(), vector3df(0, 0, 0));
    EXPECT_EQ(terrain->getScale(), vector3df(1, 1, 1));
    EXPECT_EQ(terrain->getAutomaticCulling(), EAC_OFF);

    io::CAttributes attributes(nullptr);
    attributes.addString("Heightmap", path.c_str());
    attributes.addFloat("TextureScale1", 1.0f);
    attributes.addFloat("TextureScale2", 1.0f);
    attributes.addVector3d("Scale", vector3df(1, 1, 1));
    attributes.addBool("Visible", true);
    // Reading the attributes is enough to load the map; the test never calls loadHeightMap itself.
    terrain->deserializeAttributes(&attributes);
    EXPECT_EQ(terrain->getTerrainData().Size, 257);
    EXPECT_EQ(terrain->getTerrainData().PatchCount, 16);
    EXPECT_EQ(terrain->getTerrainData().MaxLOD, 4);
    // Loading must keep the factory's choice of streams and not add the first coordinate set.
    EXPECT_FALSE(localGrid(terrain).has(video::EVA_TEXCOORD0));
    EXPECT_TRUE(localGrid(terrain).has(video::EVA_TEXCOORD1));
}

} // namespace

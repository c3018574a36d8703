/*
 * Builds cube, sphere, cylinder, arrow and hill plane meshes and compares their vertices and
 * indices with numbers worked out by hand. The meshes live in buffers made by a null driver
 * without a device, so their contents can be read straight from memory. The fixture's helpers turn
 * raw streams into float lists, points and index lists, and the tests check counts, chosen corners
 * and the limits that 16-bit indices put on tessellation. The last test feeds in sizes that must
 * be refused and counts the log lines they leave.
 */
#include "engine/scene/CMesh.h"
#include "engine/scene/GeometryCreator.h"
#include "engine/video/CMeshBuffer.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialVertexAttributeMap.h"
#include "engine/video/CNullDriver.h"
#include "engine/video/CImage.h"
#include "tests/engine/video/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

using namespace vitrel;
using namespace vitrel::scene;
using boost::intrusive_ptr;
using vector3df = core::vector3d<float>;

// A mask has one bit per vertex attribute, bit n standing for attribute number n, as `1u <<
// video::EVA_TANGENT0` shows further down.
constexpr std::uint32_t PositionOnly = 0x1;
// Sets bits 0, 1, 17 and 18. The tests read positions, normals and the first texture coordinates
// from meshes built with it.
constexpr std::uint32_t AllWritten = 0x60003;

class GeometryCreatorTest : public ::testing::Test
{
protected:
    GeometryCreatorTest() : driver(new video::CNullDriver(static_cast<IDevice*>(nullptr))) {}

    /// Values of `attribute` (as floats, `n` components) of every vertex of buffer `b`.
    static std::vector<std::vector<float>> values(const CMesh& mesh, std::uint32_t b,
                                                  video::E_VERTEX_ATTRIBUTE attribute, int n)
    {
        // The local pointer keeps the buffer alive while `streams`, a reference into it, is in
        // use.
        const intrusive_ptr<CMeshBuffer> buffer = mesh.getMeshBuffer(b);
        const video::CVertexStreams& streams = *buffer->getVertexStreams();
        const video::SVertexStream* stream = streams.getStream(attribute);
        std::vector<std::vector<float>> out;
        // An attribute missing from the mesh gives an empty list, so a test that indexes the
        // result must have asked for the attribute in its mask.
        if (!stream)
            return out;
        // Vertex i of the attribute starts at Offset + i · Stride. Going through both keeps the
        // helper right whether the attributes are interleaved or packed apart.
        const auto* data = static_cast<const std::uint8_t*>(stream->Buffer->getData()) + stream->Offset;
        for (std::uint32_t i = 0; i < streams.getVertexCount(); ++i)
        {
            std::vector<float> v(static_cast<std::size_t>(n));
            // Copies n · 4 bytes without looking at the stored type, so it suits only float
            // attributes with at least n components.
            std::memcpy(v.data(), data + i * stream->Stride, static_cast<std::size_t>(n) * 4u);
            out.push_back(v);
        }
        return out;
    }
    static std::vector<vector3df> positions(const CMesh& mesh, std::uint32_t b = 0)
    {
        std::vector<vector3df> out;
        for (const auto& v : values(mesh, b, video::EVA_POSITION, 3))
            out.emplace_back(v[0], v[1], v[2]);
        return out;
    }
    // Reads 16-bit values from the very start of the index buffer, so it fits only streams of type
    // EIT_16BIT whose indices begin at offset 0.
    static std::vector<std::uint16_t> indices(const CMesh& mesh, std::uint32_t b = 0)
    {
        const intrusive_ptr<CMeshBuffer> buffer = mesh.getMeshBuffer(b);
        const video::CPrimitiveStream& p = buffer->getPrimitiveStream();
        const auto* data = static_cast<const std::uint16_t*>(p.IndexBuffer->getData());
        return std::vector<std::uint16_t>(data, data + p.IndexCount);
    }
    static std::uint32_t vertexCount(const CMesh& mesh, std::uint32_t b = 0)
    {
        return mesh.getMeshBuffer(b)->getVertexStreams()->getVertexCount();
    }

    intrusive_ptr<video::IVideoDriver> driver;
};

// Each face owns four vertices, so 6 · 4 = 24 vertices and 6 · 2 · 3 = 36 indices. Corners are not
// shared between faces because each face needs its own normal.
TEST_F(GeometryCreatorTest, CubeHasSixFacesOfTwoTriangles)
{
    const intrusive_ptr<CMesh> cube = createCubeMesh(AllWritten, driver.get(), 2.0f);
    ASSERT_TRUE(cube);
    ASSERT_EQ(cube->getMeshBufferCount(), 1u);
    EXPECT_EQ(cube->getMaterial(0), nullptr) << "buffers come without material";
    // An edge length of 2 centred on the origin reaches from −1 to 1.
    EXPECT_EQ(cube->getBoundingBox().MinEdge, vector3df(-1, -1, -1));
    EXPECT_EQ(cube->getBoundingBox().MaxEdge, vector3df(1, 1, 1));
    EXPECT_EQ(vertexCount(*cube), 24u);
    const std::vector<std::uint16_t> list = indices(*cube);
    ASSERT_EQ(list.size(), 36u);
    // Index 3 opens the second triangle of face 0, which starts from the face's first corner
    // again; index 6 opens face 1, whose vertices begin at 4.
    EXPECT_EQ(list[3], 0);
    EXPECT_EQ(list[6], 4);
    const video::CPrimitiveStream& p = cube->getMeshBuffer(0)->getPrimitiveStream();
    EXPECT_EQ(p.IndexType, video::EIT_16BIT);
    EXPECT_EQ(p.PrimitiveType, video::EPT_TRIANGLES);
    EXPECT_EQ(p.VertexEnd, 24u);
    // Face 1 (+X): its normal, the second corner and its texture coordinates.
    EXPECT_EQ(values(*cube, 0, video::EVA_NORMAL, 3)[5], (std::vector<float>{1, 0, 0}));
    // Vertex 5 is 4 · 1 + 1, the corner after the first one of face 1.
    EXPECT_EQ(positions(*cube)[5], vector3df(1, 1, -1));
    EXPECT_EQ(values(*cube, 0, video::EVA_TEXCOORD0, 2)[6], (std::vector<float>{0, 0}));
}

// A sphere of X by Y has Y rows of X + 1 vertices, the extra column closing the seam, plus two
// poles, and 6 · X · Y indices. The cases check this after the requested sizes have been raised or
// cut: for 300 x 200, 32767 / 200 = 163 is the pitch, which leaves X = 162 and 32602 vertices.
TEST_F(GeometryCreatorTest, SphereCountsFollowTheSixteenBitRule)
{
    // Requested segments and the counts expected once the creator has adjusted them.
    struct SCase
    {
        std::uint32_t X, Y;
        std::uint32_t Vertices, Indices;
    };
    // 1 x 0 becomes 2 x 2; 300 x 200 is cut to X = 162 with a pitch of 163; 2 x 20000 keeps X and
    // cuts Y to 32767 / 3.
    const SCase cases[] = {{1, 0, 2 * 3 + 2, 24},
                           {16, 16, 16 * 17 + 2, 6 * 16 * 16},
                           {300, 200, 200 * 163 + 2, 6 * 162 * 200},
                           {2, 20000, 10922 * 3 + 2, 6 * 2 * 10922}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.X) + " x " + std::to_string(c.Y));
        const intrusive_ptr<CMesh> sphere = createSphereMesh(AllWritten, driver.get(), 5.0f, c.X, c.Y);
        ASSERT_TRUE(sphere);
        EXPECT_EQ(vertexCount(*sphere), c.Vertices);
        const std::vector<std::uint16_t> list = indices(*sphere);
        ASSERT_EQ(list.size(), c.Indices);
        // An index that had wrapped in 16 bits could still be in range, so this check works
        // together with the exact counts above. The assertion stops at the first bad index instead
        // of reporting thousands.
        for (std::uint16_t index : list)
            ASSERT_LT(index, c.Vertices);
    }
    // The 2 x 2 sphere: its second row lies at angle pi, on the bottom pole; the poles come last.
    const intrusive_ptr<CMesh> small = createSphereMesh(AllWritten, driver.get(), 1.0f, 1, 0);
    // With three vertices a row, 0 to 2 form the row at angle pi / 2, the equator, 3 to 5 the row
    // at pi, and 6 and 7 are the poles.
    const std::vector<vector3df> p = positions(*small);
    EXPECT_NEAR(p[3].Y, -1.0f, 1e-6f);
    EXPECT_NEAR(p[0].Y, 0.0f, 1e-6f);
    EXPECT_EQ(p[6], vector3df(0, 1, 0));
    EXPECT_EQ(p[7], vector3df(0, -1, 0));
    EXPECT_EQ(values(*small, 0, video::EVA_TEXCOORD0, 2)[2], (std::vector<float>{1.0f, 0.5f})) << "the seam";
}

TEST_F(GeometryCreatorTest, SphereFirstRowTakesUInDoublePrecisionFlippedBeforeItIsStored)
{
    // u = acos(clamp(normal.x / sin a)) / 2π, replaced by 1 − u when normal.z < 0, all in double and
    // only then stored: a float stored first and flipped after differs in the last place for some
    // columns, and every later row copies the column's u.
    const double pi = 3.14159265358979323846;
    // Counts the columns that take the 1 − u branch, so that the test can prove at its end that
    // the branch was reached.
    int flipped = 0;
    for (std::uint32_t X = 3; X <= 40; ++X)
    {
        const std::uint32_t Y = 5;
        const intrusive_ptr<CMesh> sphere = createSphereMesh(AllWritten, driver.get(), 3.0f, X, Y);
        ASSERT_TRUE(sphere);
        const auto normals = values(*sphere, 0, video::EVA_NORMAL, 3);
        const auto uv = values(*sphere, 0, video::EVA_TEXCOORD0, 2);
        // The angle of the first row is a float quotient, widened to double only for the sine.
        // Dividing in double could change the last digits and upset the exact comparison below.
        const double sinA = std::sin(static_cast<double>(static_cast<float>(pi) / static_cast<float>(Y)));
        // Stops before column X, the seam, whose u is set to 1 and does not follow the formula.
        for (std::uint32_t q = 0; q < X; ++q)
        {
            double c = normals[q][0] / sinA;
            // Rounding can push the quotient just past ±1, where acos would return NaN.
            c = c < -1.0 ? -1.0 : (c > 1.0 ? 1.0 : c);
            double u = std::acos(c) / (2.0 * pi);
            if (normals[q][2] < 0.0f)
            {
                u = 1.0 - u;
                ++flipped;
            }
            EXPECT_EQ(uv[q][0], static_cast<float>(u)) << X << " segments, column " << q;
            // Y = 5 gives rows 0 to 4 with a pitch of X + 1, so the last row's column q is vertex
            // q + 4 · (X + 1).
            EXPECT_EQ(uv[q + 4 * (X + 1)][0], uv[q][0]) << "copied down to the last row";
        }
    }
    EXPECT_GT(flipped, 0);
}

TEST_F(GeometryCreatorTest, CylinderHullAndCaps)
{
    const intrusive_ptr<CMesh> open =
        createCylinderMesh(AllWritten, driver.get(), 1.0f, 3.0f, 1, video::SColor(0xFF0000FFu), false, 0.0f);
    ASSERT_TRUE(open);
    // One tessellation step gives 4 · 1 hull vertices and one bottom centre. The indices split the
    // same way: 12 for the hull and 6 for the bottom cap.
    EXPECT_EQ(vertexCount(*open), 5u);
    const std::vector<std::uint16_t> list = indices(*open);
    ASSERT_EQ(list.size(), 18u);
    // The second hull quad closes the ring: it joins vertices 2 and 3 back to 0 and 1.
    EXPECT_EQ(std::vector<std::uint16_t>(list.begin() + 6, list.begin() + 12),
              (std::vector<std::uint16_t>{0, 2, 3, 0, 3, 1}));
    EXPECT_EQ(positions(*open)[1], vector3df(1, 3, 0));

    const std::uint32_t t = 3;
    const intrusive_ptr<CMesh> closed =
        createCylinderMesh(AllWritten, driver.get(), 1.0f, 3.0f, t, video::SColor(0xFF0000FFu), true, 0.5f);
    ASSERT_TRUE(closed);
    EXPECT_EQ(vertexCount(*closed), 4 * t + 2);
    const std::vector<std::uint16_t> all = indices(*closed);
    // For t = 3 the 72 indices are 36 for the hull, then 18 for the bottom cap and 18 for the top
    // cap, in that order.
    ASSERT_EQ(all.size(), 24u * t);
    // Bottom cap triangles start with vertex 4t, top cap triangles have 4t + 1 in the middle.
    for (std::uint32_t i = 12 * t; i < 18 * t; i += 3)
        EXPECT_EQ(all[i], 4 * t);
    for (std::uint32_t i = 18 * t; i < 24 * t; i += 3)
        EXPECT_EQ(all[i + 1], 4 * t + 1);
    // The oblique value 0.5 moves the top centre along x while its height stays at the length, 3.
    EXPECT_EQ(positions(*closed)[4 * t + 1], vector3df(0.5f, 3, 0));
}

TEST_F(GeometryCreatorTest, ArrowHeadEndsAtTheHeight)
{
    const intrusive_ptr<CMesh> arrow =
        createArrowMesh(AllWritten, driver.get(), 4, 8, 5.0f, 3.0f, 0.2f, 0.5f, video::SColor(0xFFFFFFFFu),
                        video::SColor(0xFF00FF00u));
    ASSERT_TRUE(arrow);
    ASSERT_EQ(arrow->getMeshBufferCount(), 2u);
    // A head of m segments has 2m rim vertices, then the tip at 2m and the base centre at 2m + 1,
    // here 16 and 17.
    EXPECT_EQ(vertexCount(*arrow, 1), 2u * 8 + 2);
    EXPECT_EQ(indices(*arrow, 1).size(), 12u * 8);
    EXPECT_EQ(positions(*arrow, 1)[16], vector3df(0, 5, 0)) << "the tip, shifted by the shaft";
    EXPECT_EQ(positions(*arrow, 1)[17], vector3df(0, 3, 0)) << "the base centre";
    EXPECT_EQ(arrow->getBoundingBox().MaxEdge.Y, 5.0f);
    EXPECT_EQ(arrow->getBoundingBox().MinEdge.Y, 0.0f);
    EXPECT_EQ(arrow->getMaterial(1), nullptr);

    // The widest head whose largest index, 2m + 1, fits 16 bits: m = 32767.
    const intrusive_ptr<CMesh> widest = createArrowMesh(PositionOnly, driver.get(), 4, 32767, 5.0f, 3.0f,
                                                        0.2f, 0.5f, video::SColor(0u), video::SColor(0u));
    ASSERT_TRUE(widest);
    EXPECT_EQ(vertexCount(*widest, 1), 65536u);
    const std::vector<std::uint16_t> head = indices(*widest, 1);
    ASSERT_EQ(head.size(), 12u * 32767);
    // 2 · 32767 + 1 = 65535 is the largest 16-bit value. One segment more would need index 65537,
    // which is why 32768 is refused in the last test.
    EXPECT_EQ(*std::max_element(head.begin(), head.end()), 65535);
}

TEST_F(GeometryCreatorTest, HillPlaneTilesAndTextureSteps)
{
    const intrusive_ptr<CMesh> plane =
        createHillPlaneMesh(AllWritten, driver.get(), {1, 1}, {2, 2}, nullptr, nullptr, 0.0f, {0, 0}, {3, 4});
    ASSERT_TRUE(plane);
    // Two tiles a side need three vertices a side, 3 · 3 = 9, and 2 · 2 tiles of 6 indices make
    // 24.
    EXPECT_EQ(vertexCount(*plane), 9u);
    EXPECT_EQ(indices(*plane).size(), 24u);
    const std::vector<vector3df> p = positions(*plane);
    for (const vector3df& v : p)
        EXPECT_EQ(v.Y, 0.0f);
    EXPECT_EQ(p.front(), vector3df(-1, 0, -1));
    EXPECT_EQ(p.back(), vector3df(1, 0, 1));
    const auto uv = values(*plane, 0, video::EVA_TEXCOORD0, 2);
    // The texture repeat {3, 4} runs u from 0 up to 3 and v from 1 down to 1 − 4 = −3 across the
    // plane.
    EXPECT_EQ(uv.front(), (std::vector<float>{0, 1}));
    EXPECT_EQ(uv.back(), (std::vector<float>{3, 1 - 4.0f}));
    EXPECT_EQ(values(*plane, 0, video::EVA_NORMAL, 3)[4], (std::vector<float>{0, -1, 0}));

    // Four tiles a side give five vertices per x column with y running fastest, so vertex (x 1, y
    // 2) has index 1 · 5 + 2 = 7.
    const intrusive_ptr<CMesh> hills = createHillPlaneMesh(PositionOnly, driver.get(), {1, 1}, {4, 4},
                                                           nullptr, nullptr, 2.0f, {1, 1}, {1, 1});
    ASSERT_TRUE(hills);
    // Vertex (x 1, y 2): sin(pi (1 - 2) / 2) · 2 · cos(0) = −2.
    EXPECT_NEAR(positions(*hills)[1 * 5 + 2].Y, -2.0f, 1e-5f);
}

TEST_F(GeometryCreatorTest, PositionOnlyMaskStillGivesPositionsAndIndices)
{
    const intrusive_ptr<CMesh> cube = createCubeMesh(PositionOnly, driver.get(), 1.0f);
    ASSERT_TRUE(cube);
    EXPECT_EQ(cube->getMeshBuffer(0)->getVertexStreams()->getStreamCount(), 1u);
    EXPECT_EQ(positions(*cube)[2], vector3df(0.5f, 0.5f, -0.5f));
    // The last index names the last corner of face 5: 4 · 5 + 3 = 23.
    EXPECT_EQ(indices(*cube)[35], 23);
    // An attribute the creator does not write gets a stream all the same, left zero.
    const intrusive_ptr<CMesh> tangents =
        createCubeMesh(PositionOnly | (1u << video::EVA_TANGENT0), driver.get(), 1.0f);
    EXPECT_EQ(values(*tangents, 0, video::EVA_TANGENT0, 3)[7], (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(positions(*tangents)[2], vector3df(0.5f, 0.5f, -0.5f));
}

TEST_F(GeometryCreatorTest, InputsWhoseLoopsWouldNotFitGiveNoMeshAndALogLine)
{
    // Must exist before the first call, since the final check counts the lines captured from here
    // on.
    test::LogCapture log;
    EXPECT_FALSE(createCylinderMesh(AllWritten, driver.get(), 1, 1, 0, video::SColor(0u), false, 0));
    EXPECT_FALSE(createArrowMesh(AllWritten, driver.get(), 0, 4, 2, 1, 0.1f, 0.2f, video::SColor(0u),
                                 video::SColor(0u)));
    EXPECT_FALSE(createArrowMesh(AllWritten, driver.get(), 4, 0, 2, 1, 0.1f, 0.2f, video::SColor(0u),
                                 video::SColor(0u)));
    EXPECT_FALSE(createArrowMesh(AllWritten, driver.get(), 4, 32768, 2, 1, 0.1f, 0.2f, video::SColor(0u),
                                 video::SColor(0u)));
    // 40000 x 50000 leaves no row; 70000 x 2 gives 16383 segments around (16-bit rule), kept.
    EXPECT_FALSE(createSphereMesh(AllWritten, driver.get(), 1, 40000, 50000));
    // Sizes at the top of the 32-bit range: adding 1 to 0xFFFFFFFF wraps to 0, so the limit has to
    // hold without relying on such a sum.
    EXPECT_FALSE(createSphereMesh(AllWritten, driver.get(), 1, 0xFFFFFFFFu, 0xFFFFFFFEu));
    EXPECT_TRUE(createSphereMesh(PositionOnly, driver.get(), 1, 70000, 2));
    EXPECT_FALSE(
        createHillPlaneMesh(AllWritten, driver.get(), {1, 1}, {0, 3}, nullptr, nullptr, 1, {1, 1}, {1, 1}));
    EXPECT_FALSE(
        createHillPlaneMesh(AllWritten, driver.get(), {1, 1}, {3, 0}, nullptr, nullptr, 1, {1, 1}, {1, 1}));
    EXPECT_FALSE(createTerrainMesh(nullptr, nullptr, {1, 1}, 1, driver.get(), {1, 1}, false));
    // Nine calls above give no mesh but eight lines are expected, so not every refusal writes one.
    // A change to the log output of any creator called here shows up in this number.
    EXPECT_EQ(log.entries.size(), 8u);
}

} // namespace

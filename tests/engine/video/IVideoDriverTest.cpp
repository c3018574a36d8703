/*
 * Checks a driver's options, features, default light and its line, box and quad helpers without a
 * graphics device, through a null driver that records the draws reaching it and counts flushes.
 * The fixture makes a driver and its context-dependent data before a test and takes both down
 * afterwards. A drawing test calls a helper, then reads the captured vertex bytes, indices and
 * primitive fields back from `draws`. The expected bytes are packed by hand, so a change in vertex
 * layout shows up as a byte mismatch.
 */
#include "DriverTestUtil.h"
#include "LogCapture.h"

#include "engine/video/CLight.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>

namespace
{

using namespace vitrel;
using namespace vitrel::video;
using test::CRecordingNullDriver;

/// A recording null driver with its context-dependent data made.
class DriverFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fixture takes its own reference with `grab`, which the `drop` in `TearDown` gives
        // back.
        driver = new CRecordingNullDriver();
        driver->grab();
        driver->initImplementationDependentData();
    }
    void TearDown() override
    {
        // The data has to go while the reference still holds the driver; after `drop` the pointer
        // may dangle.
        driver->clearImplementationDependentData();
        driver->drop();
    }

    CRecordingNullDriver* driver = nullptr;
};

/// Bytes of one 16-byte coloured vertex: colour, then x, y, z.
std::vector<std::uint8_t> colouredVertex(std::uint32_t colour, float x, float y, float z)
{
    std::vector<std::uint8_t> bytes(16);
    // Offsets 0, 4, 8 and 12 mirror the stream layout checked in the line test: colour at 0,
    // position at 4, stride 16. The values are copied in host byte order.
    std::memcpy(&bytes[0], &colour, 4);
    std::memcpy(&bytes[4], &x, 4);
    std::memcpy(&bytes[8], &y, 4);
    std::memcpy(&bytes[12], &z, 4);
    return bytes;
}

std::vector<std::uint8_t> join(std::initializer_list<std::vector<std::uint8_t>> parts)
{
    std::vector<std::uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST_F(DriverFixture, OptionsAndTheScopedOption)
{
    EXPECT_EQ(driver->getOptions(), static_cast<std::uint32_t>(EVDO_MIPMAPS));
    driver->setOption(EVDO_BATCHING, true);
    EXPECT_EQ(driver->flushes, 0);
    EXPECT_TRUE(driver->getOption(EVDO_BATCHING));
    // Clearing batching draws what is pending; clearing another option does not.
    driver->setOption(EVDO_MIPMAPS, false);
    EXPECT_EQ(driver->flushes, 0);
    // The mask names two options and includes the batching bit, so one call gives one flush, not
    // two.
    driver->setOption(EVDO_BATCHING | EVDO_DIRECT_DRAW_BESIDE_BATCH, false);
    EXPECT_EQ(driver->flushes, 1);
    EXPECT_FALSE(driver->getOption(EVDO_BATCHING));

    driver->setOption(EVDO_BATCHING, true);
    {
        // Switching batching off on entry flushes, taking the count from 1 to 2. Leaving the scope
        // switches it on again without a flush, which is why the count is still 2 at the end of
        // the test.
        SScopedDriverOption off(driver, EVDO_BATCHING, false);
        EXPECT_FALSE(driver->getOption(EVDO_BATCHING));
        EXPECT_EQ(driver->flushes, 2);
    }
    EXPECT_TRUE(driver->getOption(EVDO_BATCHING));
    {
        // Nothing to put back when the scope left the option as it found it.
        SScopedDriverOption same(driver, EVDO_BATCHING, true);
    }
    EXPECT_EQ(driver->flushes, 2);
}

TEST_F(DriverFixture, FeaturesAndPrimitiveCount)
{
    EXPECT_TRUE(driver->queryFeature(EVDF_TEXTURE_2D));
    EXPECT_FALSE(driver->queryFeature(EVDF_TEXTURE_NPOT));
    driver->setFeature(EVDF_TEXTURE_NPOT, true);
    EXPECT_TRUE(driver->queryFeature(EVDF_TEXTURE_NPOT));
    EXPECT_TRUE(driver->queryFeature(static_cast<E_VIDEO_DRIVER_FEATURE>(24)) == false);
    {
        // The capture lives only in this block, so the single entry expected comes from the query
        // for feature 25, which is refused as out of range. Feature 24 above is merely not
        // supported.
        test::LogCapture log;
        EXPECT_FALSE(driver->queryFeature(static_cast<E_VIDEO_DRIVER_FEATURE>(25)));
        ASSERT_EQ(log.entries.size(), 1u);
        EXPECT_EQ(log.entries[0].level, ELL_ERROR);
    }
    EXPECT_TRUE(driver->checkPrimitiveCount(0xFFFFFFFFu));
    // The utility geometry made no force-commit data without feature 24.
    EXPECT_FALSE(driver->getOption(EVDO_FORCE_COMMIT_TEXTURE));
    EXPECT_EQ(driver->getProcessBufferPoolSize(), 1u);
}

TEST(IVideoDriver, DefaultLightIsResetOrShared)
{
    // `initImplementationDependentData` is not called here: the default light is there from
    // construction.
    boost::intrusive_ptr<CRecordingNullDriver> first(new CRecordingNullDriver());
    const CLight& light = *first->getDefaultDynamicLight();
    EXPECT_EQ(light.Type, ELT_AMBIENT);
    EXPECT_EQ(light.DiffuseColor.a, 0.0f);
    EXPECT_EQ(light.AmbientColor.a, 0.0f);
    EXPECT_EQ(light.Attenuation, (core::vector3d<float>(1.0f, 0.0f, 0.0f)));
    EXPECT_EQ(light.Radius, 0.0f);
    EXPECT_EQ(light.OuterConeAngle, 0.0f);
    EXPECT_FALSE(light.CastShadows);

    // A driver built from another one hands out the very same light object, so the pointers are
    // compared and not the light's values. The name is not taken over and stays empty.
    boost::intrusive_ptr<CNullDriver> sharing(new CNullDriver(static_cast<IVideoDriver*>(first.get())));
    EXPECT_EQ(sharing->getDefaultDynamicLight(), first->getDefaultDynamicLight());
    EXPECT_TRUE(sharing->getName().empty());
    EXPECT_EQ(first->getName(), "NullDriver");
    EXPECT_EQ(first->getVendorName(), "Not available on this driver.");
}

TEST_F(DriverFixture, EmptyDrawReachesNothing)
{
    boost::intrusive_ptr<CVertexStreams> streams = CVertexStreams::allocate(0u);
    driver->draw(streams, CPrimitiveStream(nullptr, 0, 0, 0, 0, EIT_NONE, EPT_TRIANGLES));
    EXPECT_TRUE(driver->draws.empty());
    // This call differs from the first only in its two 3s, so it is the zero counts that stop the
    // first draw, not the empty streams or the null index buffer.
    driver->draw(streams, CPrimitiveStream(nullptr, 0, 3, 0, 3, EIT_NONE, EPT_TRIANGLES));
    EXPECT_EQ(driver->draws.size(), 1u);
}

TEST_F(DriverFixture, LinesAndQuadGoOutAsInterleavedColouredVertices)
{
    const SColor red(255, 0, 0, 255);
    driver->draw3DLine({1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}, red);
    // The null driver's own 2D line draws nothing; the interface's goes through `draw`.
    driver->draw2DLine({7, 8}, {-9, 10}, red);
    EXPECT_EQ(driver->draws.size(), 1u);
    // The qualified name bypasses virtual dispatch and runs the interface's version on the same
    // driver.
    driver->IVideoDriver::draw2DLine({7, 8}, {-9, 10}, red);
    const SColor corners[4] = {SColor(0x11111111u), SColor(0x22222222u), SColor(0x33333333u),
                               SColor(0x44444444u)};
    // A world matrix other than identity is set first; otherwise the checks below could not tell
    // whether the quad replaces the transforms and then restores them.
    core::CMatrix4<float> world;
    world.setTranslation({5.0f, 0.0f, 0.0f});
    driver->setTransform(ETS_WORLD, world);
    driver->drawFullScreenQuad(corners);
    ASSERT_EQ(driver->draws.size(), 3u);

    const auto& line = driver->draws[0];
    EXPECT_EQ(line.Vertices, join({colouredVertex(red.color, 1, 2, 3), colouredVertex(red.color, 4, 5, 6)}));
    EXPECT_EQ(line.VertexCount, 2u);
    // The line is drawn without indices: the buffer is null, the index type is none, and the index
    // count gives the number of vertices, 2.
    EXPECT_EQ(line.Primitives.IndexBuffer, nullptr);
    EXPECT_EQ(line.Primitives.IndexCount, 2u);
    EXPECT_EQ(line.Primitives.VertexEnd, 2u);
    EXPECT_EQ(line.Primitives.IndexType, EIT_NONE);
    EXPECT_EQ(line.Primitives.PrimitiveType, EPT_LINES);
    // Colour and position share one 16-byte vertex: four colour bytes at offset 0, then three
    // floats from offset 4, and 4 + 12 = 16.
    const SVertexStream* colour = line.Streams->getStream(EVA_COLOR0);
    const SVertexStream* position = line.Streams->getStream(EVA_POSITION);
    EXPECT_EQ(colour->Offset, 0u);
    EXPECT_EQ(position->Offset, 4u);
    EXPECT_EQ(colour->Stride, 16);
    EXPECT_EQ(position->ValueType, EVAVT_FLOAT);
    EXPECT_EQ(colour->ValueType, EVAVT_UBYTE);

    // Integer 2D points arrive as floats with z = 0, so (-9, 10) becomes (-9, 10, 0).
    EXPECT_EQ(driver->draws[1].Vertices,
              join({colouredVertex(red.color, 7, 8, 0), colouredVertex(red.color, -9, 10, 0)}));

    const auto& quad = driver->draws[2];
    // With identity transforms the corners span -1 to 1 in x and y. In strip order, vertices 0, 1,
    // 2 make the first triangle and 1, 2, 3 the second, sharing the diagonal between 1 and 2.
    EXPECT_EQ(quad.Vertices,
              join({colouredVertex(0x11111111u, -1, -1, 0), colouredVertex(0x22222222u, -1, 1, 0),
                    colouredVertex(0x33333333u, 1, -1, 0), colouredVertex(0x44444444u, 1, 1, 0)}));
    EXPECT_EQ(quad.Primitives.IndexCount, 4u);
    EXPECT_EQ(quad.Primitives.PrimitiveType, EPT_TRIANGLE_STRIP);
    EXPECT_TRUE(quad.World.isIdentity());
    EXPECT_TRUE(quad.View.isIdentity());
    EXPECT_TRUE(quad.Projection.isIdentity());
    // The transforms are back afterwards.
    EXPECT_EQ(driver->getTransform(ETS_WORLD).getTranslation(), (core::vector3d<float>(5.0f, 0.0f, 0.0f)));
}

std::vector<std::uint8_t> positions(std::initializer_list<core::vector3d<float>> points)
{
    std::vector<std::uint8_t> bytes;
    for (const auto& p : points)
    {
        // Copying through a plain array gives 12 packed bytes per point, whatever the layout of
        // the vector type.
        const float xyz[3] = {p.X, p.Y, p.Z};
        const std::uint8_t* raw = reinterpret_cast<const std::uint8_t*>(xyz);
        bytes.insert(bytes.end(), raw, raw + 12);
    }
    return bytes;
}

TEST_F(DriverFixture, TriangleAndBoxGoOutAsIndexedLines)
{
    const SColor green(0, 255, 0, 255);
    driver->draw3DTriangle(core::triangle3d<float>({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), green);
    ASSERT_EQ(driver->draws.size(), 1u);
    const auto& triangle = driver->draws[0];
    EXPECT_EQ(triangle.Vertices, positions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    EXPECT_EQ(triangle.Colours,
              join({std::vector<std::uint8_t>{0, 255, 0, 255}, {0, 255, 0, 255}, {0, 255, 0, 255}}));
    // Each pair of indices is one edge: 0-1, 1-2 and 2-0 close the triangle with three shared
    // vertices. Positions and colours are separate streams here, with strides 12 and 4.
    EXPECT_EQ(triangle.Indices, (std::vector<std::uint16_t>{0, 1, 1, 2, 2, 0}));
    EXPECT_EQ(triangle.Primitives.IndexCount, 6u);
    EXPECT_EQ(triangle.Primitives.IndexType, EIT_16BIT);
    EXPECT_EQ(triangle.Primitives.VertexEnd, 3u);
    EXPECT_EQ(triangle.Primitives.PrimitiveType, EPT_LINES);
    EXPECT_EQ(triangle.Streams->getStream(EVA_POSITION)->Stride, 12);
    EXPECT_EQ(triangle.Streams->getStream(EVA_COLOR0)->Stride, 4);

    const core::aabbox3d<float> box({-1, -2, -3}, {1, 2, 3});
    driver->draw3DBox(box, green);
    ASSERT_EQ(driver->draws.size(), 2u);
    const auto& drawn = driver->draws[1];
    // These asserts must stop the test on a wrong size, since the copy of 96 bytes and the loop
    // over 24 indices below rely on them.
    ASSERT_EQ(drawn.Vertices.size(), 8u * 12u);
    ASSERT_EQ(drawn.Indices.size(), 24u);
    EXPECT_EQ(drawn.Primitives.IndexCount, 24u);
    // Eight distinct corners of the box; twelve distinct edges, each along one axis.
    std::vector<core::vector3d<float>> corners(8);
    std::memcpy(corners.data(), drawn.Vertices.data(), 96);
    std::set<std::pair<float, std::pair<float, float>>> distinct;
    for (const auto& c : corners)
    {
        // Exact float comparison is fine here, as small whole numbers are represented exactly.
        EXPECT_TRUE((c.X == -1 || c.X == 1) && (c.Y == -2 || c.Y == 2) && (c.Z == -3 || c.Z == 3));
        distinct.insert({c.X, {c.Y, c.Z}});
    }
    EXPECT_EQ(distinct.size(), 8u);
    std::set<std::pair<int, int>> edges;
    for (std::size_t i = 0; i < 24; i += 2)
    {
        const auto& a = corners[drawn.Indices[i]];
        const auto& b = corners[drawn.Indices[i + 1]];
        // Each comparison adds 0 or 1, so the sum counts the axes on which the ends differ. An
        // edge of the box gives 1, a face diagonal would give 2 and a repeated corner 0.
        EXPECT_EQ((a.X != b.X) + (a.Y != b.Y) + (a.Z != b.Z), 1);
        // Ordering the ends makes 0-1 and 1-0 the same edge, so a repeated edge would leave fewer
        // than 12 entries. `minmax` returns references to temporaries; the set copies them within
        // this statement, while they are still alive.
        edges.insert(std::minmax<int>(drawn.Indices[i], drawn.Indices[i + 1]));
    }
    EXPECT_EQ(edges.size(), 12u);
}

TEST_F(DriverFixture, TwoDimensionalLinesAreConvertedToFloats)
{
    const core::position2d<int> points[2] = {{3, 4}, {-5, 6}};
    const std::uint16_t indices[2] = {0, 1};
    const SColor colours[2] = {SColor(1u), SColor(2u)};
    // Two points and one line are passed, and one line gives the two indices expected below.
    driver->draw2DLines(points, indices, colours, 2, 1);
    ASSERT_EQ(driver->draws.size(), 1u);
    EXPECT_EQ(driver->draws[0].Vertices, positions({{3, 4, 0}, {-5, 6, 0}}));
    EXPECT_EQ(driver->draws[0].Primitives.IndexCount, 2u);
}

} // namespace

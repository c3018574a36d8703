#pragma once

// Height maps written as PNG files by libpng, a null driver that records the terrain's draws, and
// readers of the terrain's two vertex buffers, for the terrain tests.

#include "engine/core/vector2d.h"
#include "engine/io/CMemoryReadFile.h"
#include "engine/io/IFileSystem.h"
#include "engine/scene/CMesh.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/CTerrainSceneNode.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CMaterialVertexAttributeMap.h"
#include "engine/video/CMeshBuffer.h"
#include "engine/video/CNullDriver.h"
#include "engine/video/CNullShaderManager.h"
#include "tests/engine/video/ImageFileUtil.h"
#include "tests/support/video/PngWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace terraintest
{

using namespace vitrel;
using namespace vitrel::scene;
using vector3df = core::vector3d<float>;

/// One draw the driver was asked for.
struct SDraw
{
    std::uint32_t IndexCount;
    std::uint16_t IndexType;
    std::uint32_t VertexCount;
    bool WorldIsIdentity;
};

/// A null driver that records draws and whether the world transform was the identity then.
class DrawRecordingDriver : public video::CNullDriver
{
public:
    DrawRecordingDriver() : CNullDriver(static_cast<IDevice*>(nullptr)) {}
    bool drawImpl(const boost::intrusive_ptr<const video::CVertexStreams>& streams,
                  const video::CPrimitiveStream& primitives, video::CDriverBinding**) override
    {
        const core::CMatrix4<float>& world = getTransform(video::ETS_WORLD);
        draws.push_back({primitives.IndexCount, primitives.IndexType, streams->getVertexCount(),
                         world == core::IdentityMatrix});
        return true;
    }
    std::vector<SDraw> draws;
};

/// A picture whose grey value at (column x, row y) is `grey(x, y)`.
template <class Grey>
test::SPngPicture greyPicture(std::uint32_t width, std::uint32_t height, Grey&& grey)
{
    return test::rgbPicture(width, height,
                            [&](std::uint32_t x, std::uint32_t y)
                            {
                                const std::uint32_t g = static_cast<std::uint32_t>(grey(x, y)) & 0xFFu;
                                return (g << 16) | (g << 8) | g;
                            });
}

/// A scene manager on a recording null driver with a real file system, and a scratch folder.
class TerrainFixture
{
public:
    TerrainFixture()
        : driver(new DrawRecordingDriver()), fileSystem(io::createFileSystem()),
          manager(new CSceneManager(driver.get(), fileSystem, nullptr, nullptr, nullptr))
    {
        auto* shaders = static_cast<video::CNullShaderManager*>(driver->getShaderManager());
        shader = shaders->createShader("terrain");
    }
    ~TerrainFixture() { manager->drop(); }

    /// A terrain under the root (the root holds it).
    CTerrainSceneNode* addTerrain(unsigned int mask = 1u << video::EVA_TEXCOORD0, int maxLOD = 17,
                                  E_TERRAIN_PATCH_SIZE patchSize = ETPS_17,
                                  const vector3df& position = vector3df(0, 0, 0),
                                  const core::quaternion& rotation = core::quaternion(),
                                  const vector3df& scale = vector3df(1, 1, 1))
    {
        auto* terrain =
            new CTerrainSceneNode(fileSystem, 7, mask, maxLOD, patchSize, position, rotation, scale);
        manager->getRootSceneNode()->addChild(terrain);
        terrain->drop();
        return terrain;
    }

    /// Loads `bytes` (a file named `name`) into `terrain`.
    static bool load(CTerrainSceneNode* terrain, const std::vector<std::uint8_t>& bytes, int smooth = 0,
                     const char* name = "height.png",
                     video::SColor colour = video::SColor(255, 255, 255, 255))
    {
        boost::intrusive_ptr<io::IReadFile> file = test::memoryFile(bytes, name);
        return terrain->loadHeightMap(file.get(), colour, smooth);
    }
    static bool load(CTerrainSceneNode* terrain, const test::SPngPicture& picture, int smooth = 0)
    {
        return load(terrain, test::writePng(picture), smooth);
    }

    /// A material of a one-pass renderer (null shader) that does not blend.
    boost::intrusive_ptr<video::CMaterial> makeMaterial()
    {
        video::detail::renderpass::SRenderState state;
        auto renderer = video::CMaterialRenderer::allocate(driver.get(), 1, "terrain effect",
                                                           {{"main", {{state, shader}}}});
        return video::CMaterial::allocate(renderer, "terrain material", 0);
    }

    boost::intrusive_ptr<DrawRecordingDriver> driver;
    boost::intrusive_ptr<io::IFileSystem> fileSystem;
    CSceneManager* manager;
    boost::intrusive_ptr<video::IShader> shader;
    test::CScratchDir scratch;
};

/// Reads the values of one attribute of vertex (i, j) of a terrain buffer.
class GridReader
{
public:
    GridReader(const boost::intrusive_ptr<CMeshBuffer>& buffer, int size) : m_buffer(buffer), m_size(size) {}

    bool has(video::E_VERTEX_ATTRIBUTE attribute) const
    {
        const video::SVertexStream* stream = m_buffer->getVertexStreams()->getStream(attribute);
        return stream && stream->Buffer;
    }
    template <int N>
    std::vector<float> floats(video::E_VERTEX_ATTRIBUTE attribute, int i, int j) const
    {
        const video::SVertexStream* stream = m_buffer->getVertexStreams()->getStream(attribute);
        std::vector<float> out(N);
        std::memcpy(out.data(), at(*stream, i, j), N * sizeof(float));
        return out;
    }
    vector3df position(int i, int j) const
    {
        const std::vector<float> v = floats<3>(video::EVA_POSITION, i, j);
        return vector3df(v[0], v[1], v[2]);
    }
    float height(int i, int j) const { return position(i, j).Y; }
    std::uint32_t colour(int i, int j) const
    {
        std::uint32_t c;
        std::memcpy(&c, at(*m_buffer->getVertexStreams()->getStream(video::EVA_COLOR0), i, j), 4);
        return c;
    }

private:
    const std::uint8_t* at(const video::SVertexStream& stream, int i, int j) const
    {
        return static_cast<const std::uint8_t*>(stream.Buffer->getData()) + stream.Offset +
               (static_cast<std::size_t>(i) * m_size + j) * stream.Stride;
    }

    boost::intrusive_ptr<CMeshBuffer> m_buffer;
    int m_size;
};

inline GridReader localGrid(const CTerrainSceneNode* terrain)
{
    return GridReader(terrain->getMesh()->getMeshBuffer(0), terrain->getTerrainData().Size);
}
inline GridReader worldGrid(const CTerrainSceneNode* terrain)
{
    return GridReader(terrain->getRenderBuffer(), terrain->getTerrainData().Size);
}

} // namespace terraintest

/*
 * Turns a height-map image into a square grid of vertices and keeps that grid twice. Buffer 0 of
 * the mesh holds the grid in local units, x and z counting pixels and y holding the height. The
 * render buffer holds the same vertices scaled, moved and rotated into the world. Placement
 * setters store the new value and rebuild the world copy from the local one, then refresh the
 * bounding boxes of the square patches the grid is divided into. A map has to be loaded before
 * patches or heights exist, and the placement, sizes and pivot shared by these steps live in
 * m_terrainData.
 */
#include "engine/scene/CTerrainSceneNode.h"

#include "engine/io/IAttributes.h"
#include "engine/io/IFileSystem.h"
#include "engine/io/IReadFile.h"
#include "engine/os/Printer.h"
#include "engine/os/Timer.h"
#include "engine/scene/CMesh.h"
#include "engine/scene/CSceneManager.h"
#include "engine/video/CImage.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialVertexAttributeMap.h"
#include "engine/video/CMeshBuffer.h"
#include "engine/video/CTextureManager.h"
#include "engine/video/IVideoDriver.h"

#include <cmath>
#include <cstring>

namespace vitrel
{
namespace scene
{

namespace
{

using Vec3 = core::vector3d<float>;

/// The streams whose values the terrain writes, and where a vertex's values start.
struct SVertexLayout
{
    explicit SVertexLayout(const video::CVertexStreams& streams)
    {
        // The first stream's stride is used for all attributes, so the vertices must be
        // interleaved in a single buffer.
        Stride = streams.getStreams()[0].Stride;
        offsetOf(streams, video::EVA_POSITION, Position);
        offsetOf(streams, video::EVA_TEXCOORD0, TexCoord0);
        offsetOf(streams, video::EVA_TEXCOORD1, TexCoord1);
        offsetOf(streams, video::EVA_NORMAL, Normal);
        offsetOf(streams, video::EVA_COLOR0, Color0);
    }
    static void offsetOf(const video::CVertexStreams& streams, video::E_VERTEX_ATTRIBUTE attribute,
                         int& offset)
    {
        // An attribute missing from the streams gets −1, which callers test before writing. The
        // position offset is used untested, so every terrain buffer must carry positions.
        const video::SVertexStream* stream = streams.getStream(attribute);
        offset = stream ? static_cast<int>(stream->Offset) : -1;
    }

    std::uint32_t Stride = 0;
    int Position = -1;
    int TexCoord0 = -1;
    int TexCoord1 = -1;
    int Normal = -1;
    int Color0 = -1;
};

Vec3 readVec3(const std::uint8_t* p)
{
    // Copying through memcpy keeps the read valid when the byte address is not aligned for a
    // float.
    float v[3];
    std::memcpy(v, p, sizeof(v));
    return Vec3(v[0], v[1], v[2]);
}

void writeVec3(std::uint8_t* p, const Vec3& value)
{
    const float v[3] = {value.X, value.Y, value.Z};
    std::memcpy(p, v, sizeof(v));
}

void writeVec2(std::uint8_t* p, float x, float y)
{
    const float v[2] = {x, y};
    std::memcpy(p, v, sizeof(v));
}

/// Rows of the rotation matrix of (x, y, z, w), for column vectors: world = R × a.
struct SRotation
{
    explicit SRotation(const core::quaternion& q)
    {
        // The formula expects a unit quaternion; any other length would scale the result as well.
        // For 90° about Y, (0, 0.7071, 0, 0.7071), R[0][0] is 0, R[0][2] is 1 and R[2][0] is −1,
        // so (1, 0, 0) turns into (0, 0, −1).
        const float x = q.X, y = q.Y, z = q.Z, w = q.W;
        R[0][0] = 1.0f - 2.0f * y * y - 2.0f * z * z;
        R[0][1] = 2.0f * x * y - 2.0f * z * w;
        R[0][2] = 2.0f * x * z + 2.0f * y * w;
        R[1][0] = 2.0f * x * y + 2.0f * z * w;
        R[1][1] = 1.0f - 2.0f * x * x - 2.0f * z * z;
        R[1][2] = 2.0f * y * z - 2.0f * x * w;
        R[2][0] = 2.0f * x * z - 2.0f * y * w;
        R[2][1] = 2.0f * y * z + 2.0f * x * w;
        R[2][2] = 1.0f - 2.0f * x * x - 2.0f * y * y;
    }
    Vec3 operator*(const Vec3& a) const
    {
        return Vec3(R[0][0] * a.X + R[0][1] * a.Y + R[0][2] * a.Z,
                    R[1][0] * a.X + R[1][1] * a.Y + R[1][2] * a.Z,
                    R[2][0] * a.X + R[2][1] * a.Y + R[2][2] * a.Z);
    }
    float R[3][3];
};

/// The highest level of detail a patch of `patchSize` vertices has room for, or −1 for none.
int lodLimitOf(int patchSize)
{
    // Each limit is the base-2 logarithm of the cells along a patch side: 17 vertices enclose 16 =
    // 2^4 cells, which gives 4.
    switch (patchSize)
    {
    case ETPS_9:
        return 3;
    case ETPS_17:
        return 4;
    case ETPS_33:
        return 5;
    case ETPS_65:
        return 6;
    case ETPS_129:
        return 7;
    default:
        return -1;
    }
}

/// Level counts above this would make steps of 2^31 and more.
constexpr int MaxLODCount = 31;

// Builds a buffer that has its vertex attributes but no index buffer yet; loadHeightMap supplies
// the storage. The last argument makes the pointer take over the reference the new object already
// has instead of adding a second one.
boost::intrusive_ptr<CMeshBuffer> newGridBuffer(unsigned int vertexAttributes)
{
    return boost::intrusive_ptr<CMeshBuffer>(
        new CMeshBuffer(video::CVertexStreams::allocate(vertexAttributes),
                        video::CPrimitiveStream(nullptr, 0, 0, 0, 0, video::EIT_NONE, video::EPT_TRIANGLES),
                        false),
        false);
}

/// The image's pixels in a format `CImage::getPixel` reads; null when it cannot be converted.
boost::intrusive_ptr<video::CImage> readableImage(const boost::intrusive_ptr<video::CImage>& image)
{
    // The listed formats pass through without a copy. Anything else is converted to R8G8B8, whose
    // loss of alpha does not matter because heights use red, green and blue alone.
    switch (image->getFormat())
    {
    case video::A8:
    case video::R5G6B5:
    case video::A1R5G5B5:
    case video::R8G8B8:
    case video::A8R8G8B8:
    case video::B8G8R8A8:
        return image;
    default:
    {
        boost::intrusive_ptr<video::CImage> converted(new video::CImage(video::R8G8B8, image));
        return converted->getData() ? converted : nullptr;
    }
    }
}

// Lives as long as the program, so getBoundingBox can return a reference to it for indices outside
// the grid of patches.
const core::aabbox3d<float> EmptyBox(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);

} // namespace

CTerrainSceneNode::CTerrainSceneNode(const boost::intrusive_ptr<io::IFileSystem>& fileSystem, int id,
                                     unsigned int vertexAttributes, int maxLOD,
                                     E_TERRAIN_PATCH_SIZE patchSize, const core::vector3d<float>& position,
                                     const core::quaternion& rotation, const core::vector3d<float>& scale)
    : ISceneNode(id, position, rotation, scale), m_fileSystem(fileSystem)
{
    m_terrainData.Position = position;
    m_terrainData.Rotation = rotation;
    m_terrainData.Scale = scale;
    m_terrainData.PatchSize = patchSize;
    // Counts cells rather than vertices along a side: 17 vertices make 16 cells. Adjacent patches
    // share their border vertices, so patch starts lie this far apart.
    m_terrainData.CalcPatchSize = patchSize - 1;
    m_terrainData.MaxLOD = maxLOD < 0 ? 0 : (maxLOD > MaxLODCount ? MaxLODCount : maxLOD);

    m_mesh = new CMesh();
    m_mesh->addMeshBuffer(newGridBuffer(vertexAttributes), nullptr, nullptr);
    m_renderBuffer = newGridBuffer(vertexAttributes);
    setAutomaticCulling(EAC_OFF);
}

CTerrainSceneNode::~CTerrainSceneNode()
{
    // Swapping with an empty vector gives the memory back at once, which clear() does not promise.
    std::vector<SPatch>().swap(m_patches);
    m_fileSystem.reset();
    core::stringc().swap(m_heightmapFile);
    m_renderBuffer.reset();
    m_mesh.reset();
    std::vector<double>().swap(m_terrainData.LODDistanceThreshold);
}

video::IVideoDriver* CTerrainSceneNode::getVideoDriver() const
{
    return m_sceneManager ? m_sceneManager->getVideoDriver() : nullptr;
}

// Loading.

bool CTerrainSceneNode::loadHeightMap(io::IReadFile* file, video::SColor vertexColor, int smoothFactor)
{
    // A node without a scene manager has no driver, and the load then fails before anything
    // changes. Such a node needs the overload that takes a driver, as clone() uses.
    return loadHeightMap(getVideoDriver(), file, vertexColor, smoothFactor);
}

bool CTerrainSceneNode::loadHeightMapRAW(io::IReadFile*, int, video::SColor, int)
{
    return false;
}

bool CTerrainSceneNode::loadHeightMap(video::IVideoDriver* driver, io::IReadFile* file,
                                      video::SColor vertexColor, int smoothFactor)
{
    if (!file)
        return false;
    const std::uint32_t startTime = os::Timer::getRealTime();

    boost::intrusive_ptr<video::CImage> image;
    // A null driver leaves the image null, so passing the check below also proves that the driver
    // can be used for the buffers further down.
    if (driver && driver->getTextureManager())
        image = driver->getTextureManager()->createImageFromFile(file);
    if (image)
        image = readableImage(image);
    if (!image)
    {
        os::Printer::log("Unable to load heightmap.", ELL_INFORMATION);
        return false;
    }

    // A first load lays the streams out in two empty buffers; everything else is checked before
    // the node changes, so a refused map leaves the old terrain.
    const boost::intrusive_ptr<CMeshBuffer> meshBuffer = m_mesh->getMeshBuffer(0);
    // References into the two mesh buffers, so the setup and counts below change the node's own
    // streams.
    video::CVertexStreams& localStreams = *meshBuffer->getVertexStreams();
    video::CVertexStreams& renderStreams = *m_renderBuffer->getVertexStreams();
    // Both buffers are set up together and with the same attribute mask. Testing one is therefore
    // enough, and one SVertexLayout describes both.
    if (!localStreams.getStream(video::EVA_POSITION)->Buffer)
    {
        const std::uint32_t mask = localStreams.getAttributeMask();
        localStreams.setupStreams(
            driver->createBuffer(video::EBT_VERTEX, video::EBU_CLIENT_MEMORY, 0, nullptr, false), mask);
        renderStreams.setupStreams(
            driver->createBuffer(video::EBT_VERTEX, video::EBU_CLIENT_MEMORY, 0, nullptr, false), mask);
    }
    const SVertexLayout layout(localStreams);
    const char* fileName = file->getFileName() ? file->getFileName() : "";
    // The width alone gives the side of the square grid; the sampling loop below asks for rows 0
    // to size − 1.
    const int size = image->getDimension().Width;
    const int cells = m_terrainData.CalcPatchSize;
    // A patch size below 2 would have no cells to count patches by.
    if (cells < 1)
    {
        os::Printer::logf(ELL_WARNING, "Unable to load heightmap %s: the patch size has no cells", fileName);
        return false;
    }
    // A map one pixel wide is a single vertex with no cell and no patch.
    const std::uint64_t vertices = static_cast<std::uint64_t>(size) * static_cast<std::uint64_t>(size);
    // Computed in 64 bits, since a side of 65536 already gives 2^32 vertices. A side of 129 with
    // 16 cells per patch gives 128 / 16 = 8 patches per side. At 6 indices per cell and 2 bytes
    // each, that is 64 × 6 × 256 × 2 = 196608 bytes.
    const std::uint64_t patchCount =
        size > 1 ? static_cast<std::uint64_t>(size - 1) / static_cast<std::uint64_t>(cells) : 0u;
    const std::uint64_t indexBytes = patchCount * patchCount * 6u * static_cast<std::uint64_t>(cells) *
                                     static_cast<std::uint64_t>(cells) * (vertices <= 65534u ? 2u : 4u);
    // The first test has to come first: it keeps the vertex count within 32 bits, so the product
    // with the 32-bit stride cannot overflow 64 bits.
    if (vertices > 0xFFFFFFFFu || vertices * layout.Stride > MaxBufferBytes || indexBytes > MaxBufferBytes)
    {
        os::Printer::logf(
            ELL_WARNING,
            "Unable to load heightmap %s: %d x %d vertices exceed the terrain's limit of %u bytes "
            "per buffer",
            fileName, size, size, static_cast<unsigned>(MaxBufferBytes));
        return false;
    }

    // From here on the node changes and no path returns false any more, so a new check that can
    // refuse the map belongs above this line.
    m_heightmapFile = fileName;
    m_terrainData.Size = size;
    const int lodLimit = lodLimitOf(m_terrainData.PatchSize);
    if (lodLimit >= 0 && m_terrainData.MaxLOD > lodLimit)
        m_terrainData.MaxLOD = lodLimit;

    const std::uint32_t n = static_cast<std::uint32_t>(vertices);
    const std::uint32_t vertexBytes = n * layout.Stride;
    const boost::intrusive_ptr<video::IBuffer> localBuffer =
        localStreams.getStream(video::EVA_POSITION)->Buffer;
    const boost::intrusive_ptr<video::IBuffer> renderVertexBuffer =
        renderStreams.getStream(video::EVA_POSITION)->Buffer;
    // The parentheses zero the new storage, so vertex attributes that the fill loop does not write
    // start as 0.
    localBuffer->reset(vertexBytes, new std::uint8_t[vertexBytes](), true);
    renderVertexBuffer->reset(vertexBytes, new std::uint8_t[vertexBytes](), true);
    localStreams.setVertexCount(n);
    renderStreams.setVertexCount(n);

    video::CPrimitiveStream& primitives = m_renderBuffer->getPrimitiveStream();
    // The index buffer object is created on the first load and reused later. The 16-bit type given
    // here is provisional, as each load sets the real type and size near its end.
    if (!primitives.IndexBuffer)
        primitives = video::CPrimitiveStream(
            driver->createBuffer(video::EBT_INDEX, video::EBU_CLIENT_MEMORY, 0, nullptr, false), 0, 0, 0, 0,
            video::EIT_16BIT, video::EPT_TRIANGLES);

    {
        // The braces end this mapping before smoothTerrain and calculateNormals reach the same
        // storage through getData().
        video::SMapBufferWrite map(localBuffer, video::EBMA_CLIENT_WRITE);
        auto* data = static_cast<std::uint8_t*>(map.Pointer);
        // At size 1 the step is never used: u and v are read before they grow.
        const float step = size > 1 ? 1.0f / static_cast<float>(size - 1) : 0.0f;
        float u = 0.0f;
        for (int i = 0; i < size; ++i)
        {
            float v = 0.0f;
            for (int j = 0; j < size; ++j)
            {
                std::uint8_t* vertex = data + (static_cast<std::size_t>(i) * size + j) * layout.Stride;
                // The image is mirrored along x; its rows run along z.
                const video::SColor p =
                    image->getPixel(static_cast<std::uint32_t>(size - 1 - i), static_cast<std::uint32_t>(j));
                // The weights add up to 1, so the height stays between 0 and 255. Red 100, green
                // 200 and blue 50 give 30 + 118 + 5.5 = 153.5.
                const float height = 0.3f * static_cast<float>(p.getRed()) +
                                     0.59f * static_cast<float>(p.getGreen()) +
                                     0.11f * static_cast<float>(p.getBlue());
                // Vertex (i, j) sits at index i × size + j with x = i and z = j. Smoothing,
                // normals, patches, scaleTexture and getHeight all rely on this order, so it
                // cannot be changed here alone.
                writeVec3(vertex + layout.Position,
                          Vec3(static_cast<float>(i), height, static_cast<float>(j)));
                // Taking 1 − u undoes the mirroring of the image along x. With size 5, i = 1 reads
                // column 3 and gets 1 − 0.25 = 0.75, which is 3 / 4, so a texture laid over the
                // terrain lines up with the height map.
                if (layout.TexCoord0 >= 0)
                    writeVec2(vertex + layout.TexCoord0, 1.0f - u, v);
                if (layout.TexCoord1 >= 0)
                    writeVec2(vertex + layout.TexCoord1, 1.0f - u, v);
                if (layout.Normal >= 0)
                    writeVec3(vertex + layout.Normal, Vec3(0.0f, 1.0f, 0.0f));
                if (layout.Color0 >= 0)
                    std::memcpy(vertex + layout.Color0, &vertexColor.color, 4);
                v += step;
            }
            u += step;
        }
    }
    image.reset();

    // Smoothing must come before the normals, which are derived from the final heights. Both work
    // on the local buffer and so must finish before it is copied into the render buffer.
    smoothTerrain(*meshBuffer, smoothFactor);
    calculateNormals(*meshBuffer);

    {
        const auto* local = static_cast<const std::uint8_t*>(localBuffer->getData());
        video::SMapBufferWrite map(renderVertexBuffer, video::EBMA_CLIENT_WRITE);
        auto* world = static_cast<std::uint8_t*>(map.Pointer);
        // The full copy brings over colours, normals and texture coordinates; the loop then
        // replaces the positions with scaled and moved ones. Rotation is left out on purpose at
        // this point, because the centre of this unrotated grid becomes the rotation pivot below.
        std::memcpy(world, local, vertexBytes);
        const Vec3& position = m_terrainData.Position;
        const Vec3& scale = m_terrainData.Scale;
        for (std::uint32_t k = 0; k < n; ++k)
        {
            std::uint8_t* p = world + static_cast<std::size_t>(k) * layout.Stride + layout.Position;
            writeVec3(p, position + scale * readVec3(p));
        }
    }

    calculateDistanceThresholds(false);
    // The patches must match the new size before setRotation runs, because that call refreshes
    // every patch and indexes m_patches by the patch count.
    createPatches();
    // createPatches has just updated both the flag and the centre through calculatePatchData. A
    // centre taken from infinite or NaN vertices would spoil every later placement.
    if (m_verticesFinite)
        m_terrainData.RotationPivot = m_terrainData.Center;
    // Sets the value already stored, for its effect: the world positions are rebuilt from the
    // local ones, now turned about the new pivot, and the patch boxes follow.
    setRotation(m_terrainData.Rotation);

    // A map of 255 × 255 has 65025 vertices and fits 16-bit indices; 256 × 256 has 65536 and needs
    // 32-bit ones. The limit must agree with the one used for indexBytes above, or the capacity
    // would be wrong.
    const bool wide = n > 65534u;
    // Room for all patches at full detail, two triangles per cell. A map too small for a single
    // patch has a capacity of 0 and gets no index storage.
    const std::uint32_t capacity = static_cast<std::uint32_t>(indexBytes / (wide ? 4u : 2u));
    primitives.IndexBuffer->reset(static_cast<std::uint32_t>(indexBytes),
                                  indexBytes ? new std::uint8_t[indexBytes]() : nullptr, true);
    primitives.IndexType = wide ? video::EIT_32BIT : video::EIT_16BIT;
    primitives.IndexCount = capacity;
    // The last frame's count belongs to the old index buffer.
    m_indicesToRender = 0;
    primitives.VertexStart = 0;
    primitives.VertexEnd = n;

    const std::uint32_t elapsed = os::Timer::getRealTime() - startTime;
    char message[256];
    std::snprintf(message, sizeof(message), "Generated terrain data (%dx%d) in %.4f seconds", size, size,
                  static_cast<double>(elapsed) * 0.001);
    os::Printer::log(message, ELL_INFORMATION);
    return true;
}

void CTerrainSceneNode::smoothTerrain(CMeshBuffer& meshBuffer, int smoothFactor)
{
    // Each pass replaces an inner height by the mean of its four direct neighbours, leaving its
    // own old value out: neighbours of 10, 20, 30 and 40 give 25. Border vertices keep their
    // heights, so a grid narrower than 3 is unchanged, as is any grid when the factor is 0 or
    // less.
    const int size = m_terrainData.Size;
    const SVertexLayout layout(*meshBuffer.getVertexStreams());
    auto* data = static_cast<std::uint8_t*>(
        meshBuffer.getVertexStreams()->getStream(video::EVA_POSITION)->Buffer->getData());
    auto height = [&](int i, int j) -> float
    {
        float y;
        // The extra 4 bytes step over the x coordinate to reach y.
        std::memcpy(&y, data + (static_cast<std::size_t>(i) * size + j) * layout.Stride + layout.Position + 4,
                    4);
        return y;
    };
    for (int pass = 0; pass < smoothFactor; ++pass)
        for (int i = 1; i < size - 1; ++i)
            for (int j = 1; j < size - 1; ++j)
            {
                // In place: the neighbours at j − 1 and i − 1 already hold this pass's values.
                const float y =
                    (height(i, j - 1) + height(i, j + 1) + height(i - 1, j) + height(i + 1, j)) * 0.25f;
                std::memcpy(data + (static_cast<std::size_t>(i) * size + j) * layout.Stride +
                                layout.Position + 4,
                            &y, 4);
            }
}

void CTerrainSceneNode::calculateNormals(CMeshBuffer& meshBuffer)
{
    // Each vertex receives the normalised sum of the face normals from the cells around it. Only
    // the local heights are read, so they have to be final by now.
    const SVertexLayout layout(*meshBuffer.getVertexStreams());
    if (layout.Normal < 0)
        return;
    const int size = m_terrainData.Size;
    auto* data = static_cast<std::uint8_t*>(
        meshBuffer.getVertexStreams()->getStream(video::EVA_POSITION)->Buffer->getData());
    auto at = [&](int i, int j)
    { return readVec3(data + (static_cast<std::size_t>(i) * size + j) * layout.Stride + layout.Position); };
    // The face normal on the upper side of the height field: over the grid's x/z plane every
    // triangle covers half a cell, so the cross product's y component is never 0.
    auto face = [&](int i0, int j0, int i1, int j1, int i2, int j2)
    {
        const Vec3 a = at(i0, j0);
        // Corners may be passed in either winding: a cross product that points down is flipped,
        // which makes the result point up in both cases.
        Vec3 normal = (at(i1, j1) - a).crossProduct(at(i2, j2) - a);
        if (normal.Y < 0.0f)
            normal = -normal;
        const float length = normal.getLength();
        return length != 0.0f ? normal / length : normal;
    };
    for (int i = 0; i < size; ++i)
        for (int j = 0; j < size; ++j)
        {
            // Every neighbouring cell inside the grid adds two unit normals, so steep and flat
            // faces weigh the same. An inner vertex sums eight, a corner two. On flat ground the
            // inner sum is (0, 8, 0), which normalises to (0, 1, 0).
            Vec3 sum(0.0f, 0.0f, 0.0f);
            bool anyCell = false;
            if (i > 0 && j > 0)
            {
                sum += face(i - 1, j - 1, i - 1, j, i, j) + face(i - 1, j - 1, i, j - 1, i, j);
                anyCell = true;
            }
            if (i > 0 && j < size - 1)
            {
                sum += face(i - 1, j, i - 1, j + 1, i, j + 1) + face(i - 1, j, i, j + 1, i, j);
                anyCell = true;
            }
            if (i < size - 1 && j < size - 1)
            {
                sum += face(i, j + 1, i, j, i + 1, j + 1) + face(i, j + 1, i + 1, j + 1, i + 1, j);
                anyCell = true;
            }
            if (i < size - 1 && j > 0)
            {
                sum += face(i, j - 1, i, j, i + 1, j) + face(i, j - 1, i + 1, j, i + 1, j - 1);
                anyCell = true;
            }
            // Happens on a 1 × 1 map, whose single vertex has no cell around it and gets a normal
            // pointing straight up.
            if (!anyCell)
                sum = Vec3(0.0f, 1.0f, 0.0f);
            const float length = sum.getLength();
            if (length != 0.0f)
                sum /= length;
            writeVec3(data + (static_cast<std::size_t>(i) * size + j) * layout.Stride + layout.Normal, sum);
        }
}

// Placement.

void CTerrainSceneNode::setPosition(const core::vector3d<float>& position)
{
    // The value has to be stored before applyTransformation reads it. Placement is baked into the
    // vertices, so each call to one of these setters rewrites the whole grid; the flag then marks
    // earlier per-frame results as out of date.
    m_terrainData.Position = position;
    applyTransformation();
    m_forceRecalculation = true;
}

void CTerrainSceneNode::setRotation(const core::quaternion& rotation)
{
    m_terrainData.Rotation = rotation;
    applyTransformation();
    m_forceRecalculation = true;
}

void CTerrainSceneNode::setScale(const core::vector3d<float>& scale)
{
    m_terrainData.Scale = scale;
    applyTransformation();
    m_forceRecalculation = true;
}

void CTerrainSceneNode::setRotationPivot(const core::vector3d<float>& pivot)
{
    // The vertices stay where they are until the next placement setter uses the new pivot.
    // Clearing the flag stops calculatePatchData from moving the pivot back to the centre of the
    // terrain.
    m_terrainData.RotationPivot = pivot;
    m_useDefaultRotationPivot = false;
}

void CTerrainSceneNode::applyTransformation()
{
    if (m_mesh->getMeshBufferCount() == 0)
        return;
    // Always starts from the local buffer rather than the current world positions, so repeated
    // moves and turns do not pile up rounding errors.
    const std::uint32_t n =
        static_cast<std::uint32_t>(m_terrainData.Size) * static_cast<std::uint32_t>(m_terrainData.Size);
    // An empty grid has no vertices to map, yet the thresholds and patch data below are still
    // brought up to date.
    if (n != 0)
    {
        const boost::intrusive_ptr<CMeshBuffer> meshBuffer = m_mesh->getMeshBuffer(0);
        const SVertexLayout layout(*meshBuffer->getVertexStreams());
        const auto* local = static_cast<const std::uint8_t*>(
            meshBuffer->getVertexStreams()->getStream(video::EVA_POSITION)->Buffer->getData());
        video::SMapBufferWrite map(m_renderBuffer->getVertexStreams()->getStream(video::EVA_POSITION)->Buffer,
                                   video::EBMA_CLIENT_WRITE);
        auto* world = static_cast<std::uint8_t*>(map.Pointer);
        const SRotation rotation(m_terrainData.Rotation);
        const Vec3& pivot = m_terrainData.RotationPivot;
        for (std::uint32_t k = 0; k < n; ++k)
        {
            // The offset holds for both buffers because they share one layout.
            const std::size_t at = static_cast<std::size_t>(k) * layout.Stride + layout.Position;
            // Placed first, then taken relative to the pivot: the sums round in that order.
            const Vec3 a = m_terrainData.Scale * readVec3(local + at) + m_terrainData.Position - pivot;
            // With scale 2, position and pivot both (10, 0, 0) and a turn of 90° about Y, the
            // local point (4, 0, 0) becomes (8, 0, 0) relative to the pivot, turns into (0, 0, −8)
            // and lands at (10, 0, −8).
            writeVec3(world + at, rotation * a + pivot);
        }
    }
    calculateDistanceThresholds(false);
    // The boxes are measured from world positions, so this must follow the loop above, after its
    // mapping has ended.
    calculatePatchData();
}

// Patches.

void CTerrainSceneNode::createPatches()
{
    const int cells = m_terrainData.CalcPatchSize;
    // Only whole patches count: a side of 100 has 99 cells, and at 16 per patch that makes 6
    // patches, leaving the last 3 rows of cells outside any patch. loadHeightMap sizes the index
    // buffer by the same division, so the two must stay in step.
    m_terrainData.PatchCount = cells >= 1 && m_terrainData.Size > 1 ? (m_terrainData.Size - 1) / cells : 0;
    const std::size_t count = static_cast<std::size_t>(m_terrainData.PatchCount) * m_terrainData.PatchCount;
    // Replacing the vector invalidates the neighbour pointers that patches hold into it, so
    // calculatePatchData has to run afterwards to link them again.
    std::vector<SPatch>(count).swap(m_patches);
    calculateIndexPatterns();
    calculatePatchData();
}

void CTerrainSceneNode::calculatePatchData()
{
    STerrainData& t = m_terrainData;
    // An inverted box, its minimum above its maximum, so that the first box added replaces both
    // ends.
    t.BoundingBox =
        core::aabbox3d<float>(999999.9f, 999999.9f, 999999.9f, -999999.9f, -999999.9f, -999999.9f);
    const int count = t.PatchCount;
    const int cells = t.CalcPatchSize;
    const SVertexLayout layout(*m_renderBuffer->getVertexStreams());
    const video::SVertexStream* positions =
        m_renderBuffer->getVertexStreams()->getStream(video::EVA_POSITION);
    // The pointer may be null before the first load; it is read inside the patch loops, which do
    // not run while the patch count is 0.
    const auto* world =
        positions->Buffer ? static_cast<const std::uint8_t*>(positions->Buffer->getData()) : nullptr;
    bool finite = true;
    for (int r = 0; r < count; ++r)
        for (int s = 0; s < count; ++s)
        {
            SPatch& patch = m_patches[static_cast<std::size_t>(r) * count + s];
            patch.CurrentLOD = 0;
            patch.BoundingBox = core::aabbox3d<float>(1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f);
            // The upper bounds are inclusive because patches share their borders: with 16 cells,
            // patch 0 spans vertices 0 to 16 and patch 1 spans 16 to 32.
            for (int i = r * cells; i <= (r + 1) * cells; ++i)
                for (int j = s * cells; j <= (s + 1) * cells; ++j)
                {
                    const Vec3 p = readVec3(
                        world + (static_cast<std::size_t>(i) * t.Size + j) * layout.Stride + layout.Position);
                    // Once false, the flag stays false for the rest of the pass, so a single bad
                    // vertex is enough to keep the pivot.
                    finite = finite && std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.Z);
                    patch.BoundingBox.addInternalPoint(p);
                }
            t.BoundingBox.addInternalBox(patch.BoundingBox);
            patch.Center = patch.BoundingBox.getCenter();
            // Patches on the rim have null on their outer sides, so code that follows these links
            // must test them. The pointers stay valid until createPatches replaces the vector.
            patch.NeighbourLowerX = r > 0 ? &m_patches[static_cast<std::size_t>(r - 1) * count + s] : nullptr;
            patch.NeighbourHigherX =
                r < count - 1 ? &m_patches[static_cast<std::size_t>(r + 1) * count + s] : nullptr;
            patch.NeighbourHigherZ =
                s < count - 1 ? &m_patches[static_cast<std::size_t>(r) * count + s + 1] : nullptr;
            patch.NeighbourLowerZ = s > 0 ? &m_patches[static_cast<std::size_t>(r) * count + s - 1] : nullptr;
        }
    t.Center = t.BoundingBox.getCenter();
    // Infinite or NaN vertices (from such a position, rotation or scale) leave boxes that say
    // nothing about where the grid is: the pivot stays where it was, so that the grid is back in
    // place as soon as a finite value is set again.
    m_verticesFinite = finite;
    // With the default pivot, the centre measured here is used by the next placement change, not
    // the one just made.
    if (!finite)
        os::Printer::log("Terrain placement gives vertices that are not finite; the rotation pivot is kept",
                         ELL_WARNING);
    else if (m_useDefaultRotationPivot)
        t.RotationPivot = t.Center;
}

const core::aabbox3d<float>& CTerrainSceneNode::getBoundingBox(int r, int s) const
{
    // Patches are stored like vertices, r × count + s: with 8 per side, patch (2, 3) is entry 19.
    // The returned reference into m_patches lasts until the next load.
    const int count = m_terrainData.PatchCount;
    if (r < 0 || s < 0 || r >= count || s >= count)
        return EmptyBox;
    return m_patches[static_cast<std::size_t>(r) * count + s].BoundingBox;
}

// Texture coordinates and heights.

void CTerrainSceneNode::scaleTexture(float resolution1, float resolution2)
{
    const SVertexLayout layout(*m_renderBuffer->getVertexStreams());
    if (layout.TexCoord0 < 0 && layout.TexCoord1 < 0)
        return;
    // The resolutions are remembered even when there is no grid to write to yet.
    m_textureScale1 = resolution1;
    m_textureScale2 = resolution2;
    const int size = m_terrainData.Size;
    const video::SVertexStream* positions =
        m_renderBuffer->getVertexStreams()->getStream(video::EVA_POSITION);
    if (size < 1 || !positions->Buffer)
        return;
    video::SMapBufferWrite map(positions->Buffer, video::EBMA_CLIENT_WRITE);
    auto* data = static_cast<std::uint8_t*>(map.Pointer);
    // Each set with its own resolution; set 1 repeats set 0's when its own is 0.
    const float second = resolution2 != 0.0f ? resolution2 : resolution1;
    // With size 5 and a resolution of 4 the step is 1, so the first coordinate runs from 1 down to
    // −3 and the second from 0 up to 4. The texture thus spans the terrain four times, mirrored
    // along x as in loadHeightMap.
    const struct
    {
        int Offset;
        float Step;
    } sets[2] = {{layout.TexCoord0, size > 1 ? resolution1 / static_cast<float>(size - 1) : 0.0f},
                 {layout.TexCoord1, size > 1 ? second / static_cast<float>(size - 1) : 0.0f}};
    for (const auto& set : sets)
    {
        if (set.Offset < 0)
            continue;
        float x = 0.0f;
        for (int i = 0; i < size; ++i)
        {
            float z = 0.0f;
            for (int j = 0; j < size; ++j)
            {
                writeVec2(data + (static_cast<std::size_t>(i) * size + j) * layout.Stride + set.Offset,
                          1.0f - x, z);
                z += set.Step;
            }
            x += set.Step;
        }
    }
}

float CTerrainSceneNode::getHeight(float x, float z) const
{
    // Finds the cell under the point and interpolates its local heights, then applies the vertical
    // scale and position. Points off the grid give −999999.9, which callers must tell apart from a
    // real height.
    if (m_mesh->getMeshBufferCount() == 0)
        return 0.0f;
    const STerrainData& t = m_terrainData;
    const float outside = -999999.9f;
    const SRotation rotation(t.Rotation);
    // Converts the point to grid units. Without rotation, a position of 100 and a scale of 2 turn
    // x = 107 into 3.5, which is halfway between vertices 3 and 4.
    const float gx = (x * rotation.R[0][0] + z * rotation.R[2][0] - t.Position.X) / t.Scale.X;
    const float gz = (x * rotation.R[0][2] + z * rotation.R[2][2] - t.Position.Z) / t.Scale.Z;
    // Compared as floats first: quotients of a zero or non-finite spacing, or of far points, fit
    // no integer.
    if (t.Scale.X == 0.0f || t.Scale.Z == 0.0f || !std::isfinite(t.Scale.X) || !std::isfinite(t.Scale.Z) ||
        !std::isfinite(gx) || !std::isfinite(gz) || t.Size < 2)
        return outside;
    const float fi = std::floor(gx);
    const float fj = std::floor(gz);
    const float last = static_cast<float>(t.Size - 1);
    // The far edge itself counts as outside: with size 5, gx = 4 would need a vertex 5 for the
    // interpolation below. NaN has been ruled out above, so these comparisons can be relied on.
    if (fi < 0.0f || fj < 0.0f || fi >= last || fj >= last)
        return outside;
    const int i = static_cast<int>(fi);
    const int j = static_cast<int>(fj);
    const boost::intrusive_ptr<CMeshBuffer> meshBuffer = m_mesh->getMeshBuffer(0);
    const SVertexLayout layout(*meshBuffer->getVertexStreams());
    const auto* data = static_cast<const std::uint8_t*>(
        meshBuffer->getVertexStreams()->getStream(video::EVA_POSITION)->Buffer->getData());
    auto height = [&](int a, int b) {
        return readVec3(data + (static_cast<std::size_t>(a) * t.Size + b) * layout.Stride + layout.Position)
            .Y;
    };
    // The cell is split along the diagonal from (i, j) to (i + 1, j + 1), and the larger fraction
    // picks the triangle. With fx 0.75, fz 0.25, a 10, b 20 and d 30, the height is 10 + 7.5 + 2.5
    // = 20. On the diagonal both branches agree, so there is no jump between them.
    const float fx = gx - fi;
    const float fz = gz - fj;
    const float a = height(i, j);
    const float d = height(i + 1, j + 1);
    float h;
    if (fx > fz)
    {
        const float b = height(i + 1, j);
        h = a + fx * (b - a) + fz * (d - b);
    }
    else
    {
        const float b = height(i, j + 1);
        h = a + fz * (b - a) + fx * (d - b);
    }
    return t.Position.Y + h * t.Scale.Y;
}

// Materials, attributes and cloning.

unsigned int CTerrainSceneNode::getMaterialCount() const
{
    return m_mesh->getMeshBufferCount();
}

boost::intrusive_ptr<video::CMaterial> CTerrainSceneNode::getMaterial(unsigned int index) const
{
    return m_mesh->getMaterial(index);
}

boost::intrusive_ptr<CMeshBuffer> CTerrainSceneNode::getRenderBuffer() const
{
    return m_renderBuffer;
}

void CTerrainSceneNode::serializeAttributes(io::IAttributes* out,
                                            io::SAttributeReadWriteOptions* options) const
{
    if (!out)
        return;
    ISceneNode::serializeAttributes(out, options);
    // The map is saved by name, not by content, so reading the attributes back needs a file system
    // that can open that name.
    out->addString("Heightmap", m_heightmapFile.c_str(), false);
    out->addFloat("TextureScale1", m_textureScale1, false);
    out->addFloat("TextureScale2", m_textureScale2, false);
}

void CTerrainSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    if (!in)
        return;
    const core::stringc name = in->getString("Heightmap");
    float scale1 = in->getFloat("TextureScale1");
    float scale2 = in->getFloat("TextureScale2");
    // An empty name or the one already loaded keeps the present terrain and avoids rebuilding the
    // grid.
    if (!name.empty() && name != m_heightmapFile)
    {
        io::IReadFile* file = m_fileSystem ? m_fileSystem->createAndOpenFile(name.c_str()) : nullptr;
        if (file)
        {
            // Reloads with white vertices and no smoothing, as neither of these settings is among
            // the saved attributes.
            loadHeightMap(file, video::SColor(255, 255, 255, 255), 0);
            file->drop();
        }
        else
            os::Printer::log("could not open heightmap", name.c_str(), ELL_INFORMATION);
    }
    // A scale of 0 would collapse a whole texture set onto one point, so values this close to 0
    // are replaced by 1.
    if (std::fabs(scale1) < 1e-6f)
        scale1 = 1.0f;
    if (std::fabs(scale2) < 1e-6f)
        scale2 = 1.0f;
    // Has to come after the load, which writes texture coordinates from 0 to 1 over whatever was
    // there.
    if (std::fabs(scale1 - m_textureScale1) > 1e-6f || std::fabs(scale2 - m_textureScale2) > 1e-6f)
        scaleTexture(scale1, scale2);
    ISceneNode::deserializeAttributes(in, options);
}

ISceneNode* CTerrainSceneNode::clone(ISceneNode* newParent)
{
    // With no parent given, the copy becomes a sibling of this node.
    if (!newParent)
        newParent = getParent();
    auto* copy = new CTerrainSceneNode(m_fileSystem, getID(),
                                       m_renderBuffer->getVertexStreams()->getAttributeMask(), 4, ETPS_17,
                                       m_terrainData.Position, m_terrainData.Rotation, m_terrainData.Scale);
    copy->cloneMembers(this);
    // The copy has no scene manager yet: it loads through this node's driver.
    io::IReadFile* file = m_fileSystem ? m_fileSystem->createAndOpenFile(m_heightmapFile.c_str()) : nullptr;
    if (file)
    {
        copy->loadHeightMap(getVideoDriver(), file, video::SColor(255, 255, 255, 255), 0);
        file->drop();
    }
    // Follows the load for the same reason as in deserializeAttributes: the loader has just reset
    // the texture coordinates.
    copy->scaleTexture(m_textureScale1, m_textureScale2);
    const std::uint32_t buffers = m_mesh->getMeshBufferCount();
    // The smaller of the two buffer counts bounds the loop, and a slot that is null on either side
    // is skipped.
    for (std::uint32_t i = 0; i < buffers && i < copy->m_mesh->getMeshBufferCount(); ++i)
        if (m_mesh->getMeshBuffer(i) && copy->m_mesh->getMeshBuffer(i))
            copy->m_mesh->setMaterial(i, m_mesh->getMaterial(i), m_mesh->getMaterialVertexAttributeMap(i));
    // Once attached, the copy is kept alive by its parent and the creation reference is dropped,
    // so the returned pointer is not the caller's to release. With no parent at all, the caller
    // receives that reference and must drop it.
    if (newParent)
    {
        newParent->addChild(copy);
        copy->drop();
    }
    return copy;
}

} // namespace scene
} // namespace vitrel

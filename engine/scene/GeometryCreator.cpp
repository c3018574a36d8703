/*
 * Builds cube, sphere, cylinder, arrow and hill plane meshes by computing their vertices and
 * indices in code. A builder works out exact vertex and index counts, gets zeroed storage from
 * createBuffer, fills it through an SBufferWriter and passes the result to finish, which wraps it
 * in a mesh with a bounding box. The counts given to createBuffer and the loops that fill the
 * buffers must change together, because the writer checks no bounds. The arrow reuses the cylinder
 * builder for its shaft and appends its head as a second buffer. If createBuffer fails or a new
 * buffer cannot be mapped, the builder returns null.
 */
#include "engine/scene/GeometryCreator.h"

#include "engine/core/vector2d.h"
#include "engine/core/vector3d.h"
#include "engine/os/Printer.h"
#include "engine/scene/CMesh.h"
#include "engine/video/CImage.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialVertexAttributeMap.h"
#include "engine/video/CMeshBuffer.h"
#include "engine/video/IVideoDriver.h"

#include <cmath>
#include <cstring>

namespace vitrel
{
namespace scene
{

namespace
{

using vector3df = core::vector3d<float>;

constexpr std::uint32_t TexCoord0Bit = 1u << video::EVA_TEXCOORD0;
constexpr std::uint32_t NormalBit = 1u << video::EVA_NORMAL;
constexpr std::uint32_t Color0Bit = 1u << video::EVA_COLOR0;

/// A new buffer: `vertexCount` interleaved vertices of every attribute of `mask` (plus Position)
/// and `indexCount` 16-bit indices of one triangle list, both zero-filled and owned.
boost::intrusive_ptr<CMeshBuffer> createBuffer(std::uint32_t mask, video::IVideoDriver* driver,
                                               std::uint32_t vertexCount, std::uint32_t indexCount)
{
    // The builders do not test the driver themselves; a null one ends here and reaches their
    // callers as a null mesh.
    if (!driver)
        return nullptr;
    // The flag is read on each call, so changing it affects buffers created afterwards and not
    // those already built.
    const video::E_BUFFER_USAGE usage = video::m_zor_UseVBOs ? video::EBU_DYNAMIC : video::EBU_CLIENT_MEMORY;
    // Two bytes per index, so a cube's 36 indices take 72 bytes. The empty parentheses after the
    // array size are what zero-fill it.
    boost::intrusive_ptr<video::IBuffer> indices = driver->createBuffer(
        video::EBT_INDEX, usage, indexCount * 2u, new std::uint8_t[indexCount * 2u](), true);
    boost::intrusive_ptr<video::CVertexStreams> streams = video::CVertexStreams::allocate(mask);
    // Created empty because its size depends on the size of one vertex, which is known only once
    // setupStreams has laid out the attributes.
    boost::intrusive_ptr<video::IBuffer> vertices =
        driver->createBuffer(video::EBT_VERTEX, usage, 0, nullptr, true);
    if (!indices || !streams || !vertices)
        return nullptr;
    // The mask is read back from the streams instead of reusing the parameter, since the streams
    // also hold Position when the caller's mask leaves it out.
    const std::uint16_t vertexSize = streams->setupStreams(vertices, streams->getAttributeMask());
    streams->setVertexCount(vertexCount);
    const std::uint32_t bytes = vertexCount * vertexSize;
    // Gives the vertex buffer its real storage. Attributes that a builder does not write, such as
    // the texture coordinates of the arrow's head, keep these zeros.
    vertices->reset(bytes, new std::uint8_t[bytes](), true);
    const video::CPrimitiveStream primitives(indices, 0, indexCount, 0, vertexCount, video::EIT_16BIT,
                                             video::EPT_TRIANGLES);
    // The buffer's creation reference becomes the pointer's.
    return boost::intrusive_ptr<CMeshBuffer>(new CMeshBuffer(streams, primitives, false), false);
}

/// Writable views of one buffer's vertices and indices while it is filled. An attribute the mask
/// lacks (or that is not asked for) has no view and its setter does nothing.
class SBufferWriter
{
public:
    // Both maps are opened in the initialiser list so that the body can turn their pointers into
    // views. The first stream supplies the buffer, the stride and the position offset; the other
    // attributes reuse that buffer and stride, which works because createBuffer interleaves them
    // all in one vertex buffer.
    SBufferWriter(CMeshBuffer& buffer, bool texCoords, bool normals, bool colours)
        : m_vertexMap(buffer.getVertexStreams()->getStreams()[0].Buffer, video::EBMA_WRITE),
          m_indexMap(buffer.getPrimitiveStream().IndexBuffer, video::EBMA_WRITE)
    {
        const video::CVertexStreams& streams = *buffer.getVertexStreams();
        auto* base = static_cast<std::uint8_t*>(m_vertexMap.Pointer);
        m_stride = streams.getStreams()[0].Stride;
        m_position = base ? base + streams.getStreams()[0].Offset : nullptr;
        m_texCoord = texCoords ? at(streams, video::EVA_TEXCOORD0, base) : nullptr;
        m_normal = normals ? at(streams, video::EVA_NORMAL, base) : nullptr;
        m_colour = colours ? at(streams, video::EVA_COLOR0, base) : nullptr;
        m_indices = static_cast<std::uint16_t*>(m_indexMap.Pointer);
    }

    // Check this before reading a position or touching an index, as those accesses do not test
    // their pointers. Missing normals, texture coordinates or colours do not make the writer
    // invalid.
    bool valid() const { return m_position != nullptr && m_indices != nullptr; }

    void position(std::uint32_t i, const vector3df& p) { put(m_position, i, &p.X, 3); }
    // Reads back a vertex written earlier. The sphere's seam, the hill plane's normals and the
    // raising of the arrow's head depend on it.
    vector3df position(std::uint32_t i) const
    {
        vector3df p;
        std::memcpy(&p.X, m_position + i * m_stride, 12);
        return p;
    }
    void normal(std::uint32_t i, const vector3df& n) { put(m_normal, i, &n.X, 3); }
    void texCoord(std::uint32_t i, float u, float v)
    {
        const float uv[2] = {u, v};
        put(m_texCoord, i, uv, 2);
    }
    // Gives 0 when there is no texture coordinate view. The sphere passes that value to a setter
    // that then does nothing, so such masks need no special case.
    float texCoordU(std::uint32_t i) const
    {
        float u = 0.0f;
        if (m_texCoord)
            std::memcpy(&u, m_texCoord + i * m_stride, 4);
        return u;
    }
    void colour(std::uint32_t i, video::SColor c)
    {
        if (m_colour)
            std::memcpy(m_colour + i * m_stride, &c.color, 4);
    }
    // `n` is the caller's running position in the index buffer and moves on by three. The casts
    // keep only the low 16 bits, so builders must limit their vertex counts to keep each index at
    // or below 65535.
    void triangle(std::uint32_t& n, std::uint32_t a, std::uint32_t b, std::uint32_t c)
    {
        m_indices[n++] = static_cast<std::uint16_t>(a);
        m_indices[n++] = static_cast<std::uint16_t>(b);
        m_indices[n++] = static_cast<std::uint16_t>(c);
    }
    std::uint16_t index(std::uint32_t n) const { return m_indices[n]; }
    bool hasNormals() const { return m_normal != nullptr; }

private:
    // Null means the attribute is absent or the map failed; the setters take a null start as
    // nothing to write.
    static std::uint8_t* at(const video::CVertexStreams& streams, video::E_VERTEX_ATTRIBUTE attribute,
                            std::uint8_t* base)
    {
        const video::SVertexStream* stream = streams.getStream(attribute);
        return stream && base ? base + stream->Offset : nullptr;
    }
    void put(std::uint8_t* start, std::uint32_t i, const float* values, int count)
    {
        if (start)
            std::memcpy(start + i * m_stride, values, static_cast<std::size_t>(count) * 4u);
    }

    // The raw pointers below lead into memory provided by these two maps, so they are good only
    // while the writer lives. The builders hold the writer in an inner block so that the maps are
    // destroyed before the buffer goes to finish.
    video::SMapBufferWrite m_vertexMap;
    video::SMapBufferWrite m_indexMap;
    std::uint32_t m_stride = 0;
    std::uint8_t* m_position = nullptr;
    std::uint8_t* m_texCoord = nullptr;
    std::uint8_t* m_normal = nullptr;
    std::uint8_t* m_colour = nullptr;
    std::uint16_t* m_indices = nullptr;
};

// A zero vector comes back unchanged, which avoids a division by zero for shapes of zero radius or
// triangles without area.
vector3df normalised(vector3df v)
{
    const float length = v.getLength();
    if (length != 0.0f)
        v = v * (1.0f / length);
    return v;
}

// Does not test `buffer`, so callers return on null first. The buffer is added before the bounding
// box is computed because the new mesh starts out empty.
boost::intrusive_ptr<CMesh>
finish(const boost::intrusive_ptr<CMeshBuffer>& buffer,
       const boost::intrusive_ptr<video::CMaterial>& material = nullptr,
       const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map = nullptr)
{
    boost::intrusive_ptr<CMesh> mesh(new CMesh());
    mesh->addMeshBuffer(buffer, material, map);
    mesh->recalculateBoundingBox();
    return mesh;
}

/// The face table of the cube: normal, then four corners in units of half an edge.
struct SCubeFace
{
    float Normal[3];
    float Corners[4][3];
};

// Corners are ordered so that (c1 - c0) x (c2 - c0) points along the face normal: the first face
// gives (0,2,0) x (2,2,0) = (0,0,-4). Keep that order when editing, as it fixes the winding of
// both triangles.
const SCubeFace CubeFaces[6] = {{{0, 0, -1}, {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}}},
                                {{1, 0, 0}, {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}}},
                                {{0, 0, 1}, {{1, -1, 1}, {1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}}},
                                {{-1, 0, 0}, {{-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}}},
                                {{0, 1, 0}, {{1, 1, 1}, {1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}}},
                                {{0, -1, 0}, {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}}}};

// Indexed by corner, and shared by the six faces, so the whole texture appears once on each.
const float CubeTexCoords[4][2] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};

constexpr double Pi = 3.14159265358979323846;

} // namespace

boost::intrusive_ptr<CMesh> createCubeMesh(std::uint32_t vertexAttributeMask, video::IVideoDriver* driver,
                                           float size)
{
    // Corners are not shared between faces, since each face needs its own normal: 6 * 4 = 24
    // vertices and 6 * 2 * 3 = 36 indices.
    const boost::intrusive_ptr<CMeshBuffer> buffer = createBuffer(vertexAttributeMask, driver, 24, 36);
    if (!buffer)
        return nullptr;
    {
        SBufferWriter w(*buffer, true, true, true);
        if (!w.valid())
            return nullptr;
        std::uint32_t n = 0;
        for (std::uint32_t f = 0; f < 6; ++f)
        {
            const SCubeFace& face = CubeFaces[f];
            const vector3df normal(face.Normal[0], face.Normal[1], face.Normal[2]);
            for (std::uint32_t k = 0; k < 4; ++k)
            {
                const std::uint32_t v = 4 * f + k;
                const float* c = face.Corners[k];
                // The table is in half edges, so with `size` 4 a corner coordinate of -1 becomes
                // -2.
                w.position(v, vector3df(c[0] * 0.5f * size, c[1] * 0.5f * size, c[2] * 0.5f * size));
                w.normal(v, normal);
                w.texCoord(v, CubeTexCoords[k][0], CubeTexCoords[k][1]);
                w.colour(v, video::SColor(0xFFFFFFFFu));
            }
            const std::uint32_t b = 4 * f;
            // Splits the face along the diagonal from corner 0 to corner 2. Face 1 owns vertices 4
            // to 7 and gives triangles 4,5,6 and 4,6,7.
            w.triangle(n, b, b + 1, b + 2);
            w.triangle(n, b, b + 2, b + 3);
        }
    }
    return finish(buffer);
}

boost::intrusive_ptr<CMesh> createSphereMesh(std::uint32_t vertexAttributeMask, video::IVideoDriver* driver,
                                             float radius, std::uint32_t polyCountX, std::uint32_t polyCountY)
{
    // Held in 64 bits so that the product of two large 32-bit counts below cannot overflow.
    std::uint64_t x = polyCountX < 2 ? 2 : polyCountX;
    std::uint64_t y = polyCountY < 2 ? 2 : polyCountY;
    // Keep every index within 16 bits.
    std::uint64_t pitch = x + 1;
    // The larger side is reduced. For 200 x 200 the pitch stays 201 and y drops to 32767 / 201 =
    // 163, giving 163 * 201 + 2 = 32765 vertices.
    if (x * y > 32767)
    {
        if (x > y)
        {
            // For 300 x 200 the pitch becomes 32767 / 200 = 163 and x becomes 162, one less than
            // the pitch because each row repeats its first vertex.
            pitch = 32767 / y;
            x = pitch > 0 ? pitch - 1 : 0;
        }
        else
            y = 32767 / pitch;
    }
    // Only the reduction can lead here, as both counts started at 2 or more. For 20000 x 20000 it
    // leaves y = 32767 / 20001 = 1, so the request is refused.
    if (x < 2 || y < 2)
    {
        os::Printer::logf(ELL_ERROR, "Sphere of %u x %u segments not built: fewer than 2 segments on a side",
                          polyCountX, polyCountY);
        return nullptr;
    }
    const auto X = static_cast<std::uint32_t>(x);
    const auto Y = static_cast<std::uint32_t>(y);
    const auto P = static_cast<std::uint32_t>(pitch);
    // Y rows of P vertices plus two poles. The Y - 1 bands take 6X indices each and the two caps
    // 3X each, which adds up to 6XY.
    const boost::intrusive_ptr<CMeshBuffer> buffer =
        createBuffer(vertexAttributeMask, driver, Y * P + 2, 6 * X * Y);
    if (!buffer)
        return nullptr;
    {
        SBufferWriter w(*buffer, true, true, true);
        if (!w.valid())
            return nullptr;
        std::uint32_t n = 0;
        // Joins each row to the one below it, P vertices further on, with two triangles per
        // segment.
        for (std::uint32_t r = 0; r + 1 < Y; ++r)
        {
            const std::uint32_t l = r * P;
            for (std::uint32_t q = 0; q + 1 < X; ++q)
            {
                const std::uint32_t k = l + q;
                w.triangle(n, k + P, k, k + 1);
                w.triangle(n, k + P, k + 1, k + 1 + P);
            }
            // The last segment ends on the row's repeated vertex l + X, not on vertex l, so that u
            // runs up to 1 there instead of falling back to 0.
            w.triangle(n, l + X - 1 + P, l + X - 1, l + X);
            w.triangle(n, l + X - 1 + P, l + X, l + X + P);
        }
        // The poles sit after the rows: T is the top one, B the bottom one, and L is the first
        // vertex of the last row.
        const std::uint32_t T = Y * P;
        const std::uint32_t B = T + 1;
        const std::uint32_t L = (Y - 1) * P;
        for (std::uint32_t q = 0; q + 1 < X; ++q)
        {
            w.triangle(n, T, q + 1, q);
            w.triangle(n, L + q, L + q + 1, B);
        }
        w.triangle(n, T, X, X - 1);
        w.triangle(n, L + X - 1, L, B);

        const float angleX = 2.0f * static_cast<float>(Pi) / static_cast<float>(X);
        const float angleY = static_cast<float>(Pi) / static_cast<float>(Y);
        const video::SColor colour(255, 255, 255, 100);
        double ay = 0.0;
        std::uint32_t i = 0;
        for (std::uint32_t r = 0; r < Y; ++r)
        {
            // Advanced before use, so the first row lies one step below the top pole. With Y = 4
            // the rows are at 45, 90, 135 and 180 degrees.
            ay += angleY;
            const double sinAy = std::sin(ay);
            double ax = 0.0;
            for (std::uint32_t q = 0; q < X; ++q)
            {
                const vector3df position(static_cast<float>(radius * std::cos(ax) * sinAy),
                                         static_cast<float>(radius * std::cos(ay)),
                                         static_cast<float>(radius * std::sin(ax) * sinAy));
                // The sphere is centred on the origin, so the direction of a position is also its
                // normal.
                const vector3df normal = normalised(position);
                float u;
                if (r == 0)
                {
                    // With very many rows the first one is so near the pole that its normal rounds
                    // to vertical; u is then set to the middle instead of being derived from the
                    // angle.
                    if (normal.Y == 1.0f || normal.Y == -1.0f)
                        u = 0.5f;
                    else
                    {
                        // Dividing by the sine of the row angle leaves the cosine of the angle
                        // around the axis. Rounding can push it slightly past 1, where acos would
                        // give NaN, hence the clamp that follows.
                        double c = normal.X / sinAy;
                        c = c < -1.0 ? -1.0 : (c > 1.0 ? 1.0 : c);
                        // Flipped in double before it is stored, like every other coordinate.
                        double d = std::acos(c) / (2.0 * Pi);
                        // acos covers only half a turn, so the sign of Z picks the half. At 90
                        // degrees u is 0.25; at 270 degrees acos gives 0.25 again and the flip
                        // makes it 0.75.
                        if (normal.Z < 0.0f)
                            d = 1.0 - d;
                        u = static_cast<float>(d);
                    }
                }
                else
                    u = w.texCoordU(i - P);
                w.position(i, position);
                w.normal(i, normal);
                w.texCoord(i, u, static_cast<float>(ay / Pi));
                w.colour(i, colour);
                ++i;
                ax += angleX;
            }
            // The seam: the row's first vertex again, at u = 1.
            const std::uint32_t first = i - X;
            w.position(i, w.position(first));
            w.normal(i, normalised(w.position(first)));
            w.texCoord(i, 1.0f, static_cast<float>(ay / Pi));
            w.colour(i, colour);
            ++i;
        }
        // Each pole is a single vertex shared by its whole cap, so it gets the middle u of 0.5.
        w.position(T, vector3df(0, radius, 0));
        w.normal(T, vector3df(0, 1, 0));
        w.texCoord(T, 0.5f, 0.0f);
        w.colour(T, colour);
        w.position(B, vector3df(0, -radius, 0));
        w.normal(B, vector3df(0, -1, 0));
        w.texCoord(B, 0.5f, 1.0f);
        w.colour(B, colour);
    }
    return finish(buffer);
}

boost::intrusive_ptr<CMesh> createCylinderMesh(std::uint32_t vertexAttributeMask, video::IVideoDriver* driver,
                                               float radius, float length, std::uint32_t tesselation,
                                               const video::SColor& color, bool closeTop, float oblique)
{
    // Four vertices per step and 16-bit indices.
    if (tesselation == 0 || tesselation > 16383)
    {
        os::Printer::logf(ELL_ERROR, "Cylinder of tessellation %u not built", tesselation);
        return nullptr;
    }
    const std::uint32_t t = tesselation;
    // Two ring points per step, each with a bottom and a top vertex. At the limit of 16383 steps n
    // is 65532, so the top centre's index n + 1 = 65533 still fits in 16 bits.
    const std::uint32_t n = 4 * t;
    // The 2t side quads take 12t indices and each disc 6t, so an open cylinder needs 18t and a
    // closed one 24t. The extra vertices are the disc centres.
    const boost::intrusive_ptr<CMeshBuffer> buffer =
        createBuffer(vertexAttributeMask, driver, closeTop ? n + 2 : n + 1, closeTop ? 24 * t : 18 * t);
    if (!buffer)
        return nullptr;
    {
        SBufferWriter w(*buffer, true, true, true);
        if (!w.valid())
            return nullptr;
        const float s = 1.0f / static_cast<float>(t);
        const float step = 2.0f * static_cast<float>(Pi) * s;
        float u = 0.0f;
        for (std::uint32_t j = 0; j < t; ++j)
        {
            const std::uint32_t k = 4 * j;
            const float a = static_cast<float>(j) * step;
            const float b = a + step / 2.0f;
            // Order within a step is bottom, top, bottom, top, so even vertex indices lie at y 0
            // and odd ones at `length`. The index loops below rely on this.
            const vector3df corners[4] = {
                vector3df(radius * std::cos(a), 0, radius * std::sin(a)),
                vector3df(radius * std::cos(a) + oblique, length, radius * std::sin(a)),
                vector3df(radius * std::cos(b), 0, radius * std::sin(b)),
                vector3df(radius * std::cos(b) + oblique, length, radius * std::sin(b))};
            // The second pair lies half a step further round. With four steps s is 0.25, so step 1
            // gets u values 0.25, 0.25, 0.375 and 0.375.
            const float texU[4] = {u, u, u + s / 2.0f, u + s / 2.0f};
            for (std::uint32_t c = 0; c < 4; ++c)
            {
                w.position(k + c, corners[c]);
                w.normal(k + c, normalised(corners[c]));
                w.texCoord(k + c, texU[c], static_cast<float>(c & 1u));
                w.colour(k + c, color);
            }
            u += s;
        }
        w.position(n, vector3df(0, 0, 0));
        w.normal(n, vector3df(0, -1, 0));
        w.texCoord(n, 1, 1);
        w.colour(n, color);
        if (closeTop)
        {
            w.position(n + 1, vector3df(oblique, length, 0));
            w.normal(n + 1, vector3df(0, 1, 0));
            w.texCoord(n + 1, 0, 0);
            w.colour(n + 1, color);
        }
        std::uint32_t m = 0;
        // Moves by 2, one ring point at a time, and stops before the last point, whose quad must
        // wrap round to vertices 0 and 1.
        for (std::uint32_t i = 0; i + 4 <= n; i += 2)
        {
            w.triangle(m, i + 2, i, i + 1);
            w.triangle(m, i + 2, i + 1, i + 3);
        }
        w.triangle(m, 0, n - 2, n - 1);
        w.triangle(m, 0, n - 1, 1);
        // Fan around the bottom centre n over the even vertices; the triangle after it closes the
        // ring.
        for (std::uint32_t i = 0; i + 4 <= n; i += 2)
            w.triangle(m, n, i, i + 2);
        w.triangle(m, n, n - 2, 0);
        if (closeTop)
        {
            // Starts at 1 to walk the odd, upper vertices around the top centre n + 1.
            for (std::uint32_t i = 1; i + 3 <= n; i += 2)
                w.triangle(m, i, n + 1, i + 2);
            w.triangle(m, n - 1, n + 1, 1);
        }
    }
    return finish(buffer);
}

boost::intrusive_ptr<CMesh> createArrowMesh(std::uint32_t vertexAttributeMask, video::IVideoDriver* driver,
                                            std::uint32_t tesselationCylinder, std::uint32_t tesselationCone,
                                            float height, float cylinderHeight, float widthCylinder,
                                            float widthCone, video::SColor vtxColor0, video::SColor vtxColor1)
{
    // The head's largest index is 2m + 1, which 16-bit indices hold up to m = 32767.
    if (tesselationCone == 0 || tesselationCone > 32767)
    {
        os::Printer::logf(ELL_ERROR, "Arrow with a cone of tessellation %u not built", tesselationCone);
        return nullptr;
    }
    // The cylinder builder checks and logs its own tessellation, so a null shaft is simply passed
    // on. Its top stays open because the head's base is placed at that height.
    const boost::intrusive_ptr<CMesh> shaft =
        createCylinderMesh(vertexAttributeMask, driver, widthCylinder, cylinderHeight, tesselationCylinder,
                           vtxColor0, false, 0.0f);
    if (!shaft)
        return nullptr;
    const std::uint32_t m = tesselationCone;
    // A ring of 2m points plus the tip and the base centre. The cone and its base have 2m
    // triangles each, hence 12m indices.
    const boost::intrusive_ptr<CMeshBuffer> head =
        createBuffer(vertexAttributeMask, driver, 2 * m + 2, 12 * m);
    if (!head)
        return nullptr;
    {
        SBufferWriter w(*head, false, true, true);
        if (!w.valid())
            return nullptr;
        const float step = 2.0f * static_cast<float>(Pi) / static_cast<float>(m);
        for (std::uint32_t j = 0; j < m; ++j)
        {
            const float a = static_cast<float>(j) * step;
            const float angles[2] = {a, a + step / 2.0f};
            for (std::uint32_t c = 0; c < 2; ++c)
            {
                const vector3df p(widthCone * std::cos(angles[c]), 0, widthCone * std::sin(angles[c]));
                w.position(2 * j + c, p);
                w.normal(2 * j + c, normalised(vector3df(p.X, 0, p.Z)));
                w.colour(2 * j + c, vtxColor1);
            }
        }
        const std::uint32_t tip = 2 * m;
        // The head is built with its base at y 0 and raised later. With `height` 5 and
        // `cylinderHeight` 3 the tip is written at 2 and ends at 5.
        w.position(tip, vector3df(0, height - cylinderHeight, 0));
        w.normal(tip, vector3df(0, 1, 0));
        w.colour(tip, vtxColor1);
        w.position(tip + 1, vector3df(0, 0, 0));
        w.normal(tip + 1, vector3df(0, -1, 0));
        w.colour(tip + 1, vtxColor0);
        std::uint32_t k = 0;
        // Sides of the cone, each joining two neighbouring ring points to the shared tip; the last
        // triangle wraps from tip - 1 to 0.
        for (std::uint32_t i = 0; i + 1 < 2 * m; ++i)
            w.triangle(k, i, tip, i + 1);
        w.triangle(k, tip - 1, tip, 0);
        // The base reuses the ring vertices, so its rim keeps their sideways normals and
        // vtxColor1, while its centre has a downward normal and vtxColor0.
        for (std::uint32_t i = 0; i + 1 < 2 * m; ++i)
            w.triangle(k, tip + 1, i, i + 1);
        w.triangle(k, tip + 1, tip - 1, 0);
    }
    const boost::intrusive_ptr<CMesh> headMesh = finish(head);
    for (std::uint32_t b = 0; b < headMesh->getMeshBufferCount(); ++b)
    {
        const boost::intrusive_ptr<CMeshBuffer> buffer = headMesh->getMeshBuffer(b);
        {
            // Asks for no optional views, as raising the head changes positions only. The inner
            // block ends this writer before the buffer is added to the shaft's mesh.
            SBufferWriter w(*buffer, false, false, false);
            const std::uint32_t count = buffer->getVertexStreams()->getVertexCount();
            // Testing valid() in the loop condition keeps the unchecked position read away from a
            // buffer that could not be mapped.
            for (std::uint32_t i = 0; w.valid() && i < count; ++i)
            {
                vector3df p = w.position(i);
                p.Y += cylinderHeight;
                w.position(i, p);
            }
        }
        shaft->addMeshBuffer(buffer, nullptr, nullptr);
    }
    // The box computed by the cylinder builder covers the shaft alone, so it is computed again now
    // that the head is included.
    shaft->recalculateBoundingBox();
    return shaft;
}

boost::intrusive_ptr<CMesh> createHillPlaneMesh(
    std::uint32_t vertexAttributeMask, video::IVideoDriver* driver, const core::dimension2d<float>& tileSize,
    const core::dimension2d<std::uint32_t>& tileCount, const boost::intrusive_ptr<video::CMaterial>& material,
    const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map, float hillHeight,
    const core::dimension2d<float>& countHills, const core::dimension2d<float>& textureRepeatCount)
{
    const std::uint64_t W = tileCount.Width;
    const std::uint64_t H = tileCount.Height;
    // No tiles would divide by zero; more than 16-bit indices do not fit the buffer.
    if (W == 0 || H == 0 || (W + 1) * (H + 1) > 65536)
    {
        os::Printer::logf(ELL_ERROR, "Hill plane of %u x %u tiles not built", tileCount.Width,
                          tileCount.Height);
        return nullptr;
    }
    const auto w32 = static_cast<std::uint32_t>(W);
    const auto h32 = static_cast<std::uint32_t>(H);
    // One more vertex than tiles in each direction. 255 x 255 tiles give exactly 65536 vertices,
    // whose last index 65535 is the largest 16-bit value.
    const boost::intrusive_ptr<CMeshBuffer> buffer =
        createBuffer(vertexAttributeMask, driver, (w32 + 1) * (h32 + 1), 6 * w32 * h32);
    if (!buffer)
        return nullptr;
    {
        SBufferWriter w(*buffer, true, true, true);
        if (!w.valid())
            return nullptr;
        // Hill counts below 0.01, zero and negative ones included, are treated as 1.
        const float hx = countHills.Width < 0.01f ? 1.0f : countHills.Width;
        const float hy = countHills.Height < 0.01f ? 1.0f : countHills.Height;
        // Half the extent of the plane. It is subtracted to centre the plane, and it also scales
        // the hill formula.
        const float x0 = 0.5f * tileSize.Width * static_cast<float>(w32);
        const float z0 = 0.5f * tileSize.Height * static_cast<float>(h32);
        const float stepU = textureRepeatCount.Width / static_cast<float>(w32);
        const float stepV = textureRepeatCount.Height / static_cast<float>(h32);
        const float pi = static_cast<float>(Pi);
        float sx = 0.0f;
        float su = 0.0f;
        for (std::uint32_t x = 0; x <= w32; ++x)
        {
            float sy = 0.0f;
            float sv = 0.0f;
            for (std::uint32_t y = 0; y <= h32; ++y)
            {
                // Vertices are stored column by column: y runs fastest, and one step in x is h32 +
                // 1 vertices.
                const std::uint32_t i = x * (h32 + 1) + y;
                float e = 0.0f;
                // (sx - x0) / x0 runs from -1 to 1, so hx is the number of full sine waves across
                // the width. With one hill, the point halfway between centre and right edge on the
                // middle line reaches the full `hillHeight`. The flat case skips the divisions,
                // which need non-zero tile sizes.
                if (hillHeight != 0.0f)
                    e = std::sin(hx * pi * (sx - x0) / x0) * hillHeight * std::cos(hy * pi * (sy - z0) / z0);
                w.position(i, vector3df(sx - x0, e, sy - z0));
                // v falls as z grows: it starts at 1 and ends at 1 minus the repeat count.
                w.texCoord(i, su, 1.0f - sv);
                w.colour(i, video::SColor(0xFFFFFFFFu));
                sy += tileSize.Height;
                sv += stepV;
            }
            sx += tileSize.Width;
            su += stepU;
        }
        std::uint32_t n = 0;
        for (std::uint32_t x = 0; x < w32; ++x)
            for (std::uint32_t y = 0; y < h32; ++y)
            {
                // The tile's lowest vertex. With h32 = 2, the tile at x 1, y 0 has k = 3 and gives
                // triangles 3,4,6 and 4,7,6.
                const std::uint32_t k = x * (h32 + 1) + y;
                w.triangle(n, k, k + 1, k + h32 + 1);
                w.triangle(n, k + 1, k + h32 + 2, k + h32 + 1);
            }
        // Runs after the index loop because it reads the finished triangles back, and is skipped
        // when the mask has no normals. Each triangle overwrites the normals of its corners, so a
        // shared vertex keeps that of the last triangle using it.
        if (w.hasNormals())
            for (std::uint32_t t = 0; t < n; t += 3)
            {
                const std::uint32_t a = w.index(t), b = w.index(t + 1), c = w.index(t + 2);
                const vector3df p0 = w.position(a), p1 = w.position(b), p2 = w.position(c);
                const vector3df normal = normalised((p2 - p0).crossProduct(p1 - p0));
                w.normal(a, normal);
                w.normal(b, normal);
                w.normal(c, normal);
            }
    }
    return finish(buffer, material, map);
}

boost::intrusive_ptr<CMesh> createTerrainMesh(const boost::intrusive_ptr<video::CImage>&,
                                              const boost::intrusive_ptr<video::CImage>&,
                                              const core::dimension2d<float>&, float, video::IVideoDriver*,
                                              const core::dimension2d<std::int32_t>&, bool)
{
    return nullptr;
}

} // namespace scene
} // namespace vitrel

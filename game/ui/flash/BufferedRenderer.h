#pragma once

#include "engine/video/CPrimitiveStream.h"
#include "engine/video/ERenderStates.h"
#include "flashrt/array.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace vitrel
{
namespace video
{
class CMaterial;
class CMaterialRenderer;
class CVertexStreams;
class ITexture;
class IVideoDriver;
} // namespace video
} // namespace vitrel

namespace flashrt
{

class player_context;

/// The one vertex format of all Flash drawing, in memory and as the GPU stream layout: texture
/// coordinates, colour bytes r, g, b, a, then the position, whose z is the mask depth.
struct Vertex
{
    float u;
    float v;
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;
    std::uint8_t a;
    float x;
    float y;
    float z;
};

static_assert(sizeof(Vertex) == 24, "the Flash vertex is 24 bytes");

/// Collects the vertices of consecutive Flash draws in one client-side vertex array and one
/// 16-bit index array and hands a whole batch to the driver when the texture, the primitive type,
/// the blend mode or the mask state changes, or when the batch is full. Owns the table of
/// materials, one per Flash blend mode (ids 0 to 16). Main thread only.
class BufferedRenderer
{
public:
    /// One pending draw call. Index values count from the batch's first vertex.
    struct Batch
    {
        std::uint16_t m_primitive = vitrel::video::EPT_TRIANGLE_STRIP;
        int m_first_vertex = 0;
        int m_first_index = 0;
        int m_vertex_count = 0;
        int m_index_count = 0;
    };

    /// One entry of the blend-mode table; parameter ids are 0xFFFF when the effect lacks them.
    /// `m_solid_material` draws the same blend without sampling (the effect's technique named
    /// like the entry's with "_solid" appended); null when the effect has none.
    struct MaterialData
    {
        boost::intrusive_ptr<vitrel::video::CMaterialRenderer> m_renderer;
        boost::intrusive_ptr<vitrel::video::CMaterial> m_material;
        boost::intrusive_ptr<vitrel::video::CMaterial> m_solid_material;
        std::uint16_t m_texture_param = 0xFFFF;
        std::uint16_t m_color_param = 0xFFFF;
    };

    /// Blend-mode ids 0 to 16: the SWF modes, 15 for mask shapes, 16 for wire frame.
    static const int BlendModeCount = 17;
    static const int MaskBlendMode = 15;
    static const int WireFrameBlendMode = 16;
    /// Vertices one batch may hold: its indices must fit in 16 bits.
    static const int MaxBatchVertices = 65536;

    /// `driver` is not held; it must outlive the batcher.
    explicit BufferedRenderer(vitrel::video::IVideoDriver* driver);
    ~BufferedRenderer();
    BufferedRenderer(const BufferedRenderer&) = delete;
    BufferedRenderer& operator=(const BufferedRenderer&) = delete;

    /// Fills entry `id` with a new material of `renderer` on `technique`; a technique the effect
    /// lacks is logged and the material keeps its default technique. When the effect also has
    /// `technique` + "_solid", the entry's solid material is made on it.
    void createBlendModeMaterial(const boost::intrusive_ptr<vitrel::video::CMaterialRenderer>& renderer,
                                 int id, const char* technique);

    /// Flushes when the texture changes, then makes it current (null binds no texture).
    void setTexture(const boost::intrusive_ptr<vitrel::video::ITexture>& texture);
    const boost::intrusive_ptr<vitrel::video::ITexture>& getTexture() const { return m_texture; }
    /// The texture of solid fills (an alpha texture whose every texel is 255): batches drawn with
    /// it use their entry's solid material, which gives the same colours without sampling.
    void setSolidTexture(const boost::intrusive_ptr<vitrel::video::ITexture>& texture)
    {
        m_solid_texture = texture;
    }

    /// Appends the stream set's vertex count of vertices (read from its buffer) with sequential
    /// indices; consecutive strips are joined by degenerate triangles. A strip too long for
    /// 16-bit indices is queued in pieces.
    void queueBuffer(const boost::intrusive_ptr<vitrel::video::CVertexStreams>& streams,
                     vitrel::video::E_PRIMITIVE_TYPE primitive);
    /// Appends `n` vertices and `m` indices (counting from the first of them) as triangles. The
    /// caller has checked that every index is below `n`.
    void queueIndexedTriangles(const Vertex* vertices, int n, const std::uint16_t* indices, int m);
    /// Draws the current batch, if it has vertices.
    void flush();

    /// Puts mask state 0 (none), 1 (writing mask shapes) or 2 (drawing through a mask) on the
    /// material of the current blend mode.
    void applyMaskState(int state);

    /// The entry that draws blend mode `id`: its own when it has a material, else entry 0.
    MaterialData& getEntry(int id);
    /// The entry of the current blend mode (entry 0 when it has none).
    MaterialData& getCurrentEntry() { return getEntry(m_blend_mode); }
    MaterialData& getRawEntry(int id) { return m_materials[id]; }

    /// Rewinds to one empty batch at the start of the arrays (frame start).
    void rewind();
    /// Buffer mode 1 keeps earlier batches of the frame in place; grows the arrays to `n`
    /// vertices when they are smaller. Flushes nothing.
    void setBufferCapacity(int mode, int n);

    void setWireFrame(bool on) { m_wire_frame = on; }
    bool getWireFrame() const { return m_wire_frame; }
    void setContext(player_context* context) { m_context = context; }
    int getBlendMode() const { return m_blend_mode; }
    void setBlendMode(int id) { m_blend_mode = id; }
    int getCapacity() const { return m_capacity; }
    int getBufferMode() const { return m_buffer_mode; }
    const Batch& getCurrentBatch() const { return m_batches[m_current_batch]; }
    int getCurrentBatchIndex() const { return m_current_batch; }
    const array<Vertex>& getVertices() const { return m_vertices; }
    const array<std::uint16_t>& getIndices() const { return m_indices; }

private:
    /// Makes room for `needed` vertices and 2 × `needed` indices, pointing the buffer at the
    /// (possibly moved) vertex array.
    void grow(int needed);
    /// Moves past the batch just drawn: the next batch follows it (buffer mode 1), else batch 0
    /// starts again at the arrays' start.
    void advance();
    /// `queueBuffer` for at most `MaxBatchVertices` − 2 vertices.
    void queueStrip(const Vertex* vertices, int n, vitrel::video::E_PRIMITIVE_TYPE primitive);
    Batch& current() { return m_batches[m_current_batch]; }

    int m_buffer_mode = 0;
    bool m_wire_frame = false;
    int m_current_batch = 0;
    int m_capacity = 0;
    boost::intrusive_ptr<vitrel::video::CVertexStreams> m_streams;
    vitrel::video::CPrimitiveStream m_primitives;
    array<Batch> m_batches;
    array<Vertex> m_vertices;
    array<std::uint16_t> m_indices;
    vitrel::video::IVideoDriver* m_driver;
    player_context* m_context = nullptr;
    MaterialData m_materials[BlendModeCount];
    boost::intrusive_ptr<vitrel::video::ITexture> m_texture;
    boost::intrusive_ptr<vitrel::video::ITexture> m_solid_texture;
    int m_blend_mode = 0;
};

/// Render-state writes on pass 0 of a material's current technique; each marks the pass changed
/// only when the value differs. The polygon mode is set for front and back faces.
void setPassDepthFunc(vitrel::video::CMaterial* material, vitrel::video::E_COMPARE_FUNC function);
void setPassPolygonMode(vitrel::video::CMaterial* material, vitrel::video::E_POLYGON_MODE mode);
void setPassLineWidth(vitrel::video::CMaterial* material, float width);

/// Describes the three streams of `Vertex` (Position at 12, TexCoord0 at 0, Color0 at 8, stride
/// 24) over `buffer` in `streams`.
void setFlashVertexStreams(vitrel::video::CVertexStreams& streams,
                           const boost::intrusive_ptr<vitrel::video::IBuffer>& buffer);

} // namespace flashrt

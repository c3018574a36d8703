/*
 * Builds and draws a fixed mesh of eight vertices and twelve indices whose positions change while
 * the rest stays as built. Create fills the buffers and describes the vertex layout; WritePosition
 * then overwrites the position bytes of one vertex, and Draw submits what the buffers hold. The
 * offsets in Create and WritePosition and the value of VERTEX_SIZE describe one layout and must
 * change together.
 */
#include "game/fx/RayQuads.h"

#include "engine/core/matrix4.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CPrimitiveStream.h"
#include "engine/video/CVertexStreams.h"
#include "engine/video/IBuffer.h"
#include "engine/video/IVideoDriver.h"

#include <cstring>

using namespace vitrel;

namespace RayQuads
{

void Create(video::IVideoDriver* driver, const float (&texCoords)[NUM_VERTICES][2],
            const std::uint16_t (&indices)[NUM_INDICES], boost::intrusive_ptr<video::CVertexStreams>& streams,
            boost::intrusive_ptr<video::IBuffer>& vertexBuffer,
            boost::intrusive_ptr<video::IBuffer>& indexBuffer)
{
    streams = video::CVertexStreams::allocate((1u << video::EVA_TEXCOORD0) | (1u << video::EVA_COLOR0));
    if (!driver || !streams)
        return;

    auto* vertices = new std::uint8_t[NUM_VERTICES * VERTEX_SIZE];
    for (int i = 0; i < NUM_VERTICES; ++i)
    {
        // The 24 bytes are 12 for the position, 8 for the texture coordinate and 4 for the colour,
        // so vertex 3 starts at byte 72, its texture coordinate at 84 and its colour at 92.
        std::uint8_t* vertex = vertices + i * VERTEX_SIZE;
        std::memset(vertex, 0, 12);
        std::memcpy(vertex + 12, texCoords[i], sizeof(texCoords[i]));
        std::memset(vertex + 20, 255, 4);
    }
    vertexBuffer = driver->createBuffer(video::EBT_VERTEX, video::EBU_CLIENT_MEMORY, 0, nullptr, true);
    // The array is handed to the buffer here and not deleted in this function; the index data
    // below goes the same way.
    vertexBuffer->reset(NUM_VERTICES * VERTEX_SIZE, vertices, true);
    struct SLayout
    {
        video::E_VERTEX_ATTRIBUTE Attribute;
        std::uint32_t Offset;
        std::uint16_t ValueType;
        std::uint16_t Components;
    };
    const SLayout layout[3] = {{video::EVA_POSITION, 0, video::EVAVT_FLOAT, 3},
                               {video::EVA_TEXCOORD0, 12, video::EVAVT_FLOAT, 2},
                               {video::EVA_COLOR0, 20, video::EVAVT_UBYTE, 4}};
    for (const SLayout& entry : layout)
    {
        if (video::SVertexStream* stream = streams->getStream(entry.Attribute))
        {
            stream->Buffer = vertexBuffer;
            stream->Offset = entry.Offset;
            stream->ValueType = entry.ValueType;
            stream->ComponentCount = entry.Components;
            stream->Stride = VERTEX_SIZE;
            streams->updateHomogeneityInternal(false);
        }
    }
    streams->setVertexCount(NUM_VERTICES);

    // `indices` is a reference to an array, so sizeof gives all 24 bytes (12 indices of 2 bytes),
    // not the size of a pointer.
    auto* indexData = new std::uint8_t[sizeof(indices)];
    std::memcpy(indexData, indices, sizeof(indices));
    indexBuffer = driver->createBuffer(video::EBT_INDEX, video::EBU_CLIENT_MEMORY, 0, nullptr, true);
    indexBuffer->reset(sizeof(indices), indexData, true);
}

void WritePosition(std::uint8_t* vertices, int index, const core::vector3d<float>& position)
{
    // `index` is not checked and must be 0 to 7. The copy covers 12 bytes, so the texture
    // coordinate and colour behind them survive.
    const float xyz[3] = {position.X, position.Y, position.Z};
    std::memcpy(vertices + index * VERTEX_SIZE, xyz, sizeof(xyz));
}

void Draw(video::IVideoDriver* driver, const core::CMatrix4<float>& world,
          const boost::intrusive_ptr<video::CMaterial>& material,
          const boost::intrusive_ptr<video::CVertexStreams>& streams,
          const boost::intrusive_ptr<video::IBuffer>& indexBuffer)
{
    driver->setTransform(video::ETS_WORLD, world);
    driver->setMaterial(material, material ? material->getTechnique() : 255, nullptr);
    // Twelve indices as a triangle list make four triangles, two for each quad.
    const video::CPrimitiveStream primitives(indexBuffer, 0, NUM_INDICES, 0, NUM_VERTICES, video::EIT_16BIT,
                                             video::EPT_TRIANGLES);
    driver->draw(streams, primitives, nullptr, nullptr);
}

} // namespace RayQuads

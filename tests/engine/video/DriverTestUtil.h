#pragma once

#include "engine/video/CNullDriver.h"
#include "engine/video/CPrimitiveStream.h"
#include "engine/video/CVertexStreams.h"

#include <cstring>
#include <vector>

namespace vitrel
{
namespace test
{

/// A null driver that keeps what reaches the implementation: every `drawImpl` with a copy of the
/// vertex and index bytes it would read, and every `flush`; and, in call order, each world
/// transform set and each draw with the material current at that moment.
class CRecordingNullDriver : public video::CNullDriver
{
public:
    struct SDraw
    {
        const video::CVertexStreams* Streams;
        video::CPrimitiveStream Primitives;
        std::uint32_t VertexCount;
        /// Bytes of the buffer of the first stream, and of the colour buffer when it differs.
        std::vector<std::uint8_t> Vertices;
        std::vector<std::uint8_t> Colours;
        std::vector<std::uint16_t> Indices;
        core::CMatrix4<float> World, View, Projection;
    };

    enum class ECall
    {
        World,
        Draw
    };
    struct SCall
    {
        ECall Kind;
        const video::CMaterial* Material;
    };

    explicit CRecordingNullDriver(IDevice* device = nullptr) : CNullDriver(device) {}
    /// With a shader manager of the caller's (owned), started with one dynamic light.
    CRecordingNullDriver(IDevice* device, video::IShaderManager* manager) : CNullDriver(device, manager)
    {
        init(1, 1, 0);
    }

    bool drawImpl(const boost::intrusive_ptr<const video::CVertexStreams>& streams,
                  const video::CPrimitiveStream& primitives, video::CDriverBinding**) override
    {
        SDraw draw{streams.get(),
                   primitives,
                   streams->getVertexCount(),
                   {},
                   {},
                   {},
                   getTransform(video::ETS_WORLD),
                   getTransform(video::ETS_VIEW),
                   getTransform(video::ETS_PROJECTION)};
        const video::SVertexStream* first = streams->getStreams();
        draw.Vertices = bytesOf(first->Buffer);
        const video::SVertexStream* colour = streams->getStream(video::EVA_COLOR0);
        if (colour && colour->Buffer != first->Buffer)
            draw.Colours = bytesOf(colour->Buffer);
        if (primitives.IndexBuffer)
        {
            const std::vector<std::uint8_t> bytes = bytesOf(primitives.IndexBuffer);
            draw.Indices.resize(bytes.size() / 2);
            if (!draw.Indices.empty())
                std::memcpy(draw.Indices.data(), bytes.data(), draw.Indices.size() * 2);
        }
        draws.push_back(draw);
        calls.push_back({ECall::Draw, getCurrentMaterial()});
        return false;
    }

    void setTransform(video::E_TRANSFORMATION_STATE state, const core::CMatrix4<float>& matrix) override
    {
        if (state == video::ETS_WORLD)
            calls.push_back({ECall::World, getCurrentMaterial()});
        CNullDriver::setTransform(state, matrix);
    }

    void flush() override
    {
        ++flushes;
        CNullDriver::flush();
    }

    std::vector<SDraw> draws;
    std::vector<SCall> calls;
    int flushes = 0;

private:
    static std::vector<std::uint8_t> bytesOf(const boost::intrusive_ptr<video::IBuffer>& buffer)
    {
        if (!buffer || !buffer->getData())
            return {};
        const std::uint8_t* data = static_cast<const std::uint8_t*>(buffer->getData());
        return std::vector<std::uint8_t>(data, data + buffer->getSize());
    }
};

} // namespace test
} // namespace vitrel

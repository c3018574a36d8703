#pragma once

// GLSL programs and a stream helper shared by the OpenGL ES 2 draw tests and benchmarks. Header
// only.

#include "engine/video/CVertexStreams.h"
#include "engine/video/IBuffer.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace vitrel
{
namespace test
{

/// Position and Color0 through the world-view-projection matrix; the colour times uniform "Tint".
inline const char* const ColouredVertex =
    "attribute vec3 Position;\n"
    "attribute vec4 Color0;\n"
    "uniform mat4 WorldViewProjectionMatrix;\n"
    "varying vec4 c;\n"
    "void main() { c = Color0; gl_Position = WorldViewProjectionMatrix * "
    "vec4(Position, 1.0); }\n";
inline const char* const ColouredFragment = "precision mediump float;\n"
                                            "uniform vec4 Tint;\n"
                                            "varying vec4 c;\n"
                                            "void main() { gl_FragColor = c * Tint; }\n";

/// Position, TexCoord0 and Color0; the sampler "Texture" times the colour.
inline const char* const TexturedColouredVertex = "attribute vec3 Position;\n"
                                                  "attribute vec2 TexCoord0;\n"
                                                  "attribute vec4 Color0;\n"
                                                  "uniform mat4 WorldViewProjectionMatrix;\n"
                                                  "varying vec2 uv;\n"
                                                  "varying vec4 c;\n"
                                                  "void main() { uv = TexCoord0; c = Color0; gl_Position = "
                                                  "WorldViewProjectionMatrix * vec4(Position, 1.0); }\n";
inline const char* const TexturedColouredFragment =
    "precision mediump float;\n"
    "uniform sampler2D Texture;\n"
    "varying vec2 uv;\n"
    "varying vec4 c;\n"
    "void main() { gl_FragColor = texture2D(Texture, uv) * c; }\n";

/// Points the stream of `attribute` at `buffer`; false when the streams have no slot for it.
inline bool describeStream(video::CVertexStreams& streams, video::E_VERTEX_ATTRIBUTE attribute,
                           const boost::intrusive_ptr<video::IBuffer>& buffer, std::uint32_t offset,
                           std::uint16_t valueType, std::uint16_t components, std::uint16_t stride)
{
    video::SVertexStream* stream = streams.getStream(attribute);
    if (!stream)
        return false;
    stream->Buffer = buffer;
    stream->Offset = offset;
    stream->ValueType = valueType;
    stream->ComponentCount = components;
    stream->Stride = stride;
    return true;
}

} // namespace test
} // namespace vitrel

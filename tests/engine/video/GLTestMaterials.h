#pragma once

// Small real materials and draws for pixel tests on the OpenGL ES 2 driver: a one-pass material
// whose program paints a constant colour ("Tint") or samples a texture ("Texture"), and
// triangles with positions and texture coordinates (v = 0 is the top of a picture).
#include "engine/core/vector4d.h"
#include "engine/video/CGLSLShader.h"
#include "engine/video/CGLSLShaderCode.h"
#include "engine/video/CGLSLShaderManager.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CPrimitiveStream.h"
#include "engine/video/CVertexStreams.h"
#include "engine/video/IVideoDriver.h"
#include "engine/video/SRenderPass.h"
#include "tools/video/MaterialRendererBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vitrel
{
namespace test
{

const char* const PictureVertexShader =
    "attribute vec3 Position;\n"
    "attribute vec2 TexCoord0;\n"
    "uniform mat4 WorldViewProjectionMatrix;\n"
    "varying vec2 uv;\n"
    "void main() { uv = TexCoord0; gl_Position = WorldViewProjectionMatrix * "
    "vec4(Position, 1.0); }\n";
const char* const TintFragmentShader = "precision mediump float;\n"
                                       "uniform vec4 Tint;\n"
                                       "void main() { gl_FragColor = Tint; }\n";
const char* const TextureFragmentShader = "precision mediump float;\n"
                                          "uniform sampler2D Texture;\n"
                                          "varying vec2 uv;\n"
                                          "void main() { gl_FragColor = texture2D(Texture, uv); }\n";

struct SPictureVertex
{
    float X, Y, Z, U, V;
};

/// A one-pass material over `fragment`; its one parameter (0) is "Texture" when `textured`,
/// else "Tint". With `registered` the program is made through the driver's shader manager (which
/// must be the GLSL one), so that the manager rebuilds it after a lost context.
inline boost::intrusive_ptr<video::CMaterial>
makeMaterial(video::IVideoDriver* driver, const char* fragment, bool textured,
             const video::detail::renderpass::SRenderState& state = {}, bool registered = false)
{
    using namespace video;
    const char* vs[] = {PictureVertexShader, nullptr};
    const char* fs[] = {fragment, nullptr};
    // Codes are known by name to the shader manager: each fragment program gets its own.
    boost::intrusive_ptr<CGLSLShaderCode> vertex(
        new CGLSLShaderCode("picture.vs", vs, EST_VERTEX, driver, true));
    boost::intrusive_ptr<CGLSLShaderCode> pixels(new CGLSLShaderCode(
        textured ? "picture-texture.fs" : "picture-tint.fs", fs, EST_FRAGMENT, driver, true));
    boost::intrusive_ptr<CGLSLShader> shader;
    if (registered)
        shader = static_cast<CGLSLShader*>(
            static_cast<CGLSLShaderManager*>(driver->getShaderManager())
                ->createShader(textured ? "picture-texture" : "picture-tint", vertex, pixels)
                .get());
    else
        shader = new CGLSLShader(1, "picture", vertex, pixels, driver, true);
    EXPECT_TRUE(shader && shader->getProgram() != 0u);
    CMaterialRendererBuilder builder;
    const char* name = textured ? "Texture" : "Tint";
    builder.parameter(name, textured ? ESPT_TEXTURE : ESPT_CONSTANT,
                      textured ? ESPVT_SAMPLER2D : ESPVT_FLOAT4, 1);
    builder.technique("main");
    std::vector<std::uint16_t> bindings;
    for (std::uint16_t i = 0; i < shader->getParameterCount(ESS_VERTEX); ++i)
        bindings.push_back(std::string(shader->getParameter(ESS_VERTEX, i).Name.c_str()) == name ? 0
                                                                                                 : 0xFFFF);
    builder.pass(shader, bindings, state);
    boost::intrusive_ptr<CMaterialRenderer> renderer = builder.build(driver);
    return CMaterial::allocate(renderer, "picture", 0);
}

inline void setTint(const boost::intrusive_ptr<video::CMaterial>& material, float r, float g, float b)
{
    ASSERT_TRUE(material->setParameter(0, 0u, core::vector4d<float>(r, g, b, 1.0f)));
}

/// Draws the triangles of `vertices` (client memory) with `material` through `drawImpl`.
inline void drawTriangles(video::IVideoDriver* driver, const boost::intrusive_ptr<video::CMaterial>& material,
                          std::vector<SPictureVertex> vertices)
{
    using namespace video;
    driver->setMaterial(material, 0, nullptr);
    boost::intrusive_ptr<CVertexStreams> s = CVertexStreams::allocate(1u << EVA_TEXCOORD0);
    boost::intrusive_ptr<IBuffer> buffer = driver->createBuffer(
        EBT_VERTEX, EBU_CLIENT_MEMORY, static_cast<std::uint32_t>(vertices.size() * sizeof(SPictureVertex)),
        vertices.data(), false);
    SVertexStream* position = s->getStream(EVA_POSITION);
    position->Buffer = buffer;
    position->Offset = 0;
    position->ValueType = EVAVT_FLOAT;
    position->ComponentCount = 3;
    position->Stride = sizeof(SPictureVertex);
    SVertexStream* uv = s->getStream(EVA_TEXCOORD0);
    uv->Buffer = buffer;
    uv->Offset = 12;
    uv->ValueType = EVAVT_FLOAT;
    uv->ComponentCount = 2;
    uv->Stride = sizeof(SPictureVertex);
    const auto count = static_cast<std::uint32_t>(vertices.size());
    s->setVertexCount(count);
    ScopedMesaLeakIgnore ignore;
    ASSERT_TRUE(
        driver->drawImpl(s, CPrimitiveStream(nullptr, 0, count, 0, count, EIT_NONE, EPT_TRIANGLES), nullptr));
}

inline void clearTo(video::IVideoDriver* driver, video::SColor colour)
{
    ScopedMesaLeakIgnore ignore;
    driver->setClearColor(colour);
    driver->clearBuffers(3);
}

/// The whole of clip space with the picture's top at v = 0.
inline std::vector<SPictureVertex> wholePicture()
{
    return {{-1, -1, 0.5f, 0, 1}, {1, -1, 0.5f, 1, 1}, {-1, 1, 0.5f, 0, 0},
            {1, -1, 0.5f, 1, 1},  {1, 1, 0.5f, 1, 0},  {-1, 1, 0.5f, 0, 0}};
}

/// The upper half of clip space (y > 0).
inline std::vector<SPictureVertex> upperHalf()
{
    return {{-1, 0, 0.5f, 0, 0}, {1, 0, 0.5f, 0, 0}, {-1, 1, 0.5f, 0, 0},
            {1, 0, 0.5f, 0, 0},  {1, 1, 0.5f, 0, 0}, {-1, 1, 0.5f, 0, 0}};
}

} // namespace test
} // namespace vitrel

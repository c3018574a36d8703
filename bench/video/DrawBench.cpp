/*
 * Measures what the driver adds to each draw by issuing the same small indexed draw through
 * `drawImpl` and then as bare `glDrawElements`. Set-up follows the chain of dependencies: window
 * and its context, driver, shader, renderer, material, then vertex and index buffers. The material
 * is set once, before timing, so the loop holds draws alone. The bare draws set up no OpenGL state
 * themselves and depend on what the driver's draws left bound.
 */
#include "bench/BaselineRatio.h"
#include "engine/video/CGLSLShader.h"
#include "engine/video/CGLSLShaderCode.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/COpenGLES2Driver.h"
#include "engine/video/CPrimitiveStream.h"
#include "engine/video/CVertexStreams.h"
#include "platform/GLWindow.h"
#include "tools/video/MaterialRendererBuilder.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace vitrel;
using namespace vitrel::video;

namespace
{

constexpr int DrawCount = 10000;

const char* const VertexSource =
    "attribute vec3 Position;\n"
    "uniform mat4 WorldViewProjectionMatrix;\n"
    "void main() { gl_Position = WorldViewProjectionMatrix * vec4(Position, 1.0); }\n";
const char* const FragmentSource = "precision mediump float;\n"
                                   "uniform vec4 Tint;\n"
                                   "void main() { gl_FragColor = Tint; }\n";

/// 10 000 draws of one small indexed triangle pair with one committed material through the
/// driver's draw path; `vs_glDrawElements` is its time over the same draws issued bare on the
/// same program and buffers.
void drawCommittedMaterial(benchmark::State& state)
{
    // The last argument, 0, keeps a value already present in the environment, so another video
    // driver can be chosen from outside. It has to come before the window, because SDL reads the
    // variable when its video part starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    platform::GLWindow window;
    if (!window.create(64, 64))
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    boost::intrusive_ptr<COpenGLES2Driver> driver(new COpenGLES2Driver(nullptr));
    if (!driver->genericDriverInit({64, 64}))
    {
        state.SkipWithError("driver set-up failed");
        return;
    }
    const char* vs[] = {VertexSource, nullptr};
    const char* fs[] = {FragmentSource, nullptr};
    boost::intrusive_ptr<CGLSLShader> shader(new CGLSLShader(
        1, "bench", new CGLSLShaderCode("bench.vs", vs, EST_VERTEX, driver.get(), true),
        new CGLSLShaderCode("bench.fs", fs, EST_FRAGMENT, driver.get(), true), driver.get(), true));
    std::vector<std::uint16_t> bindings;
    // Each parameter the shader lists under `ESS_VERTEX` gets one entry: 0, the index of the
    // builder's single parameter, when it is named `Tint`, and 0xFFFF for others.
    for (std::uint16_t i = 0; i < shader->getParameterCount(ESS_VERTEX); ++i)
        bindings.push_back(std::string(shader->getParameter(ESS_VERTEX, i).Name.c_str()) == "Tint" ? 0
                                                                                                   : 0xFFFF);
    boost::intrusive_ptr<CMaterialRenderer> renderer;
    {
        // The builder holds the shader too: it goes before the driver does.
        test::CMaterialRendererBuilder builder;
        builder.parameter("Tint", ESPT_CONSTANT, ESPVT_FLOAT4).technique("main").pass(shader, bindings);
        renderer = builder.build(driver.get());
    }
    boost::intrusive_ptr<CMaterial> material = CMaterial::allocate(renderer, "bench", 0);
    driver->setMaterial(material, 0, nullptr);

    std::vector<float> positions = {-0.1f, -0.1f, 0.5f, 0.1f,  -0.1f, 0.5f,
                                    0.1f,  0.1f,  0.5f, -0.1f, 0.1f,  0.5f};
    std::vector<std::uint16_t> indices = {0, 1, 2, 0, 2, 3};
    boost::intrusive_ptr<CVertexStreams> streams = CVertexStreams::allocate(0);
    SVertexStream* position = streams->getStream(EVA_POSITION);
    // Four corners of three 4-byte floats make 48 bytes, 12 per vertex, which the stride below
    // repeats. Buffer size, stride and vertex count must change together with `positions`.
    position->Buffer = driver->createBuffer(EBT_VERTEX, EBU_STATIC, 48, positions.data(), false);
    position->ValueType = EVAVT_FLOAT;
    position->ComponentCount = 3;
    position->Stride = 12;
    streams->setVertexCount(4);
    // Six 16-bit indices take 12 bytes. The two triangles share the diagonal from corner 0 to
    // corner 2.
    boost::intrusive_ptr<IBuffer> indexBuffer =
        driver->createBuffer(EBT_INDEX, EBU_STATIC, 12, indices.data(), false);
    const CPrimitiveStream primitives(indexBuffer, 0, 6, 0, 4, EIT_16BIT, EPT_TRIANGLES);

    auto run = [&]
    {
        for (int i = 0; i < DrawCount; ++i)
            driver->drawImpl(streams, primitives, nullptr);
        // Draw calls may return before the GPU has done the work, so the finish brings that work
        // into the measured time. One finish for 10 000 draws keeps its own share small.
        glFinish();
    };
    for (auto _ : state)
        run();
    state.SetItemsProcessed(state.iterations() * DrawCount);
    bench::setBaselineRatio(state, "vs_glDrawElements", run,
                            [&]
                            {
                                // Program, vertex attributes and index buffer are the ones the
                                // driver's draws left in place, so this must run after them. With
                                // an index buffer bound, the null pointer means byte offset 0 in
                                // it.
                                for (int i = 0; i < DrawCount; ++i)
                                    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
                                glFinish();
                            });
    // Users are released before what they use, with the driver after its material, renderer and
    // shader. The window was declared first and is destroyed last, so the context still exists
    // during these releases.
    material = nullptr;
    renderer = nullptr;
    shader = nullptr;
    driver = nullptr;
}

BENCHMARK(drawCommittedMaterial)->Unit(benchmark::kMillisecond);

} // namespace

/*
 * Times the whole short life of a texture in the driver, from creation and upload through binding
 * to release, against the same steps made directly in OpenGL. Both sides read one shared pixel
 * buffer and end their OpenGL work with `glFinish`, so pending uploads are counted.
 */
#include "bench/BaselineRatio.h"
#include "engine/video/COpenGLES2Driver.h"
#include "engine/video/ITexture.h"
#include "platform/GLWindow.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace vitrel;
using namespace vitrel::video;

namespace
{

constexpr std::uint32_t Size = 1024;

/// Binds a new 1024 x 1024 RGBA texture for drawing (object creation and upload included) and
/// lets it go; `vs_glTexImage2D` is its time over that of making, filling and deleting an OpenGL
/// texture of the same bytes directly.
void bindNewTexture(benchmark::State& state)
{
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
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(Size) * Size * 4);
    // The cast keeps the low 8 bits, so the pattern repeats every 256 bytes and each 4096-byte row
    // is the same.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i * 7);

    STextureDesc desc;
    desc.PixelFormat = R8G8B8A8;
    desc.Width = Size;
    desc.Height = Size;
    auto run = [&]
    {
        boost::intrusive_ptr<ITexture> texture = driver->createTexture("bench", desc);
        texture->setData(pixels.data(), false, false);
        driver->setTexture(0, texture.get(), ETT_2D);
        // Clearing slot 0 takes the texture out of the driver's binding before `texture` drops its
        // reference at the closing brace.
        driver->setTexture(0, nullptr, ETT_2D);
        glFinish();
    };
    for (auto _ : state)
        run();
    // Each pass counts 1024 × 1024 × 4 = 4 194 304 bytes, so the reported rate is upload
    // throughput.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(pixels.size()));
    bench::setBaselineRatio(state, "vs_glTexImage2D", run,
                            [&]
                            {
                                GLuint name = 0;
                                glGenTextures(1, &name);
                                glBindTexture(GL_TEXTURE_2D, name);
                                // OpenGL has taken its copy of the pixels when this call returns,
                                // so the same buffer can serve every pass.
                                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, Size, Size, 0, GL_RGBA,
                                             GL_UNSIGNED_BYTE, pixels.data());
                                glBindTexture(GL_TEXTURE_2D, 0);
                                glDeleteTextures(1, &name);
                                glFinish();
                            });
    // The driver's reference goes while the window, and with it the context, still exists.
    driver = nullptr;
}

BENCHMARK(bindNewTexture)->Unit(benchmark::kMillisecond);

} // namespace

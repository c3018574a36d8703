#include "bench/BaselineRatio.h"
#include "engine/video/CGLSLShader.h"
#include "engine/video/CGLSLShaderCode.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CMaterialRendererManager.h"
#include "engine/video/COpenGLES2Driver.h"
#include "engine/video/IShaderManager.h"
#include "engine/video/ITexture.h"
#include "platform/GLWindow.h"
#include "tools/video/GLDrawPrograms.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

using namespace vitrel;
using namespace vitrel::video;

namespace
{

constexpr int QuadCount = 2000;

/// The OpenGL ES 2 driver on a 1024 x 600 offscreen window, with one textured material whose
/// shader is registered (so it has a batch baker).
struct SQuadScene
{
    platform::GLWindow window;
    boost::intrusive_ptr<COpenGLES2Driver> driver;
    boost::intrusive_ptr<CMaterial> material;
    bool ready = false;

    SQuadScene()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (!window.create(1024, 600))
            return;
        driver = new COpenGLES2Driver(nullptr);
        if (!driver->genericDriverInit({1024, 600}))
            return;
        const char* vs[] = {test::TexturedColouredVertex, nullptr};
        const char* fs[] = {test::TexturedColouredFragment, nullptr};
        boost::intrusive_ptr<CGLSLShader> shader(new CGLSLShader(
            0, "quads", new CGLSLShaderCode("quads.vs", vs, EST_VERTEX, driver.get(), true),
            new CGLSLShaderCode("quads.fs", fs, EST_FRAGMENT, driver.get(), true), driver.get(), true));
        if (!shader->getProgram() || !driver->getShaderManager()->addShader(shader))
            return;
        CMaterialRendererManager& manager = *driver->getMaterialRendererManager();
        manager.beginMaterialRenderer("quads", true);
        manager.beginTechnique("t", true);
        manager.addRenderPass(shader, detail::renderpass::SRenderState());
        manager.endTechnique(true, 0);
        const std::uint16_t id = manager.endMaterialRenderer();
        if (id == 0xFFFF)
            return;
        boost::intrusive_ptr<CMaterialRenderer> renderer = manager.get(id);
        STextureDesc desc;
        desc.PixelFormat = R8G8B8A8;
        desc.Width = 8;
        desc.Height = 8;
        desc.HasMipmaps = false;
        boost::intrusive_ptr<ITexture> texture = driver->createTexture("quad", desc);
        std::uint8_t* texels = new std::uint8_t[8 * 8 * 4];
        for (int i = 0; i < 8 * 8 * 4; ++i)
            texels[i] = static_cast<std::uint8_t>(i * 7);
        texture->setData(texels, true, true);
        material = CMaterial::allocate(renderer, "quads", 0);
        ready = material && material->setParameter(renderer->getParameterID("Texture"), 0u, texture);
    }
    ~SQuadScene()
    {
        material = nullptr;
        driver = nullptr;
    }

    /// One frame of `QuadCount` textured squares of `side` pixels (at most 8) in 2D mode, batched
    /// or each drawn on its own, finished by the graphics library.
    void frame(bool batching, int side)
    {
        driver->beginScene();
        driver->beginScene2D();
        if (!batching)
            driver->setOption(EVDO_BATCHING, false);
        driver->setMaterial(material, 0, nullptr);
        const SColor white(255, 255, 255, 255);
        const SColor colours[4] = {white, white, white, white};
        for (int i = 0; i < QuadCount; ++i)
        {
            const int x = (i % 100) * 10;
            const int y = (i / 100) * 10;
            driver->draw2DRectangle(core::rect<int>(x, y, x + side, y + side), core::rect<int>(0, 0, 8, 8),
                                    colours, nullptr);
        }
        driver->endScene2D();
        driver->endScene();
        glFinish();
    }
};

/// 2,000 small 2D quads a frame through the batching of 2D mode, their side in pixels the argument;
/// `vs_unbatched` is its time over the same frame with batching switched off (each quad its own
/// draw) in the same run. The smaller the quads, the more of the frame is per-draw work that
/// batching saves rather than filling, which both do alike.
void draw2DQuadsBatched(benchmark::State& state)
{
    SQuadScene scene;
    if (!scene.ready)
    {
        state.SkipWithError("no OpenGL ES driver");
        return;
    }
    for (auto _ : state)
        scene.frame(true, static_cast<int>(state.range(0)));
    state.SetItemsProcessed(state.iterations() * QuadCount);
    const int side = static_cast<int>(state.range(0));
    bench::setBaselineRatio(
        state, "vs_unbatched", [&] { scene.frame(true, side); }, [&] { scene.frame(false, side); });
}

/// The same frame with every quad drawn on its own.
void draw2DQuadsUnbatched(benchmark::State& state)
{
    SQuadScene scene;
    if (!scene.ready)
    {
        state.SkipWithError("no OpenGL ES driver");
        return;
    }
    for (auto _ : state)
        scene.frame(false, static_cast<int>(state.range(0)));
    state.SetItemsProcessed(state.iterations() * QuadCount);
}

BENCHMARK(draw2DQuadsBatched)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(draw2DQuadsUnbatched)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

} // namespace

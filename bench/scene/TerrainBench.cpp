/*
 * Measures terrain rendering with level of detail in two ways: as whole frames through OpenGL ES,
 * and as index generation alone on a driver that needs no window. Both runs load a synthetic hill
 * image into a terrain node under a scene manager's root and time one repeated step. Each then
 * passes that step and a plainer baseline to the ratio helper, so the result is relative to work
 * done on the same machine. The nodes live by reference counts held in the scene, so the manager
 * is dropped at the end, in the OpenGL run while the window still exists.
 */
#include "bench/BaselineRatio.h"
#include "engine/io/CMemoryReadFile.h"
#include "engine/io/IFileSystem.h"
#include "engine/scene/CCameraSceneNode.h"
#include "engine/scene/CMesh.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/CTerrainSceneNode.h"
#include "engine/video/CGLSLShader.h"
#include "engine/video/CGLSLShaderCode.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CMaterialVertexAttributeMap.h"
#include "engine/video/CMeshBuffer.h"
#include "engine/video/CNullDriver.h"
#include "engine/video/COpenGLES2Driver.h"
#include "platform/GLWindow.h"
#include "tools/video/MaterialRendererBuilder.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace vitrel;
using namespace vitrel::scene;

namespace
{

using vector3df = core::vector3d<float>;

/// A `MapSize` x `MapSize` top-first 24-bit TGA of gentle hills, named so that the TGA loader
/// takes it.
boost::intrusive_ptr<io::IReadFile> hillsFile(int MapSize)
{
    std::vector<std::uint8_t> bytes(18 + MapSize * MapSize * 3);
    bytes[2] = 2;
    // Width and height are stored low byte first: 241 gives the bytes 241 and 0, while 257 gives 1
    // and 1.
    bytes[12] = MapSize & 0xFF;
    bytes[13] = MapSize >> 8;
    bytes[14] = MapSize & 0xFF;
    bytes[15] = MapSize >> 8;
    bytes[16] = 24;
    bytes[17] = 0x20;
    for (int y = 0; y < MapSize; ++y)
        for (int x = 0; x < MapSize; ++x)
        {
            // The product of sine and cosine stays within -1 to 1, so grey stays within 28 to 228
            // and the cast to a byte cannot wrap. All three colour bytes of the pixel get this
            // value.
            const auto grey =
                static_cast<std::uint8_t>(128.0 + 100.0 * std::sin(x * 0.05) * std::cos(y * 0.07));
            std::memset(&bytes[18 + (static_cast<std::size_t>(y) * MapSize + x) * 3], grey, 3);
        }
    // The vector dies when the function returns, so the file is given a heap copy of the bytes.
    auto* data = new std::uint8_t[bytes.size()];
    std::memcpy(data, bytes.data(), bytes.size());
    // The final false makes the pointer take over the reference the new object starts with; adding
    // another would leak the file.
    return boost::intrusive_ptr<io::IReadFile>(
        new io::CMemoryReadFile(data, static_cast<long>(bytes.size()), "hills.tga", true), false);
}

CTerrainSceneNode* addTerrain(CSceneManager* manager, int size)
{
    auto* terrain = new CTerrainSceneNode(nullptr, -1, 0, 17, ETPS_17, vector3df(0, 0, 0), core::quaternion(),
                                          vector3df(1, 0.1f, 1));
    manager->getRootSceneNode()->addChild(terrain);
    // Gives up the creation reference, so the scene's root alone keeps the node alive. The
    // returned pointer is borrowed and must not be used after the manager is dropped.
    terrain->drop();
    terrain->loadHeightMap(hillsFile(size).get());
    return terrain;
}

const char* const VertexSource =
    "attribute vec3 Position;\n"
    "uniform mat4 WorldViewProjectionMatrix;\n"
    "void main() { gl_Position = WorldViewProjectionMatrix * vec4(Position, 1.0); }\n";
const char* const FragmentSource = "precision mediump float;\n"
                                   "void main() { gl_FragColor = vec4(0.2, 0.6, 0.1, 1.0); }\n";

/// One frame of a 241 x 241 terrain (15 x 15 patches of 17) on Mesa's software renderer with the
/// camera 10 units to one side each frame, so that the levels are chosen every time (most patches
/// take level 2 or 3): registration, selection, index generation and the draw.
/// `vs_full_grid_draw` is its time over one draw of the full-detail grid on the same buffers and
/// material. 241 is the largest whole number of patches whose vertices 16-bit indices reach: the
/// OpenGL ES 2 driver draws no 32-bit indices, which a 257 x 257 grid needs.
void terrainFrame(benchmark::State& state)
{
    // 15 patches of 16 cells plus the closing row make 241 vertices a side, 58,081 in all, which
    // is below 65,536. One more patch a side would give 66,049.
    const int MapSize = 241;
    // Must precede the window's creation. The last 0 keeps any value already set in the
    // environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    platform::GLWindow window;
    if (!window.create(256, 256))
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    // Declared after the window, so that on an early return too the driver is destroyed first,
    // while the context is still there.
    boost::intrusive_ptr<video::COpenGLES2Driver> driver(new video::COpenGLES2Driver(nullptr));
    if (!driver->genericDriverInit({256, 256}))
    {
        state.SkipWithError("driver set-up failed");
        return;
    }
    boost::intrusive_ptr<video::CMaterial> material;
    {
        const char* vs[] = {VertexSource, nullptr};
        const char* fs[] = {FragmentSource, nullptr};
        boost::intrusive_ptr<video::CGLSLShader> shader(new video::CGLSLShader(
            1, "terrain", new video::CGLSLShaderCode("terrain.vs", vs, video::EST_VERTEX, driver.get(), true),
            new video::CGLSLShaderCode("terrain.fs", fs, video::EST_FRAGMENT, driver.get(), true),
            driver.get(), true));
        test::CMaterialRendererBuilder builder;
        builder.technique("main").pass(
            shader, std::vector<std::uint16_t>(shader->getParameterCount(video::ESS_VERTEX), 0xFFFF));
        material = video::CMaterial::allocate(builder.build(driver.get()), "terrain", 0);
    }
    auto* manager = new CSceneManager(driver.get(), nullptr, nullptr, nullptr, nullptr);
    CTerrainSceneNode* terrain = addTerrain(manager, MapSize);
    terrain->getMesh()->setMaterial(0, material, nullptr);
    auto* camera = new CCameraSceneNode(-1, vector3df(120, 160, -60), vector3df(120, 0, 120));
    manager->getRootSceneNode()->addChild(camera);
    camera->drop();
    manager->setActiveCamera(camera);

    float side = 0.0f;
    auto frame = [&]
    {
        // Flips between 0 and 10, so the first frame looks from x = 130 and the next from x = 120.
        // Position and target move together, which keeps the viewing direction the same.
        side = side == 0.0f ? 10.0f : 0.0f;
        camera->setPosition(vector3df(120 + side, 160, -60));
        camera->setTarget(vector3df(120 + side, 0, 120));
        camera->updateAbsolutePosition();
        manager->drawAll();
        // Waits until the queued drawing is complete; otherwise the timing would cover little more
        // than issuing the commands.
        glFinish();
    };
    for (auto _ : state)
        frame();

    // The full grid in one index list, drawn with the frame's camera and material.
    std::vector<std::uint16_t> grid;
    for (int i = 0; i + 1 < MapSize; ++i)
        for (int j = 0; j + 1 < MapSize; ++j)
        {
            // The last cell has a = 57,838 and e + 1 = 58,080, so none of the 16-bit casts loses
            // anything at this map size.
            const auto a = static_cast<std::uint16_t>(i * MapSize + j);
            const auto e = static_cast<std::uint16_t>(a + MapSize);
            // Two triangles share the diagonal from a to e + 1 and wind the same way. The first
            // cell gives 241, 0, 242 and 242, 0, 1; the 240 x 240 cells give 345,600 indices.
            grid.insert(grid.end(),
                        {e, a, static_cast<std::uint16_t>(e + 1), static_cast<std::uint16_t>(e + 1), a,
                         static_cast<std::uint16_t>(a + 1)});
        }
    // The size is in bytes, two per index. The list is declared before this handle and so outlives
    // it.
    boost::intrusive_ptr<video::IBuffer> indices =
        driver->createBuffer(video::EBT_INDEX, video::EBU_CLIENT_MEMORY,
                             static_cast<std::uint32_t>(grid.size() * 2), grid.data(), false);
    const video::CPrimitiveStream full(indices, 0, static_cast<std::uint32_t>(grid.size()), 0,
                                       static_cast<std::uint32_t>(MapSize * MapSize), video::EIT_16BIT,
                                       video::EPT_TRIANGLES);
    const boost::intrusive_ptr<CMeshBuffer> buffer = terrain->getRenderBuffer();
    // Both callables end in glFinish, so each side is charged for its finished drawing and leaves
    // none of it to the other.
    bench::setBaselineRatio(state, "vs_full_grid_draw", frame,
                            [&]
                            {
                                driver->setMaterial(material, 0, nullptr);
                                driver->draw(buffer->getVertexStreams(), full,
                                             buffer->getDriverBindingSlot());
                                glFinish();
                            });
    std::vector<int> lods;
    terrain->getCurrentLODOfPatches(lods);
    int coarse = 0;
    // The comparison adds 1 or 0: levels 0, 1, 2 and 3 would count as 2.
    for (int lod : lods)
        coarse += lod >= 2;
    state.counters["patches_at_level_2_or_more"] = coarse;
    state.counters["patches"] = static_cast<double>(lods.size());
    state.counters["indices_per_frame"] = terrain->getIndicesToRender();
    state.counters["full_grid_indices"] = static_cast<double>(grid.size());
    // The scene goes first, then the material, then the driver, all before the window's destructor
    // runs.
    manager->drop();
    material = nullptr;
    driver = nullptr;
}

BENCHMARK(terrainFrame)->Unit(benchmark::kMillisecond);

/// Index generation of every patch of a 257 x 257 terrain at full detail (393 216 32-bit
/// indices); `vs_copy` is its time over copying as many indices.
void terrainIndicesAtFullDetail(benchmark::State& state)
{
    boost::intrusive_ptr<video::CNullDriver> driver(new video::CNullDriver(static_cast<IDevice*>(nullptr)));
    auto* manager = new CSceneManager(driver.get(), nullptr, nullptr, nullptr, nullptr);
    CTerrainSceneNode* terrain = addTerrain(manager, 257);
    // Set once before timing, since the loop only generates indices and neither moves a camera nor
    // draws a frame.
    terrain->setCurrentLODOfPatches(0);
    for (auto _ : state)
    {
        terrain->preRenderIndicesCalculations();
        benchmark::DoNotOptimize(terrain->getIndicesToRender());
    }
    const auto count = static_cast<std::size_t>(terrain->getIndicesToRender());
    // The value 7 is arbitrary; only the amount matters, 393,216 indices of four bytes, or
    // 1,572,864 bytes a copy.
    std::vector<std::uint32_t> source(count, 7u);
    std::vector<std::uint32_t> target(count);
    state.SetItemsProcessed(state.iterations() * static_cast<long>(count));
    bench::setBaselineRatio(
        state, "vs_copy", [&] { terrain->preRenderIndicesCalculations(); },
        [&]
        {
            std::memcpy(target.data(), source.data(), count * sizeof(std::uint32_t));
            // Makes the compiler assume the copied memory is read, so that it keeps the copy.
            benchmark::ClobberMemory();
        });
    manager->drop();
}

BENCHMARK(terrainIndicesAtFullDetail)->Unit(benchmark::kMicrosecond);

} // namespace

// Static batching: a frame of 1,000 static nodes compiled into one batch node beside the same nodes
// drawn one call each, on Mesa's software renderer; and the per-segment culling of a batch node's
// registration beside a plain loop of the same box tests.

#include "bench/BaselineRatio.h"
#include "engine/collada/CResFileManager.h"
#include "engine/core/IDevice.h"
#include "engine/io/IFileSystem.h"
#include "engine/os/Timer.h"
#include "engine/scene/CBatchSceneNode.h"
#include "engine/scene/CCameraSceneNode.h"
#include "engine/scene/CEmptySceneNode.h"
#include "engine/scene/CMesh.h"
#include "engine/scene/CMeshSceneNode.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/GeometryCreator.h"
#include "engine/scene/SViewFrustum.h"
#include "engine/video/CMaterialRendererManager.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CMaterialVertexAttributeMap.h"
#include "engine/video/CNullDriver.h"
#include "engine/video/CNullShaderManager.h"
#include "engine/video/COpenGLES2Driver.h"
#include "platform/GLWindow.h"
#include "tools/TempFolder.h"
#include "tools/vdae/DefaultEffects.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace vitrel;
using namespace vitrel::scene;

namespace
{

using vector3df = core::vector3d<float>;

/// 1,000 small cubes (a few pixels each, so that filling costs little beside the calls) in a
/// 40 × 25 grid in front of the camera, drawn with one material: first one
/// draw call each, then compiled into one batch node. `vs_one_call_each` is the compiled frame's
/// time over the direct one's.
void compiledFrame(benchmark::State& state)
{
    // The final 0 keeps a value already present in the environment, so a caller can still choose
    // another video driver or thread count. Both variables have to be set before the window
    // creates its context. A count of 0 makes Mesa's llvmpipe rasterise in the calling thread,
    // which keeps worker scheduling out of the timings.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "0", 0);
    platform::GLWindow window;
    if (!window.create(256, 256))
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    // The built-in unlit type from the default effects, in a folder of its own.
    testsupport::TempPattern folder{"batchbench"};
    // mkdtemp rewrites the pattern in place with the name of the directory it made, so the effects
    // can only be written after it. The short circuit skips the writing when there is no
    // directory.
    if (!mkdtemp(folder) || !testsupport::writeDefaultEffects(folder.path))
    {
        state.SkipWithError("no folder for the default effects");
        return;
    }
    video::installDeviceHooks();
    collada::installDeviceHooks();
    IDevice* device = createDevice(video::EDT_OGLES2, {256, 256});
    if (!device || !device->getVideoDriver())
    {
        state.SkipWithError("no OpenGL ES 2 driver");
        return;
    }
    device->getFileSystem()->changeWorkingDirectoryTo(folder);
    collada::CResFileManager* resources = new collada::CResFileManager(device);
    // This handle and the material's hold references of their own, so both are cleared by hand
    // during the teardown, before the device is dropped.
    boost::intrusive_ptr<video::IVideoDriver> driver(device->getVideoDriver());
    boost::intrusive_ptr<video::CMaterial> material =
        driver->getMaterialRendererManager()->createMaterialInstance(0);
    auto* manager = new CSceneManager(driver.get(), nullptr, nullptr, nullptr, nullptr);
    auto* camera = new CCameraSceneNode(-1, vector3df(0, 0, -30), vector3df(0, 0, 0));
    manager->getRootSceneNode()->addChild(camera);
    // The tree holds its own reference after addChild, so the creator's is given up here and the
    // raw pointer stays usable as long as the tree keeps the node. The group, the cubes and the
    // batch node follow the same pattern.
    camera->drop();
    manager->setActiveCamera(camera);
    auto* group = new CEmptySceneNode(-1);
    manager->getRootSceneNode()->addChild(group);
    group->drop();
    for (int i = 0; i < 1000; ++i)
    {
        boost::intrusive_ptr<CMesh> cube = createCubeMesh(1, driver.get(), 0.1f);
        cube->setMaterial(0, material,
                          video::CMaterialVertexAttributeMap::allocate(
                              material->getMaterialRenderer(), cube->getMeshBuffer(0)->getVertexStreams()));
        // The remainder gives the column and the integer division the row. Node 0 stands at (-20,
        // -12), node 41 at (-19, -11) and node 999 at (19, 12). Neighbours are one unit apart and
        // the cubes are created with size 0.1, so they don't overlap.
        auto* node = new CMeshSceneNode(cube, -1, vector3df(-20.0f + (i % 40), -12.0f + (i / 40), 0), {},
                                        vector3df(1, 1, 1));
        group->addChild(node);
        node->drop();
    }
    // The frame lambda asks for no transform update itself, so the absolute positions of the whole
    // tree are brought up to date here, ahead of the first draw and of compile.
    manager->getRootSceneNode()->updateAbsolutePosition(true);
    auto frame = [&]
    {
        ++os::Timer::TickCount;
        driver->beginScene();
        manager->drawAll();
        // GL calls may return before their work is done. Waiting here puts the rasterising inside
        // the measured frame; without it the time could cover little more than issuing the calls,
        // and leftover work would spill into the next frame.
        glFinish();
        driver->endScene();
    };
    // One direct frame is drawn while the batch node does not exist yet. Its call count is read at
    // once, because the later frames draw something else and the driver's count is read again for
    // them.
    frame();
    const std::uint32_t directCalls = driver->getDrawCallCount();
    CBatchSceneNode* batch = manager->compile(group, nullptr, false, nullptr, nullptr, 0u);
    manager->getRootSceneNode()->addChild(batch);
    batch->drop();
    batch->setVisible(false);
    // Both lambdas set both visibility flags, so they can run in any order or alternate, and a
    // frame never draws the cubes twice, once through the group and once through the batch.
    auto direct = [&]
    {
        group->setVisible(true);
        batch->setVisible(false);
        frame();
    };
    auto compiled = [&]
    {
        group->setVisible(false);
        batch->setVisible(true);
        frame();
    };
    for (auto _ : state)
        compiled();
    // The last frame drawn at this point is a compiled one, so the driver's count belongs to it.
    // It has to be read before setBaselineRatio, which is also given the direct frame to run.
    state.counters["compiled_calls"] = driver->getDrawCallCount();
    state.counters["direct_calls"] = directCalls;
    state.counters["batches"] = batch->getBatchMesh()->getMeshBufferCount();
    bench::setBaselineRatio(state, "vs_one_call_each", compiled, direct);
    // The scene goes first, then the two local handles, then the resource manager and the device.
    // Left to their destructors, the handles would let go only at the end of the function, after
    // the device was dropped. The window was declared before all of them, so it is destroyed after
    // this whole sequence.
    manager->drop();
    material = nullptr;
    driver = nullptr;
    resources->drop();
    device->drop();
    std::system((std::string("rm -rf ") + folder.path).c_str());
}
BENCHMARK(compiledFrame)->Unit(benchmark::kMillisecond);

/// The registration of a batch node of 10,000 one-triangle segments in a 100 × 100 grid, about a
/// third of them inside the view, with frustum-box culling. `vs_plain_box_tests` is its time over
/// a loop testing the same boxes against the same six planes.
void segmentRegistration(benchmark::State& state)
{
    boost::intrusive_ptr<video::CNullDriver> driver(new video::CNullDriver(static_cast<IDevice*>(nullptr)));
    auto* shaders = static_cast<video::CNullShaderManager*>(driver->getShaderManager());
    boost::intrusive_ptr<video::IShader> shader = shaders->createShader("segments");
    auto renderer = video::CMaterialRenderer::allocate(
        driver.get(), 1, "segments", {{"main", {{video::detail::renderpass::SRenderState(), shader}}}});
    boost::intrusive_ptr<video::CMaterial> material = video::CMaterial::allocate(renderer, "segments", 0);

    const int side = 100;
    // Three vertices for each of the 10,000 segments make 30,000, so the highest index is 29,999
    // and fits the 16-bit index type. A side of 147 still fits with 64,827 vertices; 148 would
    // need 65,712 and the casts below would wrap.
    const std::uint32_t segments = side * side;
    // A segment takes 36 bytes of vertices (3 corners of 3 four-byte floats) and 6 bytes of
    // indices (3 of two bytes). The copies, the buffer sizes and the stride of 12 all rest on
    // these figures and have to change together.
    std::uint8_t* vertices = new std::uint8_t[segments * 36];
    std::uint8_t* indices = new std::uint8_t[segments * 6];
    boost::intrusive_ptr<CBatchMesh> mesh(new CBatchMesh());
    mesh->addBatch();
    for (std::uint32_t s = 0; s < segments; ++s)
    {
        // Columns run from x = -100 to 98 and rows from z = 5 to 203, two units apart. Segment 250
        // is column 50 of row 2, so it starts at x = 0, z = 9. Each triangle is 1 wide and 2 high
        // and lies in a plane of constant z.
        const float x = -100.0f + 2.0f * (s % side), z = 5.0f + 2.0f * (s / side);
        const float p[9] = {x, -1, z, x + 1, -1, z, x, 1, z};
        std::memcpy(vertices + 36 * s, p, 36);
        const std::uint16_t idx[3] = {static_cast<std::uint16_t>(3 * s),
                                      static_cast<std::uint16_t>(3 * s + 1),
                                      static_cast<std::uint16_t>(3 * s + 2)};
        std::memcpy(indices + 6 * s, idx, 6);
        mesh->addSegment(3, 3, 0);
    }
    boost::intrusive_ptr<video::CVertexStreams> streams = video::CVertexStreams::allocate(0u);
    video::SVertexStream& position = *streams->getStreams();
    position.Buffer =
        driver->createBuffer(video::EBT_VERTEX, video::EBU_CLIENT_MEMORY, segments * 36, vertices, true);
    position.ValueType = video::EVAVT_FLOAT;
    position.ComponentCount = 3;
    position.Stride = 12;
    streams->setVertexCount(segments * 3);
    const video::CPrimitiveStream ps(
        driver->createBuffer(video::EBT_INDEX, video::EBU_CLIENT_MEMORY, segments * 6, indices, true), 0,
        segments * 3, 0, segments * 3, video::EIT_16BIT, video::EPT_TRIANGLES);
    mesh->setBuffer(0, boost::intrusive_ptr<CMeshBuffer>(new CMeshBuffer(streams, ps, false), false),
                    material);

    auto* manager = new CSceneManager(driver.get(), nullptr, nullptr, nullptr, nullptr);
    auto* camera = new CCameraSceneNode(-1, vector3df(0, 0, 0), vector3df(0, 0, 100));
    manager->getRootSceneNode()->addChild(camera);
    camera->drop();
    manager->setActiveCamera(camera);
    // The measured lambda calls the node directly instead of drawing a frame, so the camera is set
    // up by hand. Both the culling and the plain loop depend on its frustum.
    manager->setupCamera();
    auto* node = new CBatchSceneNode(-1, mesh);
    manager->getRootSceneNode()->addChild(node);
    node->drop();
    node->setup(false, driver.get());
    manager->getRootSceneNode()->updateAbsolutePosition(true);

    auto registration = [&]
    {
        ++os::Timer::TickCount;
        node->onRegisterSceneNode();
        benchmark::DoNotOptimize(node->getVisibleCount(0));
    };
    const SViewFrustum& frustum = *camera->getViewFrustum();
    // The boxes are copied by value into one contiguous array, in segment order, so the plain loop
    // pays for the plane tests and not for reaching each box through the mesh.
    std::vector<core::aabbox3d<float>> boxes;
    for (std::uint32_t s = 0; s < segments; ++s)
        boxes.push_back(*mesh->getSegment(s)->Box);
    std::uint32_t visible = 0;
    // A box counts as visible unless some plane has it wholly outside, and the loop over the
    // planes stops at the first that does. The count restarts at 0 on every run, so it always
    // describes one pass, and it lives outside the lambda so that it can be reported afterwards.
    auto plain = [&]
    {
        visible = 0;
        for (const core::aabbox3d<float>& box : boxes)
        {
            bool inside = true;
            for (int plane = 0; inside && plane < SViewFrustum::VF_PLANE_COUNT; ++plane)
                inside = !frustum.isOutside(box, plane);
            visible += inside;
        }
        benchmark::DoNotOptimize(visible);
    };
    for (auto _ : state)
        registration();
    state.counters["visible_segments"] = node->getVisibleCount(0);
    bench::setBaselineRatio(state, "vs_plain_box_tests", registration, plain);
    // The plain loop is handed to setBaselineRatio and run nowhere else, so its count would still
    // be 0 if it were reported before that call. Set beside visible_segments, it shows whether the
    // two ways of culling agree.
    state.counters["plain_visible"] = visible;
    manager->drop();
}
BENCHMARK(segmentRegistration)->Unit(benchmark::kMicrosecond);

} // namespace

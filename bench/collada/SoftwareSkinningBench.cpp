// Software skinning of 20,000 vertices of four influences each (positions and normals) through a
// skinned mesh's drawing-step preparation, beside a plain matrix-palette loop over the same
// vertices, weights and matrices.
#include "bench/BaselineRatio.h"

#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CResFileManager.h"
#include "engine/collada/CRootSceneNode.h"
#include "engine/collada/CSkinnedMesh.h"
#include "engine/collada/CSkinnedMeshSceneNode.h"
#include "engine/core/IDevice.h"
#include "engine/core/SDeviceHooks.h"
#include "engine/io/IFileSystem.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialVertexAttributeMap.h"
#include "engine/video/CMeshBuffer.h"
#include "engine/video/CNullDriver.h"
#include "engine/video/CNullShader.h"
#include "tools/TempFolder.h"
#include "tools/video/MaterialRendererBuilder.h"
#include "tools/vdae/VdaeControllers.h"
#include "tools/vdae/VdaeGeometry.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using namespace vitrel;

const std::uint32_t Vertices = 20000;
const std::uint32_t Joints = 32;

/// A shader reading positions and normals, so both are skinned.
class CPositionNormalShader : public video::CNullShader
{
public:
    explicit CPositionNormalShader(video::IVideoDriver* driver) : CNullShader(1, "pn", driver)
    {
        VertexAttributeMask = (1u << video::EVA_POSITION) | (1u << video::EVA_NORMAL);
    }
};

/// Vertex k's influences: four joints and weights summing to 1.
testsupport::VdaeInfluence influence(std::uint32_t k)
{
    testsupport::VdaeInfluence i;
    // Vertex 5 gets joints 3, 14, 25 and 4, from 35, 46, 57 and 68 modulo 32. The steps 0, 11, 22
    // and 33 differ modulo 32, so the four joints of a vertex are distinct.
    for (std::uint32_t s = 0; s < 4; ++s)
        i.joints[s] = static_cast<std::uint8_t>((k * 7 + s * 11) % Joints);
    const float w[4] = {0.4f, 0.3f, 0.2f, 0.1f};
    std::memcpy(i.weights, w, sizeof w);
    return i;
}

/// A null device in a temporary folder holding a scene with one skinned mesh of `Vertices`
/// vertices; bind matrices turn and move each joint differently.
struct SScene
{
    IDevice* device = nullptr;
    collada::CResFileManager* manager = nullptr;
    collada::CRootSceneNode* root = nullptr;
    collada::CSkinnedMesh* mesh = nullptr;
    boost::intrusive_ptr<video::CMaterialRenderer> renderer;
    std::string folder;

    SScene()
    {
        testsupport::TempPattern dir{"vitrel-skin-bench-"};
        // Each early return in this constructor leaves mesh null, which is what the benchmarks
        // test before using the scene. The destructor still runs then, so it has to cope with a
        // half-built scene.
        if (!mkdtemp(dir))
            return;
        // Set only once the folder exists, so an empty string tells the destructor there is
        // nothing on disk to remove.
        folder = dir;
        testsupport::VdaeWriter w;
        testsupport::VdaeNode s;
        s.id = "S";
        // The parts of the image are linked by name: this instance refers to the controller
        // "skin", whose source "#g" is the geometry below. Changing one id means changing its
        // reference too.
        s.instances.push_back({2, "#skin", "", 0, {}});
        testsupport::writeScene(w, {s});
        testsupport::VdaeGeometry g;
        g.id = "g";
        g.vertexCount = Vertices;
        // Six floats per vertex: the position in bytes 0 to 11 and the normal from byte 12, which
        // is the offset of the second stream.
        g.stride = 24;
        std::vector<float> data;
        // The vertices form a grid 100 wide and 200 high in the plane z = 1, with normals along
        // +z. Vertex 12345 lies at (45, 123, 1). SPalette repeats these formulas, so a change here
        // must be made there as well.
        for (std::uint32_t k = 0; k < Vertices; ++k)
            data.insert(data.end(), {float(k % 100), float(k / 100), 1.0f, 0, 0, 1});
        g.vertexData = testsupport::floatBytes(data);
        g.streams.resize(2);
        g.streams[1].offset = 12;
        g.groups.resize(1);
        g.groups[0].normal = 1;
        // One triangle is enough, as nothing is drawn; its indices run from the first vertex to
        // the last and so span the whole buffer.
        g.groups[0].indices = {0, 1, Vertices - 1};
        testsupport::writeGeometries(w, {g});
        testsupport::VdaeController c;
        c.skin.id = "skin";
        c.skin.source = "#g";
        for (std::uint32_t j = 0; j < Joints; ++j)
        {
            c.skin.jointNames.push_back("j" + std::to_string(j));
            // The terms 1 - a²/2 and a stand in for cosine and sine. Joint 1 has a = 0.1 and a
            // diagonal of 0.995, but joint 31 has a = 3.1 and about -3.805, so the later matrices
            // also scale. The last row written holds the translation (j, 0.5, -j).
            const float a = 0.1f * float(j);
            c.skin.inverseBindMatrices.push_back(
                {1 - a * a / 2, a, 0, 0, -a, 1 - a * a / 2, 0, 0, 0, 0, 1, 0, float(j), 0.5f, -float(j), 1});
        }
        c.skin.maxInfluences = 4;
        for (std::uint32_t k = 0; k < Vertices; ++k)
            c.skin.influences.push_back(influence(k));
        testsupport::writeControllers(w, {c});
        const std::vector<std::uint8_t> image = w.build();
        const std::string path = folder + "/skin.vdae";
        if (FILE* f = std::fopen(path.c_str(), "wb"))
        {
            std::fwrite(image.data(), 1, image.size(), f);
            std::fclose(f);
        }
        video::installDeviceHooks();
        device = createDevice(video::EDT_NULL, {64, 64});
        if (!device)
            return;
        // The scene is opened below by its bare file name, so the working directory must be the
        // temporary folder first.
        device->getFileSystem()->changeWorkingDirectoryTo(folder.c_str());
        manager = new collada::CResFileManager(device);
        root = collada::CColladaDatabase::constructScene(device->getVideoDriver(), "skin.vdae", nullptr);
        // The skinned mesh is reached through the first child of node "S". A missing node, an
        // absent child or an object of another type ends with mesh still null.
        scene::ISceneNode* node = root ? root->getSceneNodeFromUID("S") : nullptr;
        if (!node || node->getChildren().empty())
            return;
        auto* skinNode = dynamic_cast<collada::CSkinnedMeshSceneNode*>(
            &const_cast<scene::ISceneNode&>(node->getChildren().front()));
        mesh = skinNode ? dynamic_cast<collada::CSkinnedMesh*>(skinNode->getColladaMesh().get()) : nullptr;
        if (!mesh)
            return;
        boost::intrusive_ptr<video::IShader> shader(new CPositionNormalShader(device->getVideoDriver()));
        renderer = test::CMaterialRendererBuilder().technique("t").unboundPass(shader).build(
            device->getVideoDriver());
        mesh->setMaterial(0, video::CMaterial::allocate(renderer, "m", 0), nullptr);
    }

    // Whatever was built on the device is let go before the device itself. The mesh pointer is
    // only borrowed from the scene under root, so it is not dropped here and must not be used
    // afterwards.
    ~SScene()
    {
        if (root)
            root->drop();
        renderer.reset();
        if (manager)
            manager->drop();
        if (device)
            device->drop();
        if (!folder.empty())
        {
            // The file goes first because rmdir removes only empty folders.
            std::remove((folder + "/skin.vdae").c_str());
            rmdir(folder.c_str());
        }
    }

    /// One frame: joint data stale, then the drawing step skins into scratch storage.
    void skin()
    {
        video::IVideoDriver* driver = device->getVideoDriver();
        // Needed in every frame: without it, a repeated call could find the joint data still
        // current and leave out part of the work being measured.
        mesh->onAnimate(0);
        benchmark::DoNotOptimize(mesh->onPrepareBufferForRendering(collada::EPBS_DRAWING, driver, 0));
        // Pairs with the preparation above, so each frame hands its buffer back before the next
        // one asks for it.
        mesh->releaseProcessBuffer(driver, 0);
    }
};

/// The same work as a plain palette loop: positions and normals blended by four weighted
/// matrices from packed arrays.
struct SPalette
{
    std::vector<float> positions, normals, out;
    std::vector<std::uint8_t> joints;
    std::vector<float> weights;
    std::vector<core::CMatrix4<float>> matrices;

    // The mesh must have been skinned once before this runs, because the matrices are copied from
    // its cache. Being a copy, they stay the same while the scene goes on skinning.
    explicit SPalette(const collada::CSkinnedMesh& mesh)
    {
        for (std::uint32_t k = 0; k < Vertices; ++k)
        {
            positions.insert(positions.end(), {float(k % 100), float(k / 100), 1.0f});
            normals.insert(normals.end(), {0, 0, 1});
            const testsupport::VdaeInfluence i = influence(k);
            joints.insert(joints.end(), i.joints, i.joints + 4);
            weights.insert(weights.end(), i.weights, i.weights + 4);
        }
        out.resize(6u * Vertices);
        matrices.assign(mesh.getCache().matrices.begin(), mesh.getCache().matrices.end());
        // Joint indices go up to 31, so the palette must hold 32 entries for the unchecked lookup
        // in skin().
        matrices.resize(Joints);
    }

    void skin()
    {
        for (std::uint32_t v = 0; v < Vertices; ++v)
        {
            const float* p = &positions[3u * v];
            const float* n = &normals[3u * v];
            float r[6] = {0, 0, 0, 0, 0, 0};
            for (std::uint32_t s = 0; s < 4; ++s)
            {
                // Influences are packed four to a vertex: for vertex 5 and s = 2 this reads slot
                // 22, which holds joint 25.
                const float* m = matrices[joints[4u * v + s]].pointer();
                const float w = weights[4u * v + s];
                // Elements 12 to 14 are the translation, added in full because a position has an
                // implied fourth coordinate of 1. The weights sum to 1, so the blended translation
                // keeps its scale.
                r[0] += w * (m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12]);
                r[1] += w * (m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13]);
                r[2] += w * (m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]);
                // Normals are directions, so the translation is left out. The blended result is
                // stored without being brought back to unit length.
                r[3] += w * (m[0] * n[0] + m[4] * n[1] + m[8] * n[2]);
                r[4] += w * (m[1] * n[0] + m[5] * n[1] + m[9] * n[2]);
                r[5] += w * (m[2] * n[0] + m[6] * n[1] + m[10] * n[2]);
            }
            std::memcpy(&out[6u * v], r, sizeof r);
        }
        // Makes the compiler treat the stored results as observed, so it cannot drop the loop.
        benchmark::ClobberMemory();
    }
};

void BM_SoftwareSkinning(benchmark::State& state)
{
    SScene scene;
    if (!scene.mesh)
    {
        state.SkipWithError("the skinned mesh was not built");
        return;
    }
    scene.skin(); // the skinning matrices exist from here on
    SPalette palette(*scene.mesh);
    for (auto _ : state)
        scene.skin();
    // Runs after the timed loop, with both callables working on the same vertices, weights and
    // matrices.
    bench::setBaselineRatio(
        state, "ratio_to_palette_loop", [&] { scene.skin(); }, [&] { palette.skin(); });
    // An item is one vertex, so the reported rate is vertices per second.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * Vertices);
}
BENCHMARK(BM_SoftwareSkinning)->Unit(benchmark::kMicrosecond);

void BM_MatrixPaletteLoop(benchmark::State& state)
{
    // The whole scene is built here only to obtain the matrices; neither this nor the single
    // skin() call below falls inside the timed loop.
    SScene scene;
    if (!scene.mesh)
    {
        state.SkipWithError("the skinned mesh was not built");
        return;
    }
    scene.skin();
    SPalette palette(*scene.mesh);
    for (auto _ : state)
        palette.skin();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * Vertices);
}
BENCHMARK(BM_MatrixPaletteLoop)->Unit(benchmark::kMicrosecond);

} // namespace

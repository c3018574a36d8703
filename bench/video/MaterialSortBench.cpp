/*
 * Compares sorting material pointers with the materials' own `operator<` against sorting plain
 * 32-bit hashes of the same materials. `SScene` builds a repeatable set from a fixed seed, and
 * `sortMaterials` keeps its pointers and hashes in creation order as two master lists. Each pass
 * copies a master list into a work list and sorts the copy, so both sides start from the same
 * disorder every time.
 */
#include "bench/BaselineRatio.h"
#include "engine/video/CMaterial.h"
#include "tools/video/MaterialRendererBuilder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace vitrel;
using namespace vitrel::video;

namespace
{

constexpr std::size_t MaterialCount = 10000;

/// 10 000 materials of four renderers (two shaders each), with one of 32 textures and a random
/// tint each, in a fixed pseudo-random order.
struct SScene
{
    std::vector<boost::intrusive_ptr<ITexture>> Textures;
    std::vector<boost::intrusive_ptr<CMaterialRenderer>> Renderers;
    std::vector<boost::intrusive_ptr<CMaterial>> Materials;

    SScene()
    {
        for (int i = 0; i < 32; ++i)
            Textures.push_back(test::makeFixtureTexture());
        for (std::uint16_t r = 0; r < 4; ++r)
        {
            // The first argument becomes 0, 0x101, 0x202 and 0x303 for the four renderers, so no
            // two shaders share it.
            boost::intrusive_ptr<IShader> shader(
                new test::CStageShader(static_cast<std::uint16_t>(0x101 * r), 0, 2));
            // The pass binds parameters 0 and 1, which are `Tint` and `Base` in the order they are
            // added here. The `setParameter` calls below use the same indices, so the order
            // matters.
            Renderers.push_back(test::CMaterialRendererBuilder()
                                    .parameter("Tint", ESPT_COLOR, ESPVT_COLORF)
                                    .parameter("Base", ESPT_TEXTURE, ESPVT_SAMPLER2D)
                                    .technique("solid")
                                    .pass(shader, {0, 1})
                                    .build());
        }
        std::uint32_t state = 2463534242u;
        // A xorshift generator: its state must not start at zero, since zero would yield zero for
        // ever.
        auto next = [&state]
        {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            return state;
        };
        for (std::size_t i = 0; i < MaterialCount; ++i)
        {
            boost::intrusive_ptr<CMaterial> material = CMaterial::allocate(Renderers[next() % 4], nullptr, 0);
            // Red and green each take one of 256 steps from 0 to 1 while blue and alpha stay
            // fixed, which gives 65 536 possible tints. Equal tints can therefore occur among the
            // 10 000 materials.
            material->setParameter(0, 0,
                                   SColorf((next() % 256) / 255.0f, (next() % 256) / 255.0f, 0.5f, 1.0f));
            material->setParameter(1, 0, Textures[next() % 32]);
            Materials.push_back(material);
        }
    }
};

/// Sorts the materials with their ordering (hashes up to date, as between frames);
/// `vs_hash_sort` is its time over that of `std::sort` over their bare 32-bit hashes.
void sortMaterials(benchmark::State& state)
{
    SScene scene;
    std::vector<CMaterial*> source;
    std::vector<std::uint32_t> hashes;
    for (const boost::intrusive_ptr<CMaterial>& material : scene.Materials)
        source.push_back(material.get());
    // This untimed sort and the hash calls after it come first, so whatever they bring up to date
    // is settled before the timed loop.
    std::sort(source.begin(), source.end(), [](const CMaterial* a, const CMaterial* b) { return *a < *b; });
    for (const CMaterial* material : source)
        hashes.push_back(material->getHashCode(0));
    // Back to the creation order, for both sorts.
    source.clear();
    for (const boost::intrusive_ptr<CMaterial>& material : scene.Materials)
        source.push_back(material.get());
    std::vector<std::uint32_t> hashSource;
    for (const CMaterial* material : source)
        hashSource.push_back(material->getHashCode(0));

    std::vector<CMaterial*> work;
    std::vector<std::uint32_t> hashWork;
    auto run = [&]
    {
        // Without a fresh copy, later passes would sort an already sorted list. `work` lives
        // outside the lambda, so after the first pass the copy reuses its storage.
        work = source;
        std::sort(work.begin(), work.end(), [](const CMaterial* a, const CMaterial* b) { return *a < *b; });
        benchmark::DoNotOptimize(work.data());
    };
    for (auto _ : state)
        run();
    state.SetItemsProcessed(state.iterations() * MaterialCount);
    bench::setBaselineRatio(state, "vs_hash_sort", run,
                            [&]
                            {
                                // The copy is timed here as it is in `run`, though it moves 4
                                // bytes per material instead of a pointer.
                                hashWork = hashSource;
                                std::sort(hashWork.begin(), hashWork.end());
                                benchmark::DoNotOptimize(hashWork.data());
                            });
}

BENCHMARK(sortMaterials)->Unit(benchmark::kMicrosecond);

} // namespace

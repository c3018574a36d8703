// Playing a sound by label through the game's sound manager once its data is cached, against the
// audio engine's own creation and start of an emitter over the same data. BM_PlayCachedLabel and
// BM_EngineCreateAndPlay time batches of 256 plays (the emitters are cleared between batches,
// untimed); BM_PlayCachedLabelRatio times both in alternating batches and reports the ratio, to be
// kept within 1.3.
#include "bench/InstantPcmChannel.h"
#include "extern/qoro/src/FileSystemInterface.h"
#include "extern/qoro/src/QoroEngine.h"
#include "extern/qoro/src/QoroEngineInternal.h"
#include "game/sound/QoroSoundManager.h"
#include "tools/TempFolder.h"
#include "tools/wav/WavWriter.h"
#include "tools/soundpack/CSoundPackWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{

constexpr int kBatch = 256;
using Clock = std::chrono::steady_clock;

/// A manager over a pack of one world-positioned sound, its data loaded and cached, the engine's
/// update thread stopped (passes run between batches) and its output on a channel that plays at once.
class Fixture
{
public:
    Fixture()
    {
        testsupport::TempPattern folder{"sndbench"};
        if (!mkdtemp(folder))
            return;
        m_folder = std::string(folder) + "/";
        const std::vector<std::uint8_t> wav =
            testsupport::WavWriter().Pcm(1, 32000, 16).Data(testsupport::WavWriter::Ramp16(0, 3200)).Bytes();
        if (FILE* f = std::fopen((m_folder + "shot.wav").c_str(), "wb"))
        {
            std::fwrite(wav.data(), 1, wav.size(), f);
            std::fclose(f);
        }
        CSoundPackWriter pack;
        pack.AddSound({{"uid", "0"},
                       {"group", "1"},
                       {"priority", "5"},
                       {"label", "sfx_shot"},
                       {"format", "pcm"},
                       {"filename", m_folder + "shot.wav"}});
        pack.AddGroup({{"uid", "0"}, {"pos3d", "no"}});
        pack.AddGroup({{"uid", "1"}, {"pos3d", "yes"}, {"bus", "master"}});
        pack.Save(m_folder + "pack.xml");

        bench::InstantPcmChannel::Install(32000);
        manager = std::make_unique<QoroSoundManager>();
        engine = manager->GetEngine();
        engine->Shutdown();
        internal = qoro::QoroEngine::GetInternal();
        manager->GetSoundPack().LoadXML((m_folder + "pack.xml").c_str());
        manager->GetDataHandle(data, 0);
        internal->UpdateSources();
    }
    ~Fixture()
    {
        manager.reset();
        qoro::FileSystemInterface::DestroyInstance();
        bench::InstantPcmChannel::Uninstall();
        std::system(("rm -rf '" + m_folder + "'").c_str());
    }

    bool Ready() { return engine && engine->IsReady(data); }

    /// Stops and destroys every emitter.
    void Clear()
    {
        engine->StopAllEmitters(0xFFFFFFFFu, 0.0f);
        for (int pass = 0; pass < 3; ++pass)
            internal->UpdateEmitters(0.01f);
    }

    /// Seconds per play of one timed batch of `kBatch` plays, cleared afterwards.
    template <typename Fn>
    double Batch(Fn&& play)
    {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < kBatch; ++i)
            play();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count() / kBatch;
        Clear();
        return seconds;
    }

    void PlayByLabel()
    {
        benchmark::DoNotOptimize(manager->Play("sfx_shot", vitrel::core::vector3d<float>(1, 2, 3), 0, false));
    }
    void EnginePlay()
    {
        qoro::EmitterHandle emitter = engine->CreateEmitter(data, 5, nullptr);
        engine->Play(emitter, false, 0.0f);
        benchmark::DoNotOptimize(emitter.GetId());
    }

    std::unique_ptr<QoroSoundManager> manager;
    qoro::QoroEngine* engine = nullptr;
    qoro::QoroEngineInternal* internal = nullptr;
    qoro::DataHandle data;

private:
    std::string m_folder;
};

void BM_PlayCachedLabel(benchmark::State& state)
{
    Fixture f;
    if (!f.Ready())
    {
        state.SkipWithError("the sound's data did not load");
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(f.Batch([&] { f.PlayByLabel(); }) * kBatch);
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_EngineCreateAndPlay(benchmark::State& state)
{
    Fixture f;
    if (!f.Ready())
    {
        state.SkipWithError("the sound's data did not load");
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(f.Batch([&] { f.EnginePlay(); }) * kBatch);
    state.SetItemsProcessed(state.iterations() * kBatch);
}

/// Alternating batches of both; the counter is the fastest label batch over the fastest engine batch.
void BM_PlayCachedLabelRatio(benchmark::State& state)
{
    Fixture f;
    if (!f.Ready())
    {
        state.SkipWithError("the sound's data did not load");
        return;
    }
    double label = std::numeric_limits<double>::infinity();
    double engine = std::numeric_limits<double>::infinity();
    for (auto _ : state)
    {
        label = std::min(label, f.Batch([&] { f.PlayByLabel(); }));
        engine = std::min(engine, f.Batch([&] { f.EnginePlay(); }));
    }
    state.counters["label_over_engine"] = benchmark::Counter(label / engine);
    // The two batch times beside the ratio, per play in microseconds.
    state.counters["label_over_engine:baseline_us"] = benchmark::Counter(engine * 1e6);
    state.counters["label_over_engine:us"] = benchmark::Counter(label * 1e6);
}

BENCHMARK(BM_EngineCreateAndPlay)->UseManualTime();
BENCHMARK(BM_PlayCachedLabel)->UseManualTime();
BENCHMARK(BM_PlayCachedLabelRatio)->Iterations(200);

} // namespace

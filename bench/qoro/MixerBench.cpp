#include "bench/BaselineRatio.h"
#include "extern/qoro/src/DriverCallbackInterface.h"
#include "extern/qoro/src/DriverQSASource.h"
#include "extern/qoro/src/MiniBusManager.h"
#include "extern/qoro/src/QoroMemory.h"
#include "extern/qoro/src/TrackParams.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

constexpr int kMixRate = 32000;
constexpr int kBlock = 1024;

/// The software mixer with no device: voices are attached to the master bus and blocks are pulled.
class BenchDriver : public qoro::DriverCallbackInterface
{
public:
    BenchDriver()
    {
        Init(nullptr);
        qoro::DriverCallbackSourceInterface::SetDriverCallbackPeriod(static_cast<float>(kBlock) / kMixRate);
        qoro::DriverCallbackSourceInterface::SetDriverSampleRate(kMixRate);
        SetDefaultParameter();
        m_active = true;
    }
    void Shutdown() override { m_active = false; }
    void Suspend() override {}
    void Resume() override {}
    void PrintDebug() override {}
    qoro::DriverSourceInterface* CreateDriverSource(void* trackParams, void* driverData, int) override
    {
        auto* voice = qoro::QoroNew<qoro::DriverQSASource>(trackParams, driverData,
                                                           static_cast<unsigned>(m_nextVoiceId++));
        qoro::MiniBusManager::GetInstance()->AttachDataGeneratorToBus(0, voice);
        return voice;
    }
    void DestroyDriverSource(qoro::DriverSourceInterface* source) override
    {
        auto* voice = static_cast<qoro::DriverQSASource*>(source);
        qoro::MiniBusManager::GetInstance()->DetachDataGeneratorFromBus(voice);
        qoro::QoroDelete(voice);
    }
};

/// Mixes looping voices of the given rate and channel count at pitch 1 (a 32 kHz sound is read frame
/// for frame, others are interpolated); mono voices are placed around the listener so the 3D path runs.
/// Reports audio seconds mixed per second (the real-time factor), and `vs_memcpy`: the time of a
/// block over that of copying the sample bytes it reads.
void MixVoices(benchmark::State& state, int rate, int channels)
{
    const int voiceCount = static_cast<int>(state.range(0));
    BenchDriver* driver = qoro::QoroNew<BenchDriver>();
    qoro::TrackParams params;
    params.numChannels = channels;
    params.samplingRate = rate;
    params.bitsPerSample = 16;
    std::vector<int16_t> data(static_cast<size_t>(rate / 4) * static_cast<size_t>(channels));
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<int16_t>(8000.0 * std::sin(static_cast<double>(i) * 0.05));
    std::vector<qoro::DriverSourceInterface*> voices;
    for (int v = 0; v < voiceCount; ++v)
    {
        qoro::DriverSourceInterface* voice = driver->CreateDriverSource(&params, nullptr, 0);
        float position[3] = {std::cos(static_cast<float>(v)) * 20.0f, 0.0f,
                             std::sin(static_cast<float>(v)) * 20.0f};
        voice->Set3DParameter(8, position);
        voice->SetGain(0.5f);
        voice->Play();
        voices.push_back(voice);
    }
    std::vector<short> out(2 * kBlock);
    auto mixBlock = [&]
    {
        // Keep every voice fed, as an emitter's update would.
        for (qoro::DriverSourceInterface* voice : voices)
        {
            while (voice->NeedData())
                voice->UploadData(data.data(), static_cast<int>(data.size() * sizeof(int16_t)));
        }
        driver->FillBuffer(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    };
    for (auto _ : state)
        mixBlock();
    state.counters["realtime_x"] = benchmark::Counter(static_cast<double>(kBlock) / kMixRate,
                                                      benchmark::Counter::kIsIterationInvariantRate);
    state.SetItemsProcessed(state.iterations() * kBlock);
    // Baseline: a memcpy of the sample bytes that one block reads from all the voices.
    const size_t blockBytes = static_cast<size_t>(voiceCount) * static_cast<size_t>(kBlock) *
                              static_cast<size_t>(rate) / kMixRate * static_cast<size_t>(channels) *
                              sizeof(int16_t);
    std::vector<uint8_t> copyFrom(blockBytes, 1);
    std::vector<uint8_t> copyTo(blockBytes);
    bench::setBaselineRatio(state, "vs_memcpy", mixBlock,
                            [&]
                            {
                                std::memcpy(copyTo.data(), copyFrom.data(), blockBytes);
                                benchmark::DoNotOptimize(copyTo.data());
                            });
    for (qoro::DriverSourceInterface* voice : voices)
        driver->DestroyDriverSource(voice);
    qoro::QoroDelete(driver);
    qoro::QoroDelete(qoro::MiniBusManager::GetInstance());
}

void BM_MixMono44k(benchmark::State& state)
{
    MixVoices(state, 44100, 1);
}
void BM_MixMono32k(benchmark::State& state)
{
    MixVoices(state, 32000, 1);
}
void BM_MixStereo44k(benchmark::State& state)
{
    MixVoices(state, 44100, 2);
}

BENCHMARK(BM_MixMono44k)->Arg(32);
BENCHMARK(BM_MixMono32k)->Arg(32);
BENCHMARK(BM_MixStereo44k)->Arg(32);

} // namespace

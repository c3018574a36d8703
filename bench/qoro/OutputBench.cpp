// The output driver's conversion of the 32 kHz mix to a 48 kHz device, against the mix it converts:
// BM_Fragment48k fills one 1024-frame device fragment (683 mixer frames mixed, then interpolated);
// BM_Mix683 mixes the same 683 frames of the same voices without conversion. The conversion's cost
// is the difference, to be kept within 10% of BM_Mix683.
#include "bench/InstantPcmChannel.h"
#include "extern/qoro/src/DriverQSA.h"
#include "extern/qoro/src/DriverSourceInterface.h"
#include "extern/qoro/src/MiniBusManager.h"
#include "extern/qoro/src/QoroMemory.h"
#include "extern/qoro/src/TrackParams.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{

constexpr int kVoices = 16;

void FillFragments(benchmark::State& state, int deviceRate, int frames)
{
    bench::InstantPcmChannel::Install(deviceRate);
    qoro::DriverQSA* driver = qoro::QoroNew<qoro::DriverQSA>(false);
    qoro::TrackParams params{1, 44100, 16, 11025};
    std::vector<int16_t> data(11025);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<int16_t>(8000.0 * std::sin(static_cast<double>(i) * 0.05));
    std::vector<qoro::DriverSourceInterface*> voices;
    for (int v = 0; v < kVoices; ++v)
    {
        qoro::DriverSourceInterface* voice = driver->CreateDriverSource(&params, nullptr, 0);
        float position[3] = {std::cos(static_cast<float>(v)) * 20.0f, 0.0f,
                             std::sin(static_cast<float>(v)) * 20.0f};
        voice->Set3DParameter(8, position);
        voice->SetGain(0.5f);
        voice->Play();
        voices.push_back(voice);
    }
    std::vector<short> out(2 * 1024);
    for (auto _ : state)
    {
        for (qoro::DriverSourceInterface* voice : voices)
            while (voice->NeedData())
                voice->UploadData(data.data(), static_cast<int>(data.size() * sizeof(int16_t)));
        driver->FillBuffer(out.data(), frames);
        benchmark::DoNotOptimize(out.data());
    }
    for (qoro::DriverSourceInterface* voice : voices)
        driver->DestroyDriverSource(voice);
    qoro::QoroDelete(driver);
    qoro::QoroDelete(qoro::MiniBusManager::GetInstance());
    bench::InstantPcmChannel::Uninstall();
}

void BM_Fragment48k(benchmark::State& state)
{
    FillFragments(state, 48000, 1024);
}
void BM_Mix683(benchmark::State& state)
{
    FillFragments(state, 32000, 683);
}

BENCHMARK(BM_Mix683);
BENCHMARK(BM_Fragment48k);

} // namespace

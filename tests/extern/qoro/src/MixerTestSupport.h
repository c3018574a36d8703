#pragma once

#include "extern/qoro/src/DriverCallbackInterface.h"
#include "extern/qoro/src/DriverQSASource.h"
#include "extern/qoro/src/MiniBusManager.h"
#include "extern/qoro/src/MinibusDataGeneratorInterface.h"
#include "extern/qoro/src/QoroMemory.h"
#include "extern/qoro/src/TrackParams.h"
#include "QoroTestFakes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qoro_test
{

/// A device-less back-end: the software mixer at 32000 Hz with blocks of `kBlock` frames, voices made
/// as the output driver makes them (attached to the master bus), and the mix pulled by `FillBuffer`.
class TestMixerDriver : public qoro::DriverCallbackInterface
{
public:
    static constexpr int kBlock = 1024;

    TestMixerDriver()
    {
        Init(nullptr);
        qoro::DriverCallbackSourceInterface::SetDriverCallbackPeriod(static_cast<float>(kBlock) / 32000.0f);
        qoro::DriverCallbackSourceInterface::SetDriverSampleRate(32000);
        SetDefaultParameter();
        m_active = true;
    }
    ~TestMixerDriver() override { Shutdown(); }

    void Shutdown() override { m_active = false; }
    void Suspend() override {}
    void Resume() override {}
    void PrintDebug() override {}
    void SetActive(bool active) { m_active = active; }

    qoro::DriverSourceInterface* CreateDriverSource(void* trackParams, void* driverData, int) override
    {
        qoro::ScopedLock lock(m_driverLock);
        if (!m_active)
            return nullptr;
        auto* voice = qoro::QoroNew<qoro::DriverQSASource>(trackParams, driverData,
                                                           static_cast<unsigned>(m_nextVoiceId++));
        if (!voice)
            return nullptr;
        qoro::MiniBusManager* manager = qoro::MiniBusManager::GetInstance();
        if (!manager)
        {
            qoro::QoroDelete(voice);
            return nullptr;
        }
        manager->AttachDataGeneratorToBus(0, voice);
        return voice;
    }

    void DestroyDriverSource(qoro::DriverSourceInterface* source) override
    {
        qoro::ScopedLock lock(m_driverLock);
        if (!source)
            return;
        auto* voice = static_cast<qoro::DriverQSASource*>(source);
        if (qoro::MiniBusManager* manager = qoro::MiniBusManager::GetInstance())
            manager->DetachDataGeneratorFromBus(voice);
        qoro::QoroDelete(voice);
    }

    /// Mixes `frames` frames and returns the interleaved 16-bit output.
    std::vector<short> Mix(int frames = kBlock)
    {
        std::vector<short> out(static_cast<size_t>(frames) * 2, 0);
        FillBuffer(out.data(), frames);
        return out;
    }
};

inline qoro::DriverInterface* CreateTestMixerDriver()
{
    return qoro::QoroNew<TestMixerDriver>();
}

/// A generator that adds a constant stereo frame to every frame it is asked for.
class ConstantGenerator : public qoro::MinibusDataGeneratorInterface
{
public:
    ConstantGenerator(int left, int right) : m_left(left), m_right(right)
    {
        m_generatorId = s_nextGeneratorId++;
    }
    void GetData(int* accumulator, int frames, int) override
    {
        for (int i = 0; i < frames; ++i)
        {
            accumulator[2 * i] += m_left;
            accumulator[2 * i + 1] += m_right;
        }
        ++calls;
    }
    int calls = 0;

private:
    int m_left;
    int m_right;
};

/// A mixer with a driver and fresh buses for each test; the buses are destroyed afterwards.
class MixerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        driver = qoro::QoroNew<TestMixerDriver>();
        ASSERT_NE(driver, nullptr);
        manager = qoro::MiniBusManager::GetInstance();
        ASSERT_NE(manager, nullptr);
    }

    void TearDown() override
    {
        for (qoro::DriverSourceInterface* voice : voices)
            driver->DestroyDriverSource(voice);
        qoro::QoroDelete(driver);
        qoro::QoroDelete(qoro::MiniBusManager::GetInstance());
    }

    /// A voice for a sound of the given format, as the driver creates it; `slots` ring slots.
    qoro::DriverCallbackSourceInterface* Voice(int rate, int channels, int bits = 16, int32_t slots = 3)
    {
        qoro::TrackParams params;
        params.numChannels = channels;
        params.samplingRate = rate;
        params.bitsPerSample = bits;
        params.numSamples = 0;
        qoro::DriverSourceInterface* source = driver->CreateDriverSource(&params, &slots, 0);
        if (!source)
            return nullptr;
        voices.push_back(source);
        return static_cast<qoro::DriverQSASource*>(source);
    }

    /// Queues `samples` (kept alive by the test) on `voice`.
    static void Upload(qoro::DriverSourceInterface* voice, std::vector<int16_t>& samples)
    {
        voice->UploadData(samples.data(), static_cast<int>(samples.size() * sizeof(int16_t)));
    }

    TestMixerDriver* driver = nullptr;
    qoro::MiniBusManager* manager = nullptr;
    std::vector<qoro::DriverSourceInterface*> voices;
};

} // namespace qoro_test

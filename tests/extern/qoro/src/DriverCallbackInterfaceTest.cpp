/*
 * Checks the callback driver's path from generators on the mixer buses to interleaved 16-bit
 * stereo, along with its 3D parameters, the float to Q14 conversion and the shared work buffer.
 * The mixing tests attach a generator to bus 0, let the driver produce a block through Mix or
 * FillBuffer, and compare the samples. A generator is a local object known to the bus by its
 * address, so it is detached before it goes out of scope. Parameters set on the driver reach the
 * voices through static members, which are read after a block has been mixed.
 */
#include "MixerTestSupport.h"

#include "extern/qoro/src/DriverCallbackSourceInterface.h"
#include "extern/qoro/src/QoroQ14.h"

#include <cmath>
#include <cstring>

namespace
{

using qoro_test::ConstantGenerator;
using qoro_test::Contains;
using qoro_test::MixerTest;

TEST_F(MixerTest, OutputSaturatesEachSampleWithoutWrapping)
{
    // Covers values in range, both limits exactly, one step beyond each, and values far outside
    // the 16-bit range.
    const struct
    {
        int left;
        int right;
        short expectedLeft;
        short expectedRight;
    } cases[] = {
        {100, -100, 100, -100},
        {32767, -32768, 32767, -32768},
        {32768, -32769, 32767, -32768},
        {70000, -70000, 32767, -32768}, // would wrap to 4464 / -4464
        {1 << 30, -(1 << 30), 32767, -32768},
    };
    for (const auto& c : cases)
    {
        ConstantGenerator generator(c.left, c.right);
        manager->AttachDataGeneratorToBus(0, &generator);
        // 64 frames give 128 samples, left at even and right at odd indices.
        const std::vector<short> out = driver->Mix(64);
        manager->DetachDataGeneratorFromBus(&generator);
        for (int i = 0; i < 64; ++i)
        {
            ASSERT_EQ(out[2 * i], c.expectedLeft) << c.left;
            ASSERT_EQ(out[2 * i + 1], c.expectedRight) << c.right;
        }
    }
}

TEST_F(MixerTest, GeneratorsOnTheMasterBusAreSummedBeforeSaturation)
{
    // Left is 20000 - 15000 = 5000 and right is -20000 + 5000 = -15000.
    ConstantGenerator a(20000, -20000);
    ConstantGenerator b(-15000, 5000);
    manager->AttachDataGeneratorToBus(0, &a);
    manager->AttachDataGeneratorToBus(0, &b);
    const std::vector<short> out = driver->Mix(16);
    EXPECT_EQ(out[0], 5000);
    EXPECT_EQ(out[1], -15000);
    manager->DetachDataGeneratorFromBus(&a);
    manager->DetachDataGeneratorFromBus(&b);
}

TEST_F(MixerTest, InactiveDriverAndEmptyBlockLeaveTheCallersBufferUntouched)
{
    ConstantGenerator generator(1000, 1000);
    manager->AttachDataGeneratorToBus(0, &generator);
    // 32 stereo frames filled with 7, so any write by the driver shows up.
    std::vector<short> out(64, 7);
    driver->SetActive(false);
    driver->FillBuffer(out.data(), 32);
    EXPECT_EQ(std::vector<short>(64, 7), out);
    // The generator must not even be asked for data, or it would advance without being heard.
    EXPECT_EQ(generator.calls, 0);

    driver->SetActive(true);
    driver->FillBuffer(out.data(), 0);
    EXPECT_EQ(std::vector<short>(64, 7), out);
    EXPECT_EQ(generator.calls, 0);
    manager->DetachDataGeneratorFromBus(&generator);
}

TEST_F(MixerTest, ParametersDefaultsAndUnsupportedIds)
{
    // A reference, so the checks below see each later change without fetching it again.
    const qoro::ListenerParameters& listener = driver->GetListenerParameters();
    EXPECT_EQ(listener.m_at[2], -1.0f);
    EXPECT_EQ(listener.m_up[1], 1.0f);
    EXPECT_EQ(driver->Get3DGeneralParameters().m_distanceModel, 4);
    EXPECT_FLOAT_EQ(driver->Get3DGeneralParameters().m_speedOfSound, 343.3f);
    EXPECT_FLOAT_EQ(driver->Get3DGeneralParameters().m_tweakParameters[16], 1500.0f);
    EXPECT_EQ(driver->GetOutputMode(), 1);

    float position[3] = {1.0f, 2.0f, 3.0f};
    driver->Set3DParameter(4, position);
    // The id decides how the pointer is read: 4 takes three floats, 6 takes six with the forward
    // vector before the up vector, and 2 takes a 32-bit integer.
    float orientation[6] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    driver->Set3DParameter(6, orientation);
    int32_t model = 1;
    driver->Set3DParameter(2, &model);
    EXPECT_EQ(listener.m_position[2], 3.0f);
    EXPECT_EQ(listener.m_at[0], 1.0f);
    EXPECT_EQ(listener.m_up[2], 1.0f);
    EXPECT_EQ(driver->Get3DGeneralParameters().m_distanceModel, 1);

    // A real copy this time, so the unsupported id can be shown to leave every listener field as
    // it was.
    const qoro::ListenerParameters before = listener;
    testing::internal::CaptureStdout();
    float value = 5.0f;
    driver->Set3DParameter(25, &value);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Contains(out, "[QORO W4] Driver doesn't support property 25\n"));
    EXPECT_EQ(0, std::memcmp(&before, &listener, sizeof(before)));

    driver->SetDefaultParameter();
    EXPECT_EQ(listener.m_position[2], 0.0f);
    EXPECT_EQ(listener.m_at[2], -1.0f);
    EXPECT_EQ(listener.m_up[1], 1.0f);
    EXPECT_EQ(driver->Get3DGeneralParameters().m_distanceModel, 4);
}

TEST_F(MixerTest, EachBlockHandsTheDriverParametersToTheVoices)
{
    // The factor divides the speed of sound the voices use, so 2 gives 343.3 / 2 = 171.65.
    float doppler = 2.0f;
    int32_t model = 6;
    driver->Set3DParameter(0, &doppler);
    driver->Set3DParameter(2, &model);
    driver->Mix(8);
    EXPECT_EQ(qoro::DriverCallbackSourceInterface::s_distanceModel, 6);
    EXPECT_FLOAT_EQ(qoro::DriverCallbackSourceInterface::s_alteredSpeedOfSound, 343.3f / 2.0f);

    // A Doppler factor of 0 switches the shift off and keeps the plain speed of sound.
    doppler = 0.0f;
    driver->Set3DParameter(0, &doppler);
    driver->Mix(8);
    EXPECT_FLOAT_EQ(qoro::DriverCallbackSourceInterface::s_alteredSpeedOfSound, 343.3f);
}

TEST(QoroQ14, ConversionTruncatesAndClampsInsteadOfOverflowing)
{
    // Q14 scales by 16384. 1.00006 becomes about 16384.98 and is cut to 16384; its negative goes
    // to -16384, so the cut is toward zero and not downward. Values outside the 32-bit range,
    // infinities included, stop at the nearest limit, and NaN, which has no integer value, becomes
    // 0.
    const struct
    {
        float value;
        int32_t q14;
    } cases[] = {
        {1.0f, 16384},          {0.5f, 8192},       {-0.5f, -8192},      {1.00006f, 16384},
        {-1.00006f, -16384},    {1e30f, INT32_MAX}, {-1e30f, INT32_MIN}, {INFINITY, INT32_MAX},
        {-INFINITY, INT32_MIN}, {NAN, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qoro::FloatToQ14(c.value), c.q14) << c.value;
}

TEST_F(MixerTest, WorkBufferGrowsAndNeverShrinks)
{
    // The exact capacity of 100 holds only if nothing asked for more beforehand, since a larger
    // buffer is kept.
    qoro::DriverCallbackInterface::SWorkBuffer* work = qoro::DriverCallbackInterface::GetWorkBuffer(100);
    ASSERT_EQ(work->m_capacity, 100);
    uint8_t* first = work->m_buffer;
    // A smaller request must return the same memory. The pointer is not compared after the request
    // for 400, because growing may move the buffer.
    EXPECT_EQ(qoro::DriverCallbackInterface::GetWorkBuffer(50)->m_buffer, first);
    EXPECT_EQ(qoro::DriverCallbackInterface::GetWorkBuffer(400)->m_capacity, 400);
    EXPECT_EQ(qoro::DriverCallbackInterface::GetWorkBuffer(200)->m_capacity, 400);
}

} // namespace

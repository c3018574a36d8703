/*
 * Checks how a voice turns its 3D parameters into a distance gain, a cone gain, a stereo pan and a
 * Doppler pitch, and how these reach the mixed output. Listener and general parameters are set
 * through a static call and shared by the voices, while position, velocity, cone and distance
 * limits are set on a voice by numeric id. The getters then compute from both, so a test sets the
 * shared part and the voice before asking. Gains are fixed point with 16384 as 1.0.
 */
#include "MixerTestSupport.h"

#include "extern/qoro/src/DriverCallbackSourceInterface.h"

#include <cmath>
#include <cstring>

namespace
{

using qoro::DriverCallbackSourceInterface;
using qoro_test::MixerTest;

// Also used to derive the velocities in the Doppler cases, so that their ratios come out as round
// numbers such as 1/2.
constexpr float kSpeed = 343.3f;

class Voice3DTest : public MixerTest
{
protected:
    void SetUp() override
    {
        MixerTest::SetUp();
        voice = Voice(32000, 1);
        ASSERT_NE(voice, nullptr);
        Snapshot(4, 1.0f);
    }

    /// The listener at the origin facing −z with +y up, optionally moving, and the given model.
    void Snapshot(int32_t model, float dopplerFactor, const float* listenerVelocity = nullptr)
    {
        // Zeroed first, so position and velocity are 0 unless a velocity is passed in.
        qoro::ListenerParameters listener = {};
        listener.m_at[2] = -1.0f;
        listener.m_up[1] = 1.0f;
        if (listenerVelocity)
            std::memcpy(listener.m_velocity, listenerVelocity, sizeof(listener.m_velocity));
        // Starts from the driver's current values so that fields not set here keep them.
        qoro::Qoro3DGeneralParameters general = driver->Get3DGeneralParameters();
        general.m_distanceModel = model;
        general.m_dopplerFactor = dopplerFactor;
        general.m_speedOfSound = kSpeed;
        DriverCallbackSourceInterface::Set3DParameters(listener, general);
    }

    // The ids used here: 1 maximum distance, 2 reference distance, 3 rolloff, 4 and 5 inner and
    // outer cone angle, 6 gain outside the cone, 8 position, 9 velocity, 10 direction. The last
    // three take three floats, so they need the other overload.
    void Set(int id, float value) { voice->Set3DParameter(id, &value); }
    void Set(int id, float x, float y, float z)
    {
        float v[3] = {x, y, z};
        voice->Set3DParameter(id, v);
    }

    DriverCallbackSourceInterface* voice = nullptr;
};

// Model 4 is linear with the distance clamped: at 2550 it gives 1 - 2450 / 4900 = 0.5, or 8192.
// Model 3 is the same without the clamp, so at 50 it exceeds one: 1 + 50 / 4900 gives 16551.
// Models 1 and 2 are the inverse law and 5 and 6 the exponent law, the even ones clamped. Models 0
// and 7 do not attenuate.
TEST_F(Voice3DTest, DistanceModels)
{
    const float kBig = 3.4028235e38f;
    const struct
    {
        int32_t model;
        float ref;
        float max;
        float rolloff;
        float distance;
        // Degenerate input falls back to 16384: a maximum equal to the reference would divide by 0
        // in model 3, and rolloff 2 at distance 0 gives model 1 the denominator 1 + 2 × (0 - 1) =
        // -1.
        int32_t gain;
    } cases[] = {
        {4, 100, 5000, 1, 50, 16384},  {4, 100, 5000, 1, 2550, 8192}, {4, 100, 5000, 1, 6000, 0},
        {3, 100, 5000, 1, 50, 16551},  {3, 100, 5000, 1, 6000, 0},    {3, 100, 100, 1, 500, 16384},
        {1, 1, kBig, 1, 2, 8192},      {1, 1, kBig, 1, 0.5f, 32768},  {1, 1, kBig, 2, 0, 16384},
        {2, 1, kBig, 1, 0.5f, 16384},  {2, 1, 10, 1, 100, 1638},      {5, 1, kBig, 0, 0, 16384},
        {5, 1, kBig, 0, 1000, 16384},  {5, 1, kBig, 1, 2, 8192},      {5, 1, kBig, 2, 4, 1024},
        {6, 1, kBig, 1, 0.5f, 16384},  {0, 1, 10, 1, 100, 16384},     {7, 1, 10, 1, 100, 16384},
        {5, 1, kBig, 1, 0, INT32_MAX}, // infinite at distance 0: clamped, not converted from infinity
    };
    for (const auto& c : cases)
    {
        Snapshot(c.model, 1.0f);
        Set(2, c.ref);
        Set(1, c.max);
        Set(3, c.rolloff);
        // With the listener at the origin, x alone is the distance.
        Set(8, c.distance, 0.0f, 0.0f);
        EXPECT_EQ(voice->GetDistanceGain(), c.gain)
            << "model " << c.model << " ref " << c.ref << " rolloff " << c.rolloff << " d " << c.distance;
    }
}

TEST_F(Voice3DTest, RelativeVoicesIgnoreTheListenerPosition)
{
    qoro::ListenerParameters listener = {};
    listener.m_position[0] = 1000.0f;
    listener.m_at[2] = -1.0f;
    listener.m_up[1] = 1.0f;
    qoro::Qoro3DGeneralParameters general = driver->Get3DGeneralParameters();
    general.m_distanceModel = 1;
    DriverCallbackSourceInterface::Set3DParameters(listener, general);
    // Id 0 reads an integer, so it cannot go through Set, which passes floats.
    int32_t relative = 1;
    voice->Set3DParameter(0, &relative);
    Set(8, -2.0f, 0.0f, 0.0f);
    // Relative to the listener the distance is 2, and the inverse law gives 1 / 2. Taken as a
    // world position, -2 would be 1002 away, with a gain near 16. The pan below would be hard left
    // either way, so this check is the telling one.
    EXPECT_EQ(voice->GetDistanceGain(), 8192);
    int left = 0;
    int right = 0;
    voice->GetStereoPanning(&left, &right);
    EXPECT_EQ(left, 16384);
    EXPECT_EQ(right, 0);
}

TEST_F(Voice3DTest, ConeGain)
{
    const struct
    {
        // Both angles are full widths, so 90 and 180 mean 45 and 90 degrees off the axis. Between
        // them the gain falls linearly: 67.5 is halfway, 1 - 0.5 × 0.75 = 0.625, or 10240.
        float inner;
        float outer;
        float offAxisDegrees;
        // The length does not matter, as the case with 2 shows, and a zero vector switches the
        // cone off.
        float dx, dy, dz; // direction
        int32_t gain;
    } cases[] = {
        {90, 180, 30, 0, 0, 1, 16384}, {90, 180, 67.5f, 0, 0, 1, 10240}, {90, 180, 100, 0, 0, 1, 4096},
        {90, 180, 170, 0, 0, 1, 4096}, {360, 360, 170, 0, 0, 1, 16384},  {90, 180, 100, 0, 0, 0, 16384},
        {90, 90, 60, 0, 0, 1, 4096},   {90, 90, 30, 0, 0, 2, 16384},
    };
    for (const auto& c : cases)
    {
        Set(4, c.inner);
        Set(5, c.outer);
        Set(6, 0.25f);
        Set(10, c.dx, c.dy, c.dz);
        // The voice sits at the listener's position minus a vector `offAxis` away from its direction.
        const float a = c.offAxisDegrees * static_cast<float>(M_PI) / 180.0f;
        Set(8, -10.0f * std::sin(a), 0.0f, -10.0f * std::cos(a));
        EXPECT_NEAR(voice->GetDirectionalGain(), c.gain, 2)
            << c.inner << "/" << c.outer << " at " << c.offAxisDegrees;
    }
}

// The squares of both sides add up to a constant, so the centre is 16384 × sqrt(0.5) = 11585 on
// each side. A source straight above the listener, or exactly at its position, also counts as
// centred.
TEST_F(Voice3DTest, ConstantPowerPan)
{
    const struct
    {
        float x, y, z;
        int left;
        int right;
    } cases[] = {
        {0, 0, -10, 11585, 11585}, {10, 0, 0, 0, 16384},    {-10, 0, 0, 16384, 0},
        {0, 0, 0, 11585, 11585},   {0, 5, 0, 11585, 11585},
    };
    for (const auto& c : cases)
    {
        Set(8, c.x, c.y, c.z);
        int left = -1;
        int right = -1;
        voice->GetStereoPanning(&left, &right);
        EXPECT_EQ(left, c.left) << c.x << "," << c.y << "," << c.z;
        EXPECT_EQ(right, c.right) << c.x << "," << c.y << "," << c.z;
    }
    // Halfway to the right: b = sqrt(0.75).
    Set(8, 10.0f * std::sqrt(0.5f), 0.0f, -10.0f * std::sqrt(0.5f));
    int left = 0;
    int right = 0;
    voice->GetStereoPanning(&left, &right);
    // The direction's share along the right axis is sqrt(0.5), about 0.707, which gives roughly
    // 15137 on the right and 6270 on the left.
    EXPECT_NEAR(right, 16384 * std::sqrt(0.5 + 0.5 * std::sqrt(0.5)), 2);
    EXPECT_NEAR(left, 16384 * std::sqrt(0.5 - 0.5 * std::sqrt(0.5)), 2);
}

// The voice is at z = -10, so a positive voice velocity approaches the listener and a negative
// listener velocity approaches the voice. The pitch is (c - listener) / (c - voice): at half the
// speed of sound 1 / 0.5 = 2, and at 0.9 it would be 10 but stops at 2.9.
TEST_F(Voice3DTest, DopplerPitch)
{
    const struct
    {
        float factor;
        float voiceVz;
        float listenerVz;
        float pitch;
    } cases[] = {
        {1, 20, 20, 1.0f},           // same velocity
        {1, kSpeed / 2, 0, 2.0f},    // approaching at half the speed of sound
        {1, kSpeed, 0, 1.0f},        // at the speed of sound: no shift
        {1, 2 * kSpeed, 0, 1.0f},    // faster
        {1, -kSpeed, 0, 0.5f},       // receding
        {1, 0, -kSpeed / 2, 1.5f},   // listener approaching
        {1, 0.9f * kSpeed, 0, 2.9f}, // clamped
        {2, kSpeed / 4, 0, 2.0f},    // the factor divides the speed of sound
        {0, kSpeed / 2, 0, 1.0f},    // off
    };
    for (const auto& c : cases)
    {
        const float listenerVelocity[3] = {0.0f, 0.0f, c.listenerVz};
        Snapshot(4, c.factor, listenerVelocity);
        Set(8, 0.0f, 0.0f, -10.0f);
        Set(9, 0.0f, 0.0f, c.voiceVz);
        EXPECT_NEAR(voice->GetDopplerPitch(), c.pitch, 1e-4f)
            << c.factor << " " << c.voiceVz << " " << c.listenerVz;
    }
}

TEST_F(Voice3DTest, DopplerScalesTheResamplingStepOfMonoVoices)
{
    std::vector<int16_t> data(32000, 100);
    Upload(voice, data);
    voice->Play();
    Set(8, 0.0f, 0.0f, -10.0f);
    Set(9, 0.0f, 0.0f, kSpeed / 2);
    driver->Mix();
    // The Doppler pitch of 2 applied to a step of 16384, which stands for one source sample per
    // output sample.
    EXPECT_EQ(voice->GetResamplingStep(), 32768);
}

TEST_F(Voice3DTest, GainsFarAboveOneAreClampedInsteadOfOverflowing)
{
    // Exponent law at distance 0 (infinite) and inverse law with rolloff 0.999 inside the reference
    // distance (1000×): both reach the mixer's largest gain, just under 4.0.
    const struct
    {
        int32_t model;
        float rolloff;
    } cases[] = {{5, 1.0f}, {1, 0.999f}};
    for (const auto& c : cases)
    {
        int32_t model = c.model;
        driver->Set3DParameter(2, &model);
        DriverCallbackSourceInterface* fresh = Voice(32000, 1); // its first block starts at full gain
        fresh->Set3DParameter(3, const_cast<float*>(&c.rolloff));
        std::vector<int16_t> data(4096, 4000);
        Upload(fresh, data);
        fresh->Play();
        const std::vector<short> out = driver->Mix();
        // 65535 × 11585 >> 14 = 46339 each side; 46339 × 4000 >> 14 = 11313.
        EXPECT_EQ(out[2 * 10], 11313) << c.model;
        // Index 20 and 21 are left and right of frame 10. They are equal because the voice was
        // given no position and sits at the listener, hence centred.
        EXPECT_EQ(out[2 * 10 + 1], 11313) << c.model;
        // A voice left playing would add to the next case's output.
        fresh->Stop();
    }
}

TEST_F(Voice3DTest, UnsupportedIdsLeaveTheVoiceUnchanged)
{
    // Placed to the right first, because a voice reset by an unsupported id would pan to the
    // centre, 11585, and not to 16384.
    Set(8, 3.0f, 0.0f, 0.0f);
    testing::internal::CaptureStdout();
    Set(7, 1.0f);
    Set(11, 1.0f);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(qoro_test::Contains(out, "property 7\n"));
    EXPECT_TRUE(qoro_test::Contains(out, "property 11\n"));
    int left = 0;
    int right = 0;
    voice->GetStereoPanning(&left, &right);
    EXPECT_EQ(right, 16384);
}

} // namespace

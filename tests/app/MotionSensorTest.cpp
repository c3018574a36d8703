/*
 * Tests the path of motion readings from the device sensors to a listening control. The gyroscope
 * turns each angle reading into a change from the one before, wraps it to half a turn, averages
 * the changes it holds and passes them on, together with the unchanged rates, to its one
 * registered listener. Switching a control on or off changes that listener and raises an
 * acceleration event at once. Sensor objects announce themselves through a static pointer while
 * they live, so the tests create and destroy them in tight scopes.
 */
#include "app/AccelerometerIPhone.h"
#include "game/objects/GyroscopeControl.h"
#include "app/GyroscopeIPhone.h"
#include "game/objects/EvAcceleration.h"
#include "game/objects/GlobalEventManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{

/// Records the readings it is given.
class RecordingControl : public GyroscopeControl
{
public:
    // Each reading is stored as six values in a row: the three rates at 0 to 2, the smoothed
    // changes m0, m1 and m2 at 3 to 5.
    void onEvent(float x, float y, float z, float m0, float m1, float m2) override
    {
        readings.push_back({x, y, z, m0, m1, m2});
    }
    std::vector<std::vector<float>> readings;
};

class AccelerationRecorder : public IEventRecv
{
public:
    void onEvent(const IEvent* event, const EventManager*) override
    {
        // The cast is unchecked, so this recorder may be attached to the acceleration event only.
        // The six values are copied, because the test reads them after the event is gone.
        const auto* acceleration = static_cast<const EvAcceleration*>(event);
        events.emplace_back(acceleration->m_values, acceleration->m_values + 6);
    }
    std::vector<std::vector<float>> events;
};

class GyroscopeTest : public testing::Test
{
protected:
    GyroscopeTest() { m_gyroscope.RegisterForEvents(&m_control); }

    /// Feeds angle readings and returns the smoothed values (m0, m1, m2) of the last one.
    std::vector<float> feed(const std::vector<std::vector<float>>& angles)
    {
        // The gyroscope keeps its history between calls, so a later feed() continues from the
        // angles of the one before. `angles` must not be empty on the first call, since the last
        // recorded reading is read below.
        for (const std::vector<float>& a : angles)
            m_gyroscope.moved(0.f, 0.f, 0.f, a[0], a[1], a[2]);
        const std::vector<float>& last = m_control.readings.back();
        return {last[3], last[4], last[5]};
    }

    /// `count` readings in which each angle drifts by its step per reading.
    std::vector<std::vector<float>> drift(int count, float s1, float s2, float s3)
    {
        std::vector<std::vector<float>> readings;
        // Starts at 1: the first reading already differs by one step from the zero start, so every
        // change is the same and the average equals the step.
        for (int i = 1; i <= count; ++i)
        {
            const float n = static_cast<float>(i);
            readings.push_back({n * s1, n * s2, n * s3});
        }
        return readings;
    }

    // Declared before the control, so the control is destroyed first, while the gyroscope that
    // points to it is still alive.
    GyroscopeIPhone m_gyroscope;
    RecordingControl m_control;
};

// The first reading counts as a change from zero, so A1 changes by 170 and then by 20, which
// averages to 95.
TEST_F(GyroscopeTest, ChangesWrapAcrossTheHalfTurn)
{
    // From 170 to -170 is +20, in every angle; the order handed on is A2, A1, A3.
    EXPECT_EQ(feed({{170.f, 0.f, 0.f}, {-170.f, 0.f, 0.f}})[1], (170.f + 20.f) / 2.f);
    EXPECT_FLOAT_EQ(GyroscopeBase::WrapAngleChange(-170.f - 170.f), 20.f);
    EXPECT_FLOAT_EQ(GyroscopeBase::WrapAngleChange(170.f - -170.f), -20.f);
    // The range includes -180 but not 180, so a half turn is reported as -180 whichever way it
    // went.
    EXPECT_FLOAT_EQ(GyroscopeBase::WrapAngleChange(180.f), -180.f);
    EXPECT_FLOAT_EQ(GyroscopeBase::WrapAngleChange(-180.f), -180.f);
}

TEST_F(GyroscopeTest, WrappingEndsForAnyChange)
{
    // Infinities and NaN give 0. Whole turns drop out of finite values: 740 becomes 20 and -1100
    // becomes -20.
    const float cases[][2] = {
        {std::numeric_limits<float>::infinity(), 0.f},
        {-std::numeric_limits<float>::infinity(), 0.f},
        {std::numeric_limits<float>::quiet_NaN(), 0.f},
        {720.f + 20.f, 20.f},
        {-1080.f - 20.f, -20.f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c[0]);
        const float wrapped = GyroscopeBase::WrapAngleChange(c[0]);
        EXPECT_FLOAT_EQ(wrapped, c[1]);
    }
    // At 3.0e38 neighbouring floats lie far more than 360 apart, so taking off one turn at a time
    // would leave the value unchanged and never end.
    for (float huge : {3.0e38f, -3.0e38f, 1.0e9f})
    {
        const float wrapped = GyroscopeBase::WrapAngleChange(huge);
        EXPECT_GE(wrapped, -180.f);
        EXPECT_LT(wrapped, 180.f);
    }
    // A reading with a huge angle reaches the listener with finite values.
    m_gyroscope.moved(0.f, 0.f, 0.f, 1.0e30f, std::numeric_limits<float>::infinity(), -1.0e30f);
    ASSERT_EQ(m_control.readings.size(), 1u);
    for (float value : m_control.readings[0])
        EXPECT_TRUE(std::isfinite(value));
}

TEST_F(GyroscopeTest, SmallDriftOfA2AloneIsReportedAsRest)
{
    struct Case
    {
        const char* name;
        float s1;
        float s2;
        float expectedM0;
    };
    // The limit for A2 lies above 1.25 and not above 1.5, in either direction for the values
    // tried. It applies only while A1 and A3 are still: with A1 moving by 2, even 0.5 is passed
    // on.
    const Case cases[] = {
        {"1.25 in A2 alone", 0.f, 1.25f, 0.f},         {"0.5 in A2 alone", 0.f, 0.5f, 0.f},
        {"-1.25 in A2 alone", 0.f, -1.25f, 0.f},       {"1.5 in A2 alone", 0.f, 1.5f, 1.5f},
        {"0.5 in A2 with A1 moving", 2.f, 0.5f, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh gyroscope per case, since changes held from the case before would enter the
        // average. Ten readings are more than the seven it holds.
        GyroscopeIPhone gyroscope;
        RecordingControl control;
        gyroscope.RegisterForEvents(&control);
        for (const std::vector<float>& a : drift(10, c.s1, c.s2, 0.f))
            gyroscope.moved(0.f, 0.f, 0.f, a[0], a[1], a[2]);
        EXPECT_FLOAT_EQ(control.readings.back()[3], c.expectedM0);
        EXPECT_FLOAT_EQ(control.readings.back()[4], c.s1);
        // The control is destroyed before the gyroscope, so the pointer to it is dropped first.
        gyroscope.RegisterForEvents(nullptr);
    }
}

// The steps build on one history and must keep their order. The sum is divided by the readings
// held so far, not by a fixed seven: a single change of 14 gives 14.
TEST_F(GyroscopeTest, AveragesOverTheReadingsHeldAtMostSeven)
{
    // One reading: A2 changed by 14 from the zero start.
    EXPECT_EQ(feed({{0.f, 14.f, 0.f}}), (std::vector<float>{14.f, 0.f, 0.f}));
    // Then 6 still readings: 14 / 7 = 2.
    EXPECT_FLOAT_EQ(feed(std::vector<std::vector<float>>(6, {0.f, 14.f, 0.f}))[0], 2.f);
    // The eighth replaces the oldest: the 14 is gone.
    EXPECT_FLOAT_EQ(feed({{0.f, 14.f, 0.f}})[0], 0.f);
    // The rates are handed on unchanged.
    m_gyroscope.moved(1.f, 2.f, 3.f, 0.f, 14.f, 0.f);
    EXPECT_EQ(m_control.readings.back()[0], 1.f);
    EXPECT_EQ(m_control.readings.back()[2], 3.f);
}

TEST_F(GyroscopeTest, ZeroReadingsGiveZeros)
{
    for (int i = 0; i < 3; ++i)
        m_gyroscope.moved(0.f, 0.f, 0.f, 0.f, 0.f, 0.f);
    // Readings without any change are still delivered, one for each call.
    ASSERT_EQ(m_control.readings.size(), 3u);
    for (const std::vector<float>& reading : m_control.readings)
        EXPECT_EQ(reading, std::vector<float>(6, 0.f));
}

class UseGyroscopeTest : public testing::Test
{
protected:
    UseGyroscopeTest()
    {
        m_events.attach(EvAcceleration::ID, &m_recorder);
        m_events.update(0.f);
    }

    GlobalEventManager m_events;
    AccelerationRecorder m_recorder;
};

TEST_F(UseGyroscopeTest, SwitchesTheListenerAndRaisesTheZeroEventAtOnce)
{
    GyroscopeIPhone gyroscope;
    RecordingControl control;
    // The control is given no gyroscope: it finds the living one by itself, so `gyroscope` has to
    // exist before this call.
    control.UseGyroscope(true);
    EXPECT_EQ(gyroscope.getListener(), &control);
    control.UseGyroscope(false);
    EXPECT_EQ(gyroscope.getListener(), nullptr);
    // Delivered before returning, both times.
    ASSERT_EQ(m_recorder.events.size(), 2u);
    // The event manager is not updated between the calls and the checks, so a merely queued event
    // would be missing here.
    EXPECT_EQ(m_recorder.events[1], std::vector<float>(6, 0.f));
}

TEST_F(UseGyroscopeTest, DoesNothingWithoutAGyroscope)
{
    RecordingControl control;
    // With no gyroscope alive the call returns without raising the event either.
    control.UseGyroscope(true);
    EXPECT_TRUE(m_recorder.events.empty());
}

TEST_F(UseGyroscopeTest, DestroyingAnyControlClearsTheListener)
{
    GyroscopeIPhone gyroscope;
    RecordingControl kept;
    {
        // `earlier` has already been replaced as the listener when it is destroyed, yet its end
        // clears the listener of `kept` as well. After that, `kept` gets readings only once it is
        // switched on again.
        RecordingControl earlier;
        earlier.UseGyroscope(true);
        kept.UseGyroscope(true);
        EXPECT_EQ(gyroscope.getListener(), &kept);
    }
    EXPECT_EQ(gyroscope.getListener(), nullptr);
}

TEST(MotionSingletonTest, SensorsRegisterThemselvesWhileAlive)
{
    {
        AccelerometerIPhone accelerometer;
        GyroscopeIPhone gyroscope;
        EXPECT_EQ(AccelerometerIPhone::Singleton, &accelerometer);
        EXPECT_EQ(GyroscopeIPhone::Singleton, &gyroscope);
    }
    // The destructors must reset the pointers, or later users would reach destroyed sensors.
    EXPECT_EQ(AccelerometerIPhone::Singleton, nullptr);
    EXPECT_EQ(GyroscopeIPhone::Singleton, nullptr);
}

} // namespace

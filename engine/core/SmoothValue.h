#pragma once

#include "engine/core/SAllocator.h"

#include <deque>

namespace vitrel
{
namespace core
{

/// Smooths a sampled value over a time window: the current value is the mean of the recent
/// samples, newest weighing 1 and each older one `factor` times the next newer one.
/// Used with float, vector2d<float> and vector3d<float>. Times are in milliseconds.
template <class T>
class SmoothValue
{
public:
    struct SSample
    {
        T value;
        int time;
    };
    typedef std::deque<SSample, SAllocator<SSample, 0>> SampleQueue;

    /// Adds the sample (value, time), drops the samples more than `window` milliseconds older
    /// than `time`, and recomputes the current value. Returns the smoother.
    SmoothValue& smooth(const T& value, int time, float factor, int window)
    {
        m_samples.push_front(SSample{value, time});
        // The difference is taken in 64 bits so that arbitrary clock values cannot overflow.
        while (!m_samples.empty() &&
               static_cast<long long>(time) - m_samples.back().time > static_cast<long long>(window))
            m_samples.pop_back();
        if (m_samples.empty())
        {
            // Only a negative window drops the newest sample too; the mean of nothing is
            // undefined, so the current value follows the sample just given.
            m_value = value;
            return *this;
        }
        T sum = m_samples.front().value;
        float weightSum = 1.0f;
        float weight = 1.0f;
        for (typename SampleQueue::const_iterator it = m_samples.begin() + 1; it != m_samples.end(); ++it)
        {
            weight *= factor;
            sum += it->value * weight;
            weightSum += weight;
        }
        m_value = sum / weightSum;
        return *this;
    }

    /// Drops every sample and makes `value` the current value.
    void reset(const T& value)
    {
        m_samples.clear();
        m_value = value;
    }

    /// The current smoothed value.
    const T& getValue() const { return m_value; }
    /// The samples still in the window, newest first.
    const SampleQueue& getSamples() const { return m_samples; }

    /// The current value; kept as the first member, where callers read it.
    T m_value{};

private:
    SampleQueue m_samples;
};

} // namespace core
} // namespace vitrel

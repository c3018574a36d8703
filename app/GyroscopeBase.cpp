/*
 * Turns raw orientation readings into smoothed angle changes. Each reading is compared with the
 * one before it, the wrapped differences go into a ring of seven entries, and the ring's mean goes
 * to the listener together with the rates, which are passed on unsmoothed.
 */
#include "app/GyroscopeBase.h"

#include "game/objects/GyroscopeControl.h"

#include <cmath>

float GyroscopeBase::WrapAngleChange(float change)
{
    if (!std::isfinite(change))
        return 0.f;
    // A change of many turns is first cut to less than one, so that the stepping below ends after
    // at most two steps whatever the reading.
    if (change >= 540.f || change < -540.f)
        change = std::fmod(change, 360.f);
    // A step across the wrap point becomes the short way round: from 179 to -179 the change is
    // -358, which the second loop turns into 2.
    while (change >= 180.f)
        change -= 360.f;
    while (change < -180.f)
        change += 360.f;
    return change;
}

void GyroscopeBase::moved(float x, float y, float z, float a1, float a2, float a3)
{
    // The old angles must be saved before they are overwritten; the first reading is compared with
    // the zeros the object starts with.
    for (int i = 0; i < 3; ++i)
        m_prevAngles[i] = m_angles[i];
    m_angles[0] = a1;
    m_angles[1] = a2;
    m_angles[2] = a3;
    m_rates[0] = x;
    m_rates[1] = y;
    m_rates[2] = z;

    float* entry = m_history[m_historyNext];
    entry[0] = WrapAngleChange(a2 - m_prevAngles[1]);
    entry[1] = WrapAngleChange(a1 - m_prevAngles[0]);
    entry[2] = WrapAngleChange(a3 - m_prevAngles[2]);
    m_historyNext = (m_historyNext + 1) % kHistorySize;
    if (m_historyCount < kHistorySize)
        ++m_historyCount;

    float mean[3] = {};
    // Slots fill from 0 upwards, so the first m_historyCount entries are the valid ones even
    // before the ring has gone round, and the count is at least 1 here.
    for (int i = 0; i < m_historyCount; ++i)
        for (int c = 0; c < 3; ++c)
            mean[c] += m_history[i][c];
    for (float& value : mean)
        value /= static_cast<float>(m_historyCount);

    if (std::fabs(mean[0]) - 1.2f < 0.1f && mean[1] == 0.f && mean[2] == 0.f)
        mean[0] = 0.f;

    if (m_listener)
        m_listener->onEvent(x, y, z, mean[0], mean[1], mean[2]);
}

/*
 * Forwards each call to the static engine clock and holds no state, so a change made through one
 * timer object shows in the others.
 */
#include "engine/os/CTimer.h"

#include "engine/os/Timer.h"

namespace vitrel
{

std::uint32_t CTimer::getRealTime() const
{
    return os::Timer::getRealTime();
}

std::uint32_t CTimer::getTime() const
{
    return os::Timer::getTime();
}

void CTimer::setTime(std::uint32_t time)
{
    os::Timer::setTime(time);
}

// Stops nest in the shared counter, so a start through another timer object can undo this one.
void CTimer::stop()
{
    os::Timer::stopTimer();
}

void CTimer::start()
{
    os::Timer::startTimer();
}

void CTimer::setSpeed(float speed)
{
    os::Timer::setSpeed(speed);
}

float CTimer::getSpeed() const
{
    return os::Timer::getSpeed();
}

bool CTimer::isStopped() const
{
    return os::Timer::isStopped();
}

void CTimer::tick()
{
    os::Timer::tick();
}

} // namespace vitrel

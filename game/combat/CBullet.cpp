/*
 * Turns a shot into a timed flight: Launch converts distance and speed into a budget of
 * milliseconds, which UpdateBullet and SkipTime then spend. Both clamp a step to the time left, so
 * neither takes the budget below zero. UpdateBullet leaves the stretch just flown between
 * previousPosition and position, while SkipTime collapses it to a point.
 */
#include "game/combat/CBullet.h"

#include "engine/os/Printer.h"

#include <climits>
#include <cmath>

using vitrel::core::vector3d;

namespace
{

/// Whole milliseconds toward zero, kept within 0 … INT_MAX (NaN gives 0).
int saturatedMs(double ms)
{
    if (!(ms > 0.0))
        return 0;
    if (ms >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(ms);
}

} // namespace

void CBullet::Launch(const vector3d<float>& start, const vector3d<float>& end, bool noHitTestArg, float speed,
                     vector3d<float> extraVelocityArg, float gravityArg, int timestampArg, float damageArg)
{
    noHitTest = noHitTestArg;
    const vector3d<float> offset = end - start;
    float distance = offset.getLength();
    if (distance < 0.01f)
        distance = 0.01f;
    direction = offset / distance;
    speedPerMs = speed * 0.001f;
    // Dropping the fraction can stop the flight short of `end` by less than one millisecond's
    // travel: 100 units at 3 per ms gives 33 ms, so 99 units.
    if (speedPerMs > 0.0f)
    {
        // In double and saturated: a long shot at a low speed outgrows an int.
        remainingMs = saturatedMs(static_cast<double>(distance) / static_cast<double>(speedPerMs));
    }
    else
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING, "bullet launched at speed %g: it ends at once",
                                  static_cast<double>(speed));
        remainingMs = 0;
    }
    position = start;
    previousPosition = start;
    extraVelocity = extraVelocityArg;
    gravity = gravityArg;
    damage = damageArg;
    timestamp = timestampArg;
    stepVelocity = direction * speedPerMs;
}

bool CBullet::UpdateBullet(int ms)
{
    // The step that uses up the last millisecond still returns true; only the call after it
    // reports the end.
    if (remainingMs <= 0)
        return false;
    previousPosition = position;
    // A negative step is no step: time never runs backwards.
    const int t = ms < 0 ? 0 : (ms < remainingMs ? ms : remainingMs);
    const float ft = static_cast<float>(t);
    // Gravity is applied before the move, so the whole step flies at its final velocity and the
    // curve depends on the step size.
    stepVelocity.Z -= ft * gravity;
    position += stepVelocity * ft + extraVelocity * ft;
    remainingMs -= t;
    timestamp += t;
    return true;
}

void CBullet::SkipTime(int ms)
{
    const int t = ms < 0 || remainingMs <= 0 ? 0 : (ms < remainingMs ? ms : remainingMs);
    const float ft = static_cast<float>(t);
    position += stepVelocity * ft + extraVelocity * ft;
    position.Z -= 0.5f * gravity * ft * ft;
    stepVelocity.Z -= ft * gravity;
    remainingMs -= t;
    previousPosition = position;
}

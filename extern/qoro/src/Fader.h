#pragma once

namespace qoro
{

/// A linear fade, in seconds; used for emitter, group and master gains and for pitch.
struct Fader
{
    float start = 0.0f;
    float target = 1.0f;
    float elapsed = 0.0f;
    float duration = 0.0f;
    bool done = true;

    /// The target once the fade is complete, else the point reached on the line (the start for a
    /// fade without duration).
    float Value() const
    {
        if (elapsed >= duration)
            return target;
        if (duration > 0.0f)
            return start + (target - start) * elapsed / duration;
        return start;
    }
    /// `done` turns true in the first advance that finds the fade already complete.
    void Advance(float dt)
    {
        if (elapsed < duration)
            elapsed += dt;
        else
            done = true;
    }
    /// From the current value toward `newTarget` over `seconds`.
    void Restart(float newTarget, float seconds)
    {
        start = Value();
        target = newTarget;
        elapsed = 0.0f;
        duration = seconds;
        done = false;
    }
    /// Start 0, target `newTarget`, elapsed 0, duration `seconds`, with `isDone` as given.
    void Set(float newTarget, float seconds, bool isDone)
    {
        start = 0.0f;
        target = newTarget;
        elapsed = 0.0f;
        duration = seconds;
        done = isDone;
    }
    float TimeLeft() const { return duration - elapsed; }
};

} // namespace qoro

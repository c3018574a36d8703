#pragma once

union SDL_Event;

namespace platform
{

/// One touch report for the game: a contact went down, moved or went up at a window position.
struct TouchReport
{
    enum Kind
    {
        Press,
        Move,
        Release
    };

    Kind kind;
    /// The contact id: 0 for the mouse, the finger's id (low 32 bits) for touches.
    int touchId;
    /// Window pixels.
    int x;
    int y;
};

/// Turns an input event into a touch report. The left mouse button stands for a finger with
/// contact id 0 (press, moves while it is held, release); touch-screen fingers report their own ids
/// with their normalised positions scaled by the window size (`windowWidth` x `windowHeight`) and
/// truncated. Mouse events that SDL synthesises from touches are ignored, so that a touch is not
/// seen twice. False (report unchanged) for every other event.
bool translateTouchEvent(const SDL_Event& event, int windowWidth, int windowHeight, TouchReport& report);

} // namespace platform

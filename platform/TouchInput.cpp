/*
 * Reduces SDL's mouse and finger events to one kind of touch report. The function keeps no state:
 * whether the mouse is dragging is read from the event itself, and the caller supplies the window
 * size because finger events carry no pixels. `report` is written only on the paths that return
 * true.
 */
#include "platform/TouchInput.h"

#include <SDL.h>

namespace platform
{

bool translateTouchEvent(const SDL_Event& event, int windowWidth, int windowHeight, TouchReport& report)
{
    switch (event.type)
    {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
            return false;
        report = TouchReport{event.type == SDL_MOUSEBUTTONDOWN ? TouchReport::Press : TouchReport::Release, 0,
                             event.button.x, event.button.y};
        return true;
    case SDL_MOUSEMOTION:
        // `state` is the mask of buttons held during the motion, so plain hovering gives no
        // report.
        if (event.motion.which == SDL_TOUCH_MOUSEID || (event.motion.state & SDL_BUTTON_LMASK) == 0)
            return false;
        report = TouchReport{TouchReport::Move, 0, event.motion.x, event.motion.y};
        return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
    {
        const TouchReport::Kind kind = event.type == SDL_FINGERDOWN ? TouchReport::Press
                                       : event.type == SDL_FINGERUP ? TouchReport::Release
                                                                    : TouchReport::Move;
        // Finger positions run from 0 to 1: x = 0.75 in a 1024-wide window becomes 768.
        report = TouchReport{kind, static_cast<int>(event.tfinger.fingerId),
                             static_cast<int>(event.tfinger.x * static_cast<float>(windowWidth)),
                             static_cast<int>(event.tfinger.y * static_cast<float>(windowHeight))};
        return true;
    }
    default:
        return false;
    }
}

} // namespace platform

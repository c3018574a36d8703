#pragma once

#include <cstdint>

namespace vitrel
{

enum ELOG_LEVEL : std::int32_t;

/// Kinds of engine events.
enum EEVENT_TYPE : std::int32_t
{
    EET_MOUSE_INPUT_EVENT = 1,
    EET_KEY_INPUT_EVENT = 2,
    EET_LOG_TEXT_EVENT = 3
};

/// Kinds of mouse-input events; presses and releases of the left, right and middle keys pair up as
/// 0/3, 1/4 and 2/5.
enum EMOUSE_INPUT_EVENT : std::int32_t
{
    EMIE_LMOUSE_PRESSED_DOWN = 0,
    EMIE_RMOUSE_PRESSED_DOWN = 1,
    EMIE_MMOUSE_PRESSED_DOWN = 2,
    EMIE_LMOUSE_LEFT_UP = 3,
    EMIE_RMOUSE_LEFT_UP = 4,
    EMIE_MMOUSE_LEFT_UP = 5,
    EMIE_MOUSE_MOVED = 6,
    EMIE_MOUSE_WHEEL = 7,
    EMIE_COUNT = 8
};

/// An engine event: the type, then the record of that type.
struct SEvent
{
    struct SMouseInput
    {
        /// Window pixels.
        std::int32_t X;
        std::int32_t Y;
        EMOUSE_INPUT_EVENT Event;
    };

    struct SKeyInput
    {
        std::int32_t Key;
        bool PressedDown;
    };

    struct SLogEvent
    {
        /// Valid only during the call that delivers the event.
        const char* Text;
        ELOG_LEVEL Level;
    };

    EEVENT_TYPE EventType;
    union
    {
        SMouseInput MouseInput;
        SKeyInput KeyInput;
        SLogEvent LogEvent;
    };
};

} // namespace vitrel

/*
 * Drains the platform's event queue and turns each event into calls on the one registered
 * listener, or into characters for the on-screen keyboard's text entry. Events are sorted by
 * domain, then by type within a domain. Two flags steer the result: m_active follows the window
 * state and gates keyboard events, while called_by_code tells a keyboard the game opened from one
 * the platform opened. The queue must be started with init before handleEvents does anything.
 */
#include "app/EventHandler.h"

#include "app/IEventsListener.h"
#include "app/Keyboard.h"
#include "platform/PlatformEvents.h"

using namespace platform;

EventHandler* EventHandler::instance()
{
    static EventHandler handler;
    return &handler;
}

// The running flag is set only once the platform's queue has started, so after a failed init
// handleEvents returns without reading anything.
bool EventHandler::init(int windowWidth, int windowHeight)
{
    if (!initEvents(windowWidth, windowHeight))
        return false;
    m_running = true;
    return true;
}

void EventHandler::destroy()
{
    m_running = false;
    shutdownEvents();
}

void EventHandler::handleEvents()
{
    SPlatformEvent event;
    // The running flag is tested before each fetch, so a listener that calls destroy from a
    // callback ends the loop before the stopped queue is read again.
    while (m_running && getEvent(event))
    {
        // The event has already been taken from the queue, so skipping it here discards it; a
        // listener set later does not receive it.
        if (!m_listener)
            continue;
        switch (event.domain)
        {
        case EED_SCREEN:
            handleScreenEvent(event);
            break;
        case EED_NAVIGATOR:
            handleNavigatorEvent(event);
            break;
        case EED_VIRTUALKEYBOARD:
            handleVirtualKeyboardEvent(event);
            break;
        case EED_ORIENTATION:
            handleOrientationEvent(event);
            break;
        default:
            break;
        }
    }
}

void EventHandler::handleScreenEvent(const SPlatformEvent& event)
{
    switch (event.screenType)
    {
    case SCREEN_EVENT_KEYBOARD:
        // Only events with the down flag act, so a key's release does not trigger it a second
        // time.
        if (!(event.keyFlags & KEY_DOWN))
            break;
        // The device keys act whether or not the keyboard is up; they never type.
        if (event.keySym == KEYCODE_DEVICE_BACK)
            m_listener->onBackKey();
        else if (event.keySym == KEYCODE_DEVICE_MENU)
            m_listener->onMenuKey();
        // Typed keys are never printed: they may be a password.
        else if (called_by_code)
            Keyboard::GetInstance().HandleChar(event.keySym);
        break;
    case SCREEN_EVENT_MTOUCH_TOUCH:
    case SCREEN_EVENT_MTOUCH_MOVE:
    case SCREEN_EVENT_MTOUCH_RELEASE:
        m_touchX = event.x;
        m_touchY = event.y;
        if (event.screenType == SCREEN_EVENT_MTOUCH_TOUCH)
            m_listener->onTouchPress(event.touchId, m_touchX, m_touchY);
        else if (event.screenType == SCREEN_EVENT_MTOUCH_MOVE)
            m_listener->onTouchMove(event.touchId, m_touchX, m_touchY);
        else
            m_listener->onTouchRelease(event.touchId, m_touchX, m_touchY);
        break;
    default:
        break;
    }
}

void EventHandler::handleNavigatorEvent(const SPlatformEvent& event)
{
    if (event.code == NAVIGATOR_EXIT)
    {
        m_listener->onExit();
        return;
    }
    if (event.code != NAVIGATOR_WINDOW_STATE)
        return;
    switch (event.windowState)
    {
    case NAVIGATOR_WINDOW_FULLSCREEN:
        m_active = true;
        m_listener->onFullScreen();
        break;
    case NAVIGATOR_WINDOW_THUMBNAIL:
    case NAVIGATOR_WINDOW_INVISIBLE:
        // Cleared before the listener is told, so isActive already gives the new state inside the
        // callback.
        m_active = false;
        m_listener->onMinimizedOrInvisible();
        break;
    default:
        break;
    }
}

void EventHandler::handleVirtualKeyboardEvent(const SPlatformEvent& event)
{
    // While the window is a thumbnail or invisible the game has already been told to pause; a
    // keyboard closing then must not report full screen and resume it.
    if (!m_active)
        return;
    if (event.code == VIRTUALKEYBOARD_VISIBLE)
    {
        // The platform opened the keyboard on its own: the game pauses as when hidden.
        if (!called_by_code)
            m_listener->onMinimizedOrInvisible();
    }
    else if (event.code == VIRTUALKEYBOARD_HIDDEN)
    {
        // Mirrors the visible case: a keyboard the platform opened paused the game, so hiding it
        // resumes it. One the game opened caused no pause, so only the flag is cleared, which also
        // stops typed keys from being forwarded.
        if (!called_by_code)
            m_listener->onFullScreen();
        else
            called_by_code = false;
    }
}

void EventHandler::handleOrientationEvent(const SPlatformEvent&)
{
    // The application always runs in one landscape orientation, whatever the reported angle.
    setNavigatorOrientation(90);
    m_listener->onScreenRotationChanged(90);
}

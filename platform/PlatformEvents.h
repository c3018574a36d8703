#pragma once

#include "platform/ScreenFit.h"

namespace platform
{

/// Domains of the platform's event queue, as the shell dispatches them.
enum E_EVENT_DOMAIN
{
    EED_NONE = 0,
    EED_SCREEN = 1,
    EED_NAVIGATOR = 2,
    EED_VIRTUALKEYBOARD = 3,
    EED_ORIENTATION = 4,
    EED_LOCALE = 5
};

/// Navigator codes: the platform asks the application to close, or reports the window's state.
enum
{
    NAVIGATOR_EXIT = 2,
    NAVIGATOR_WINDOW_STATE = 3
};
/// Navigator window states.
enum
{
    NAVIGATOR_WINDOW_FULLSCREEN = 0,
    NAVIGATOR_WINDOW_THUMBNAIL = 1,
    NAVIGATOR_WINDOW_INVISIBLE = 2
};
/// Virtual-keyboard codes.
enum
{
    VIRTUALKEYBOARD_VISIBLE = 1,
    VIRTUALKEYBOARD_HIDDEN = 2
};
/// Screen event types.
enum
{
    SCREEN_EVENT_KEYBOARD = 7,
    SCREEN_EVENT_MTOUCH_TOUCH = 100,
    SCREEN_EVENT_MTOUCH_MOVE = 101,
    SCREEN_EVENT_MTOUCH_RELEASE = 102
};
/// Key flag bit of a key that went down.
const int KEY_DOWN = 1;
/// Key symbols the platform delivers for Return and Backspace.
const int KEYCODE_RETURN = 0xF00D;
const int KEYCODE_BACKSPACE = 0xF008;
/// Key symbols of the device's back and menu keys, which this platform's window takes from its
/// Escape key and its menu (application) key.
const int KEYCODE_DEVICE_BACK = 0xF01B;
const int KEYCODE_DEVICE_MENU = 0xF067;

/// One event of the platform's queue. Which fields mean something depends on the domain and code.
struct SPlatformEvent
{
    int domain = EED_NONE;
    int code = 0;
    /// Navigator window state (code NAVIGATOR_WINDOW_STATE).
    int windowState = 0;
    /// Screen domain: the event type, key flags and symbol, touch contact and window position.
    int screenType = 0;
    int keyFlags = 0;
    int keySym = 0;
    int touchId = 0;
    int x = 0;
    int y = 0;
    /// Orientation domain: the reported angle.
    int angle = 0;
};

/// Starts the event queue over SDL's events (text input stays off until the keyboard is shown) and
/// sets the game's screen size, which is the window's size until the window is resized. Returns
/// false and logs on failure. Main thread only, like every function here.
bool initEvents(int windowWidth, int windowHeight);
/// Stops the queue; events are no longer read.
void shutdownEvents();

/// Takes the next event without waiting; false when the queue is empty. SDL events that mean
/// nothing to the game are skipped.
bool getEvent(SPlatformEvent& event);
/// How the game's screen is shown in its window now. Once the window the game draws in has been
/// resized (its size-changed event read by `getEvent`), the screen keeps its size and is shown
/// scaled and centred with black bars; touch positions are mapped back to the screen's pixels,
/// and touches that go down on a bar are dropped.
ScreenFit currentScreenFit();
/// Waits at most `timeoutMs` for an event to arrive, leaving it queued; true when one is there.
bool waitForEvent(int timeoutMs);

/// Shows the virtual keyboard: typed text and the Return and Backspace keys become keyboard events.
void showVirtualKeyboard();
/// Hides it and posts the keyboard-hidden event.
void hideVirtualKeyboard();
bool isVirtualKeyboardShown();

/// Posts the platform's request to close the application.
void postExit();

/// Asks the platform to show the application in the orientation of `angle` degrees (0, 90, 180 or
/// 270; 90 and 270 are landscape). Where the window cannot turn (a desktop), only the request is
/// kept.
void setNavigatorOrientation(int angle);
/// The angle last asked for with `setNavigatorOrientation`; 0 before any request.
int navigatorOrientation();

/// True when some network interface other than loopback is up, running and has an address, unless
/// an answer was set with `setNetworkAvailableOverride`.
bool isNetworkAvailable();
/// Fixes the answer of `isNetworkAvailable`: 1 available, 0 not, -1 (the default) reads the
/// interfaces again. For runs on loopback alone (tests, headless match drivers).
void setNetworkAvailableOverride(int available);

} // namespace platform

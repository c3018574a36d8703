#include "platform/PlatformEvents.h"

#include "platform/ScreenFit.h"
#include "platform/TouchInput.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <deque>
#include <set>

#include <ifaddrs.h>
#include <net/if.h>

namespace platform
{

namespace
{

struct SQueueState
{
    bool started = false;
    /// The game's screen shown in the window as it is now sized.
    ScreenFit fit;
    /// Contacts that went down on the bars of a scaled window: their moves and release are dropped.
    std::set<int> contactsOnBars;
    Uint32 keyboardEventType = static_cast<Uint32>(-1);
    bool keyboardShown = false;
    /// Events made from one SDL event that carries several (a text of several characters).
    std::deque<SPlatformEvent> pending;
};

SQueueState& state()
{
    static SQueueState s;
    return s;
}

SPlatformEvent keyEvent(int symbol, bool down)
{
    SPlatformEvent e;
    e.domain = EED_SCREEN;
    e.screenType = SCREEN_EVENT_KEYBOARD;
    e.keyFlags = down ? KEY_DOWN : 0;
    e.keySym = symbol;
    return e;
}

SPlatformEvent touchEvent(int type, int id, int x, int y)
{
    SPlatformEvent e;
    e.domain = EED_SCREEN;
    e.screenType = type;
    e.touchId = id;
    e.x = x;
    e.y = y;
    return e;
}

SPlatformEvent windowStateEvent(int windowState)
{
    SPlatformEvent e;
    e.domain = EED_NAVIGATOR;
    e.code = NAVIGATOR_WINDOW_STATE;
    e.windowState = windowState;
    return e;
}

/// One key symbol per code point of the UTF-8 text; malformed bytes are skipped.
void queueText(const char* text)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p)
    {
        int length = 0;
        int codePoint = 0;
        if (*p < 0x80)
        {
            codePoint = *p;
            length = 1;
        }
        else if ((*p & 0xE0) == 0xC0)
        {
            codePoint = *p & 0x1F;
            length = 2;
        }
        else if ((*p & 0xF0) == 0xE0)
        {
            codePoint = *p & 0x0F;
            length = 3;
        }
        else if ((*p & 0xF8) == 0xF0)
        {
            codePoint = *p & 0x07;
            length = 4;
        }
        else
        {
            ++p;
            continue;
        }
        int i = 1;
        for (; i < length; ++i)
        {
            if ((p[i] & 0xC0) != 0x80)
                break;
            codePoint = (codePoint << 6) | (p[i] & 0x3F);
        }
        if (i < length)
        {
            p += i;
            continue;
        }
        p += length;
        state().pending.push_back(keyEvent(codePoint, true));
    }
}

int specialKeySymbol(SDL_Keycode key)
{
    switch (key)
    {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KEYCODE_RETURN;
    case SDLK_BACKSPACE:
        return KEYCODE_BACKSPACE;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        return KEYCODE_DEVICE_BACK;
    case SDLK_APPLICATION:
    case SDLK_MENU:
        return KEYCODE_DEVICE_MENU;
    default:
        return 0;
    }
}

/// The window the game draws in was resized (by the game or by something else, a window manager or
/// a tool): the screen keeps its size and is shown scaled in the window from now on. Size changes
/// of other windows are not the game's.
void resizeWindow(const SDL_WindowEvent& event)
{
    SQueueState& s = state();
    if (SDL_Window* drawn = SDL_GL_GetCurrentWindow())
        if (SDL_GetWindowID(drawn) != event.windowID)
            return;
    // On the X11 and offscreen video drivers the window's pixels are its drawable's pixels.
    s.fit = fitScreen(s.fit.screenWidth, s.fit.screenHeight, event.data1, event.data2);
}

/// Maps a touch from window pixels to the screen's pixels through the window's fit. A contact that
/// goes down on a bar is no touch of the game's: it and its moves and release are dropped. A
/// contact that went down on the picture and moves onto a bar stays on the picture's edge, so that
/// its release always reaches the game. False when the touch is dropped.
bool fitTouch(TouchReport& report)
{
    SQueueState& s = state();
    if (s.fit.isIdentity())
        return true;
    int x = 0;
    int y = 0;
    const bool onPicture = windowToScreen(s.fit, report.x, report.y, x, y);
    if (report.kind == TouchReport::Press)
    {
        if (!onPicture)
        {
            s.contactsOnBars.insert(report.touchId);
            return false;
        }
        s.contactsOnBars.erase(report.touchId);
    }
    else if (s.contactsOnBars.count(report.touchId) != 0)
    {
        if (report.kind == TouchReport::Release)
            s.contactsOnBars.erase(report.touchId);
        return false;
    }
    report.x = x;
    report.y = y;
    return true;
}

/// Turns one SDL event into platform events on the pending queue.
void translate(const SDL_Event& event)
{
    SQueueState& s = state();
    switch (event.type)
    {
    case SDL_QUIT:
    {
        SPlatformEvent e;
        e.domain = EED_NAVIGATOR;
        e.code = NAVIGATOR_EXIT;
        s.pending.push_back(e);
        break;
    }
    case SDL_WINDOWEVENT:
        switch (event.window.event)
        {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            resizeWindow(event.window);
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            s.pending.push_back(windowStateEvent(NAVIGATOR_WINDOW_FULLSCREEN));
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            s.pending.push_back(windowStateEvent(NAVIGATOR_WINDOW_THUMBNAIL));
            break;
        case SDL_WINDOWEVENT_HIDDEN:
            s.pending.push_back(windowStateEvent(NAVIGATOR_WINDOW_INVISIBLE));
            break;
        default:
            break;
        }
        break;
    case SDL_DISPLAYEVENT:
        if (event.display.event == SDL_DISPLAYEVENT_ORIENTATION)
        {
            // The display's turn from its natural landscape, in degrees.
            SPlatformEvent e;
            e.domain = EED_ORIENTATION;
            switch (event.display.data1)
            {
            case SDL_ORIENTATION_PORTRAIT:
                e.angle = 90;
                break;
            case SDL_ORIENTATION_LANDSCAPE_FLIPPED:
                e.angle = 180;
                break;
            case SDL_ORIENTATION_PORTRAIT_FLIPPED:
                e.angle = 270;
                break;
            default:
                e.angle = 0;
                break;
            }
            s.pending.push_back(e);
        }
        break;
    case SDL_TEXTINPUT:
        queueText(event.text.text);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (const int symbol = specialKeySymbol(event.key.keysym.sym))
            s.pending.push_back(keyEvent(symbol, event.type == SDL_KEYDOWN));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
    {
        TouchReport report;
        if (translateTouchEvent(event, s.fit.windowWidth, s.fit.windowHeight, report) && fitTouch(report))
        {
            const int type = report.kind == TouchReport::Press     ? SCREEN_EVENT_MTOUCH_TOUCH
                             : report.kind == TouchReport::Release ? SCREEN_EVENT_MTOUCH_RELEASE
                                                                   : SCREEN_EVENT_MTOUCH_MOVE;
            s.pending.push_back(touchEvent(type, report.touchId, report.x, report.y));
        }
        break;
    }
    default:
        if (event.type == s.keyboardEventType)
        {
            SPlatformEvent e;
            e.domain = EED_VIRTUALKEYBOARD;
            e.code = event.user.code;
            s.pending.push_back(e);
        }
        break;
    }
}

} // namespace

bool initEvents(int windowWidth, int windowHeight)
{
    SQueueState& s = state();
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
    {
        std::fprintf(stderr, "platform: SDL events init failed: %s\n", SDL_GetError());
        return false;
    }
    if (!s.started)
        s.keyboardEventType = SDL_RegisterEvents(1);
    s.started = true;
    s.fit = fitScreen(windowWidth, windowHeight, windowWidth, windowHeight);
    s.contactsOnBars.clear();
    s.pending.clear();
    // SDL starts with text input on; the game turns it on only while it shows the keyboard.
    SDL_StopTextInput();
    s.keyboardShown = false;
    return true;
}

void shutdownEvents()
{
    SQueueState& s = state();
    if (!s.started)
        return;
    SDL_StopTextInput();
    s.keyboardShown = false;
    s.pending.clear();
    s.started = false;
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

bool getEvent(SPlatformEvent& event)
{
    SQueueState& s = state();
    if (!s.started)
        return false;
    SDL_Event sdlEvent;
    while (s.pending.empty())
    {
        if (!SDL_PollEvent(&sdlEvent))
            return false;
        translate(sdlEvent);
    }
    event = s.pending.front();
    s.pending.pop_front();
    return true;
}

ScreenFit currentScreenFit()
{
    return state().fit;
}

bool waitForEvent(int timeoutMs)
{
    if (!state().pending.empty())
        return true;
    return SDL_WaitEventTimeout(nullptr, timeoutMs < 0 ? 0 : timeoutMs) == 1;
}

void showVirtualKeyboard()
{
    SDL_StartTextInput();
    state().keyboardShown = true;
}

void hideVirtualKeyboard()
{
    SQueueState& s = state();
    SDL_StopTextInput();
    s.keyboardShown = false;
    if (s.keyboardEventType == static_cast<Uint32>(-1))
        return;
    SDL_Event event{};
    event.type = s.keyboardEventType;
    event.user.code = VIRTUALKEYBOARD_HIDDEN;
    SDL_PushEvent(&event);
}

bool isVirtualKeyboardShown()
{
    return state().keyboardShown;
}

void postExit()
{
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

namespace
{
int s_networkOverride = -1;
int s_navigatorOrientation = 0;
} // namespace

void setNavigatorOrientation(int angle)
{
    s_navigatorOrientation = angle;
    // Devices whose window can turn take the orientation from this hint.
    const bool landscape = angle == 90 || angle == 270;
    SDL_SetHint(SDL_HINT_ORIENTATIONS,
                landscape ? "LandscapeLeft LandscapeRight" : "Portrait PortraitUpsideDown");
}

int navigatorOrientation()
{
    return s_navigatorOrientation;
}

void setNetworkAvailableOverride(int available)
{
    s_networkOverride = available < 0 ? -1 : (available != 0 ? 1 : 0);
}

bool isNetworkAvailable()
{
    if (s_networkOverride >= 0)
        return s_networkOverride == 1;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool available = false;
    for (const ifaddrs* entry = list; entry && !available; entry = entry->ifa_next)
    {
        if (!entry->ifa_addr)
            continue;
        const unsigned flags = entry->ifa_flags;
        if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK))
            available = entry->ifa_addr->sa_family == AF_INET || entry->ifa_addr->sa_family == AF_INET6;
    }
    freeifaddrs(list);
    return available;
}

} // namespace platform

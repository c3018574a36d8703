#pragma once

#include "engine/core/position2d.h"
#include "engine/core/rect.h"

/// Base of every touch widget of the Flash UI (buttons, joysticks, sliders, switches, lists): its
/// state, the event id its events carry to the screen, and its kind. The `FlashEventManager` tests
/// it for hits and moves it through its states; the subclasses decide hit testing, position, touch
/// rectangle and what each state looks like.
class FlashEventableObject
{
public:
    enum eState
    {
        STATE_NONE = -1,
        STATE_NORMAL = 0,
        STATE_DISABLED = 1,
        STATE_PRESSED = 2,
        STATE_RELEASED = 3,
        STATE_HIDDEN = 4,
        STATE_RELEASE_ANIM = 5
    };

    /// Widget class codes (`m_kind`).
    enum
    {
        KIND_BUTTON = 0,
        KIND_JOYSTICK = 1,
        KIND_ROTATE_JOYSTICK = 2,
        KIND_MINIGAME_AREA = 3,
        KIND_WEAPON_SWITCHER = 4,
        KIND_SWITCH_BUTTON = 5,
        KIND_SLIDER = 6,
        KIND_QUICK_TAP_BUTTON = 9,
        KIND_SLIDER_COPST = 10,
        KIND_SWITCH_BUTTON_COPST = 11,
        KIND_ARROW_MENU = 12,
        KIND_RANK_TABLE = 13,
        KIND_JOIN_GAME_TABLE = 14,
        KIND_DEATH_MATCH_TABLE = 15,
        KIND_MULTI_TEXT_BUTTON = 16
    };

    FlashEventableObject() = default;
    FlashEventableObject(const FlashEventableObject&) = delete;
    FlashEventableObject& operator=(const FlashEventableObject&) = delete;

    virtual bool IsFlashButtonInstance() const { return false; }
    virtual ~FlashEventableObject() = default;
    /// A touch that is down on the widget moved to (x, y), screen pixels.
    virtual void Move(int x, int y) = 0;
    /// Hit test in screen pixels.
    virtual bool IsPointIn(int x, int y) const = 0;
    /// Once per frame while registered.
    virtual void Update() = 0;
    virtual void SetPos(int x, int y) = 0;
    virtual vitrel::core::position2d<int> GetPos() const = 0;
    /// Changes the state; nothing when `state` is the current one, else `OnStateChange(previous)`.
    virtual void SetState(int state);
    /// Replays the current state (`OnStateChange(m_state)`).
    virtual void ResetState();
    /// Shows the new state (`m_state`); receives the state that was left.
    virtual void OnStateChange(eState /*previous*/) {}
    /// The touch rectangle, or null for widgets without one.
    virtual vitrel::core::rect<int>* GetBounds() { return nullptr; }
    virtual void SetBounds(vitrel::core::rect<int>* /*r*/, int /*x*/, int /*y*/) {}

    /// `SetState(v ? normal : hidden)`.
    void SetVisible(bool v);
    /// Nothing while hidden; otherwise `SetState(e ? normal : disabled)`.
    void SetEnable(bool e);

    int GetState() const { return m_state; }
    int GetEventId() const { return m_eventId; }
    void SetEventId(int id) { m_eventId = id; }
    int GetKind() const { return m_kind; }

protected:
    int m_state = STATE_NONE;
    int m_eventId = 0;
    int m_kind = 0;
};

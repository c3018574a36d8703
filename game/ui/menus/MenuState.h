#pragma once

#include "game/ui/flash/MenuFX.h"
#include "game/ui/menus/FlashEventManager.h"

#include <list>

class FlashEventableObject;
class FlashButton;
class MenuWidget;

/// Base of every screen of the Flash UI. Adds to the named menu state its own touch widgets
/// (registered with the event manager while it has focus), the shared menu widgets it shows, one
/// pending widget event and the touch rectangles of its buttons.
class MenuState : public MenuFX::State
{
public:
    /// The name is cut to 63 characters.
    explicit MenuState(const char* name);
    /// Unregisters every widget from the event manager and deletes the own widgets.
    ~MenuState() override;

    void Create() override {}
    void Show() override;
    void Hide() override;
    void GotFocus() override;
    void LostFocus() override;
    void Update() override;
    using MenuFX::State::Update;
    void OnEvent(Flumex::Event& /*event*/) override {}
    virtual void UpdateLocalization() {}
    virtual int Notify(const MenuWidget* /*widget*/, int /*code*/) { return 0; }
    virtual void HandleEvent(const SEventInfo& /*event*/) {}
    virtual bool IsModal() const { return false; }
    virtual void SetInterrupted(bool /*interrupted*/) {}
    virtual bool WidgetAnimationPlaying() const;
    virtual bool AllButtonsReady() const;
    virtual void OnBoundsTaken() {}
    virtual void TakeBounds();

    /// True when an event is pending (its touch id is not -1).
    bool HasEvent() const { return m_pendingEvent.m_touchId != -1; }
    /// Drops the pending event (its touch id becomes -1).
    void ConsumeEvent() { m_pendingEvent.m_touchId = -1; }
    /// True: the event is not to be handled now (stored or dropped while buttons animate).
    bool WaitAllButtonsReady(const SEventInfo& event);

    /// Hides the named sprites and text fields of the whole movie except "widgetHUD".
    static void HideAllElements();
    /// Reacts to a lost online lobby connection; 1 when there is no lobby or a loss was reported.
    static int UpdateLobbyConnectionStatus();

    bool IsActive() const { return m_active; }
    bool AreBoundsTaken() const { return m_boundsTaken; }
    const std::list<FlashEventableObject*>& GetWidgets() const { return m_widgets; }
    const std::list<int>& GetWidgetIds() const { return m_widgetIds; }

protected:
    /// The screen's own touch widgets, in the order added; owned.
    std::list<FlashEventableObject*> m_widgets;
    SEventInfo m_pendingEvent;
    /// Numbers of the shared menu widgets this screen shows.
    std::list<int> m_widgetIds;
    int m_showDepth = 0;
    bool m_boundsTaken = false;
    bool m_active = false;
};

/// Hides the main-menu button clips that the main-menu screens replace with their own.
void HideGlobalButtons();

namespace Menus
{
/// Gives the button the touch rectangle of the clip at `path`, taken relative to the button.
void SetAlternativeTouchZone(FlashButton* button, const char* path);
} // namespace Menus

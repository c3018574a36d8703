/*
 * Sends touches and keys into a FlashEventManager and checks which widget takes them, what the
 * current screen is handed and which state each widget ends in. Touches enter through
 * ProcessEventSync or ProcessEventAsync, and Update then delivers the waiting events to the
 * handler, where RecordingState turns each into a short text. Routing is covered by small scripts
 * compared with the expected texts. The later tests cover handlers that change the event list
 * during delivery, events of a wrong size, the route through the global event manager and the
 * conditions for key events.
 */
#include "game/ui/menus/FlashEventManager.h"

#include "game/objects/EvTouchScreenMove.h"
#include "game/objects/EvTouchScreenPress.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/IEventRecv.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/MenuState.h"
#include "game/ui/widgets/FlashEventableObject.h"

#include "../../../engine/video/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

/// A widget with a touch rectangle that counts its updates.
class TestWidget : public FlashEventableObject
{
public:
    TestWidget(int eventId, int kind, int x0, int y0, int x1, int y1) : m_x0(x0), m_y0(y0), m_x1(x1), m_y1(y1)
    {
        m_eventId = eventId;
        m_kind = kind;
        m_state = STATE_NORMAL;
    }
    void Move(int, int) override {}
    // The left and top edges belong to the rectangle, the right and bottom ones do not: x 99 hits
    // a widget that spans 0 to 100, x 100 misses it.
    bool IsPointIn(int x, int y) const override { return x >= m_x0 && x < m_x1 && y >= m_y0 && y < m_y1; }
    void Update() override
    {
        ++updates;
        // The callback runs after the count, so an update that removes widgets is itself counted.
        if (onUpdate)
            onUpdate();
    }
    void SetPos(int, int) override {}
    vitrel::core::position2d<int> GetPos() const override { return {m_x0, m_y0}; }

    int updates = 0;
    std::function<void()> onUpdate;

private:
    int m_x0, m_y0, m_x1, m_y1;
};

/// A screen that writes every event it is handed as "id:phase[f][o]@x,y".
class RecordingState : public MenuState
{
public:
    RecordingState() : MenuState("Recording") {}
    void HandleEvent(const SEventInfo& event) override
    {
        std::ostringstream entry;
        // For example "1:0f@50,50" is event 1 in phase 0, handed over for the first time, and
        // "1:2o@500,500" is its release outside the widget. Phase 0 is a press, 1 a move and 2 a
        // release.
        entry << event.m_eventId << ':' << event.m_phase << (event.m_bFirstPress ? "f" : "")
              << (event.m_bOutside ? "o" : "") << '@' << event.m_x << ',' << event.m_y;
        log.push_back(entry.str());
        // The entry is written before the callback runs, so an event whose handler empties the
        // list still shows in the log.
        if (onEvent)
            onEvent(event);
    }
    std::vector<std::string> log;
    std::function<void(const SEventInfo&)> onEvent;
};

EvTouchScreenPress Press(int x, int y, int touchId)
{
    return EvTouchScreenPress(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), touchId, true);
}

// A lift is the same event type as a press; only the last argument tells them apart.
EvTouchScreenPress Lift(int x, int y, int touchId)
{
    return EvTouchScreenPress(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), touchId, false);
}

EvTouchScreenMove Drag(int x, int y, int touchId)
{
    return EvTouchScreenMove(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), touchId);
}

class FlashEventManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Registration order: a disabled button in front of a normal one at the same place.
        m_widgets.emplace_back(new TestWidget(1, FlashEventableObject::KIND_BUTTON, 0, 0, 100, 100));
        m_widgets.emplace_back(new TestWidget(2, FlashEventableObject::KIND_BUTTON, 200, 0, 300, 100));
        // Widgets 3 and 4 cover the same rectangle, so a touch at 50,250 shows whether the search
        // passes over the disabled one.
        m_widgets.emplace_back(new TestWidget(3, FlashEventableObject::KIND_BUTTON, 0, 200, 100, 300));
        m_widgets.emplace_back(new TestWidget(4, FlashEventableObject::KIND_BUTTON, 0, 200, 100, 300));
        m_widgets.emplace_back(new TestWidget(5, FlashEventableObject::KIND_SLIDER_COPST, 400, 0, 500, 100));
        // This widget has the same kind as the plain buttons, so its different treatment in menu
        // mode can come only from its id.
        m_widgets.emplace_back(new TestWidget(242, FlashEventableObject::KIND_BUTTON, 600, 0, 700, 100));
        m_widgets.emplace_back(new TestWidget(224, FlashEventableObject::KIND_ARROW_MENU, 800, 0, 900, 100));
        m_widgets[2]->SetState(FlashEventableObject::STATE_DISABLED);
        // The manager gets plain pointers, while m_widgets keeps the ownership.
        for (auto& widget : m_widgets)
            m_manager.Add(widget.get());
        m_manager.SetHandler(&m_state);
    }

    // m_state is declared after m_manager and so is destroyed first; the handler is cleared before
    // that happens. The routing test also calls this by hand between its rows.
    void TearDown() override { m_manager.SetHandler(nullptr); }

    // Runs a script of steps: "P x y t" press, "R x y t" lift, "M x y t" move, "U" update,
    // "I" interrupt. Returns the handler's log with "|" after each update.
    std::string Run(const std::string& script)
    {
        std::istringstream in(script);
        std::string op;
        std::string out;
        std::size_t logged = 0;
        while (in >> op)
        {
            int x = 0, y = 0, t = 0;
            // "U" and "I" stand alone in a script, so only the three touch steps read numbers.
            if (op == "P" || op == "R" || op == "M")
                in >> x >> y >> t;
            // The address is that of a temporary, which is gone once this statement ends, so the
            // manager has to take what it needs during the call.
            if (op == "P")
                m_manager.ProcessEventSync(&static_cast<const IEvent&>(Press(x, y, t)), nullptr);
            else if (op == "R")
                m_manager.ProcessEventSync(&static_cast<const IEvent&>(Lift(x, y, t)), nullptr);
            else if (op == "M")
                m_manager.ProcessEventSync(&static_cast<const IEvent&>(Drag(x, y, t)), nullptr);
            else if (op == "I")
                m_manager.OnInterrupt(true);
            else if (op == "U")
            {
                m_manager.Update();
                // logged is the first entry not yet copied out. Entries of one update are parted
                // by a space, and an update that delivered nothing adds just its "|". Entries that
                // arrive after the last "U" would not be returned.
                for (; logged < m_state.log.size(); ++logged)
                    out += (out.empty() || out.back() == '|' ? "" : " ") + m_state.log[logged];
                out += "|";
            }
        }
        return out;
    }

    // One digit per widget in registration order: 0 is normal, 1 disabled, 2 pressed and 3
    // released. The untouched set therefore reads "0010000".
    std::string States() const
    {
        std::string out;
        for (const auto& widget : m_widgets)
            out += std::to_string(widget->GetState());
        return out;
    }

    FlashEventManager m_manager;
    RecordingState m_state;
    std::vector<std::unique_ptr<TestWidget>> m_widgets;
};

struct SRouteCase
{
    const char* name;
    FlashEventManager::MenuBehavior mode;
    const char* script;
    const char* deliveries;
    // States of the widgets 1, 2, 3 (disabled), 4, slider, 242, 224.
    const char* states;
};

TEST_F(FlashEventManagerTest, RoutesTouchesToWidgetsAndHandsEventsToTheHandler)
{
    // In controls mode a press stays with its widget wherever the finger goes, and events outside
    // are marked. In menu mode leaving a plain button cancels its press, and sliding onto another
    // button presses that one.
    const FlashEventManager::MenuBehavior controls = FlashEventManager::BEHAVIOR_CONTROLS;
    const FlashEventManager::MenuBehavior menu = FlashEventManager::BEHAVIOR_MENU;
    // In the first row both presses arrive in the first update. Finger 1 then lifts, so widget 1
    // gets its release, while finger 2 still holds widget 2 and is repeated as phase 0 without the
    // "f" on each update. The end states are 3 for released, 2 for pressed and 1 for the disabled
    // widget.
    const SRouteCase cases[] = {
        {"two fingers, one lifted", controls, "P 50 50 1 P 250 50 2 U R 40 40 1 U U",
         "1:0f@50,50 2:0f@250,50|1:2@40,40 2:0@250,50|2:0@250,50|", "3210000"},
        {"disabled button in front", controls, "P 50 250 7 U", "4:0f@50,250|", "0012000"},
        {"nothing under the finger", menu, "P 150 150 1 U R 150 150 1 U", "||", "0010000"},
        {"controls: lift outside still releases", controls, "P 50 50 1 U R 500 500 1 U",
         "1:0f@50,50|1:2o@500,500|", "3010000"},
        {"menu: lift outside cancels", menu, "P 50 50 1 U R 150 150 1 U", "1:0f@50,50||", "0010000"},
        {"menu: lift inside releases", menu, "P 50 50 1 U R 60 60 1 U", "1:0f@50,50|1:2@60,60|", "3010000"},
        {"menu: credits slider lifted outside", menu, "P 650 50 1 U R 650 500 1 U",
         "242:0f@650,50|242:2o@650,500|", "0010030"},
        {"menu: arrow strip lifted outside", menu, "P 850 50 1 U R 850 500 1 U",
         "224:0f@850,50|224:2o@850,500|", "0010003"},
        {"menu: slider slid off releases there", menu, "P 450 50 1 U M 450 500 1 U",
         "5:0f@450,50|5:2o@450,500|", "0010300"},
        {"menu: arrow strip keeps its press outside", menu, "P 850 50 1 U M 850 500 1 U",
         "224:0f@850,50|224:0o@850,50|", "0010002"},
        {"menu: slide from one button to another", menu, "P 50 50 1 U M 250 50 1 U R 250 50 1 U",
         "1:0f@50,50|2:0f@250,50|2:2@250,50|", "0310000"},
        {"menu: moving on a pressed button", menu, "P 50 50 1 U M 60 60 1 U", "1:0f@50,50|1:1@60,60|",
         "2010000"},
        {"menu: slide before the first delivery stays first", menu, "P 50 50 1 M 60 60 1 U", "1:1f@60,60|",
         "2010000"},
        {"controls: move before the first delivery keeps phase 0", controls,
         "P 50 50 1 M 60 60 1 U M 70 70 1 U", "1:0f@50,50|1:1@70,70|", "2010000"},
        {"controls: move outside marks the event", controls, "P 50 50 1 U M 150 50 1 U",
         "1:0f@50,50|1:1o@150,50|", "2010000"},
        {"a lift of another finger changes nothing", controls, "P 50 50 1 U R 50 50 9 U",
         "1:0f@50,50|1:0@50,50|", "2010000"},
        // A tap quicker than a frame: the press is handed over alone, its release on the next
        // frame, so that what the press starts is seen for a frame before the release ends it.
        {"controls: press and lift in one frame", controls, "P 50 50 1 R 52 50 1 U U U",
         "1:0f@50,50|1:2@52,50||", "3010000"},
        {"menu: press and lift in one frame", menu, "P 50 50 1 R 52 50 1 U U U", "1:0f@50,50|1:2@52,50||",
         "3010000"},
        {"two quick taps of one finger in one frame", controls,
         "P 50 50 1 R 50 50 1 P 250 50 1 R 250 50 1 U U U U", "1:0f@50,50|1:2@50,50 2:0f@250,50|2:2@250,50||",
         "3310000"},
        {"a quick tap beside a held finger", controls, "P 50 50 1 U P 250 50 2 R 250 50 2 R 50 50 1 U U U",
         "1:0f@50,50|1:0@50,50 2:0f@250,50|1:2@50,50 2:2@250,50||", "3310000"},
        {"interrupt: pressed back to normal, disabled stays", controls, "P 50 50 1 P 50 250 2 U I U",
         "1:0f@50,50 4:0f@50,250||", "0010000"},
    };
    for (const SRouteCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The whole table runs inside one fixture, so each row rebuilds it by hand; otherwise
        // widgets and waiting events of the row before would carry over.
        TearDown();
        m_widgets.clear();
        // Run counts log entries from 0, so old entries left here would be returned again as the
        // next row's deliveries.
        m_state.log.clear();
        m_manager.ClearAllEvents();
        m_manager.RemoveAllObjects();
        SetUp();
        // SetUp does not touch the mode, so each row sets its own or it would run with the one
        // before.
        m_manager.SetMenuBehavior(c.mode);
        EXPECT_EQ(Run(c.script), c.deliveries);
        EXPECT_EQ(States(), c.states);
    }
}

TEST_F(FlashEventManagerTest, RegisteredWidgetsAreUpdatedAndLookedUpById)
{
    // Updates reach the widgets even when no event is waiting.
    m_manager.Update();
    for (const auto& widget : m_widgets)
        EXPECT_EQ(widget->updates, 1);
    EXPECT_EQ(m_manager.GetObject(4), m_widgets[3].get());
    EXPECT_EQ(m_manager.GetObject(99), nullptr);
    // Remove only takes the widget off the manager's list; the object itself stays alive in
    // m_widgets.
    m_manager.Remove(m_widgets[3].get());
    EXPECT_EQ(m_manager.GetObject(4), nullptr);
    // A widget whose update unregisters a later one: the later one is not updated.
    m_widgets[0]->onUpdate = [this]() { m_manager.Remove(m_widgets[1].get()); };
    // Widget 1 removes widget 2 while the manager is still walking its list. The first one
    // therefore reaches two updates and the second stays at one.
    m_manager.Update();
    EXPECT_EQ(m_widgets[0]->updates, 2);
    EXPECT_EQ(m_widgets[1]->updates, 1);
}

TEST_F(FlashEventManagerTest, AHandlerThatEmptiesTheListEndsTheFramesDelivery)
{
    // A menu switch during HandleEvent drops the events: the second finger's press is not handed over.
    m_state.onEvent = [this](const SEventInfo&) { m_manager.ClearAllEvents(); };
    // The first update hands over one event and the second finds nothing, which leaves the two
    // bars at the end.
    EXPECT_EQ(Run("P 50 50 1 P 250 50 2 U U"), "1:0f@50,50||");
    EXPECT_TRUE(m_manager.GetEvents().empty());
}

TEST_F(FlashEventManagerTest, AHandlerThatReplacesTheEventsLeavesTheNewOnesForTheNextFrame)
{
    // The handler drops the events and a new press arrives at once: the event being delivered is
    // gone, the list is not empty. The new event waits for the next frame.
    bool once = true;
    m_state.onEvent = [this, &once](const SEventInfo&)
    {
        // The handler runs again for the new press on the next frame, and without this it would
        // drop and replace events each time.
        if (!once)
            return;
        once = false;
        m_manager.ClearAllEvents();
        // The press lives only until the handler returns, yet it is delivered an update later, so
        // the manager cannot be relying on this object.
        const EvTouchScreenPress press = Press(250, 50, 5);
        m_manager.ProcessEventAsync(&press, nullptr);
    };
    // The second finger's press on the slider was dropped with the rest, so event 5 never appears.
    // The new press waits for the second update.
    EXPECT_EQ(Run("P 50 50 1 P 450 50 2 U U"), "1:0f@50,50|2:0f@250,50|");
}

TEST_F(FlashEventManagerTest, AHandlerThatExtendsTheListHasTheNewEventDeliveredInTheSamePass)
{
    bool once = true;
    m_state.onEvent = [this, &once](const SEventInfo&)
    {
        if (!once)
            return;
        once = false;
        const EvTouchScreenPress press = Press(250, 50, 5);
        m_manager.ProcessEventAsync(&press, nullptr);
    };
    // Nothing is cleared this time, so the running pass reaches the appended press and both
    // entries stand in the first update. Both lifts then arrive in the second, and the third is
    // empty.
    EXPECT_EQ(Run("P 50 50 1 U R 50 50 1 R 250 50 5 U U"), "1:0f@50,50 2:0f@250,50|1:2@50,50 2:2@250,50||");
    EXPECT_TRUE(m_manager.GetEvents().empty());
}

TEST_F(FlashEventManagerTest, ATouchEventLargerThanARawSlotIsDroppedAndLogged)
{
    // A press whose reported size passes a raw slot, and one too short to hold a press.
    struct OversizedPress : EvTouchScreenPress
    {
        OversizedPress() : EvTouchScreenPress(50, 50, 1, true) {}
        // One byte over the slot size is the smallest size that has to be refused.
        std::uint32_t GetSize() const override { return FlashEventManager::RAW_SLOT_SIZE + 1; }
    };
    struct ShortPress : EvTouchScreenPress
    {
        ShortPress() : EvTouchScreenPress(50, 50, 1, true) {}
        // This size covers the base event only, so the touch data would be missing from a copy of
        // that length.
        std::uint32_t GetSize() const override { return sizeof(IEvent); }
    };
    const OversizedPress big;
    const ShortPress small;
    // Both objects are real presses over widget 1 and would be delivered if their size were not
    // checked, so an empty log and a normal widget prove the drop.
    for (const IEvent* event : {static_cast<const IEvent*>(&big), static_cast<const IEvent*>(&small)})
    {
        vitrel::test::LogCapture log;
        m_manager.ProcessEventSync(event, nullptr);
        m_manager.Update();
        EXPECT_NE(log.only().find("dropped"), std::string::npos) << log.only();
        EXPECT_TRUE(m_state.log.empty());
        EXPECT_EQ(m_widgets[0]->GetState(), FlashEventableObject::STATE_NORMAL);
    }
    // A press of the right size still goes through.
    EXPECT_EQ(Run("P 50 50 1 U"), "1:0f@50,50|");
}

TEST_F(FlashEventManagerTest, WithoutAHandlerEventsLiveOnAndWidgetsStillChange)
{
    m_manager.SetHandler(nullptr);
    Run("P 50 50 1 U");
    // Widget states follow the touch even though no screen is there to be told.
    EXPECT_EQ(m_widgets[0]->GetState(), FlashEventableObject::STATE_PRESSED);
    ASSERT_EQ(m_manager.GetEvents().size(), 1u);
    // The update uses up the first-press mark although nobody received the event, so a handler set
    // later would not see it as new.
    EXPECT_FALSE(m_manager.GetEvents().front().m_bFirstPress);
    EXPECT_TRUE(m_manager.HasEvent(1));
    Run("R 50 50 1 U");
    // A released event is removed by the update after its lift, with or without a handler.
    EXPECT_FALSE(m_manager.HasEvent(1));
}

/// Forwards the global touch events the way the Flash manager does.
class TouchForwarder : public IEventRecv
{
public:
    // Only a reference is kept, so the manager has to outlive the forwarder.
    explicit TouchForwarder(FlashEventManager& manager) : m_manager(manager) {}
    void onEvent(const IEvent* event, const EventManager* source) override
    {
        m_manager.ProcessEventSync(event, source);
    }

private:
    FlashEventManager& m_manager;
};

TEST_F(FlashEventManagerTest, RealTouchEventsArriveThroughTheGlobalEventManager)
{
    GlobalEventManager global;
    TouchForwarder forwarder(m_manager);
    global.attach(EvTouchScreenPress::ID, &forwarder);
    global.attach(EvTouchScreenMove::ID, &forwarder);
    global.update(0.f); // the attaches take effect
    m_manager.SetMenuBehavior(FlashEventManager::BEHAVIOR_MENU);

    global.raiseSync(Press(50, 50, 3));
    // The move comes before the first Update, so in menu mode the press and the move merge into
    // one event: phase 1, still marked first, at the move's position 60,70.
    global.raiseSync(Drag(60, 70, 3));
    global.update(16.f);
    m_manager.Update();
    global.raiseSync(Lift(61, 71, 3));
    global.update(16.f);
    m_manager.Update();
    EXPECT_EQ(m_state.log, (std::vector<std::string>{"1:1f@60,70", "1:2@61,71"}));
    EXPECT_EQ(m_widgets[0]->GetState(), FlashEventableObject::STATE_RELEASED);
    // The forwarder is destroyed before the global manager, so it is detached first, and the
    // update after that makes the detaches take effect.
    global.detach(EvTouchScreenPress::ID, &forwarder);
    global.detach(EvTouchScreenMove::ID, &forwarder);
    global.update(0.f);
}

TEST(FlashEventManagerKeys, AddEventNeedsAHandlerAndADrawableUi)
{
    // GetInstance gives one object shared by the whole process, so the check below makes sure no
    // earlier test left it able to draw.
    FlashManager* flash = FlashManager::GetInstance();
    ASSERT_FALSE(flash->CanDraw());
    FlashEventManager manager;
    RecordingState state;
    // With neither a handler nor a drawable UI the key is dropped at once and does not wait for a
    // handler.
    manager.AddEvent(442, 2);
    EXPECT_FALSE(manager.HasEvent(442));
    manager.SetHandler(&state);
    // No movie mode: the UI cannot draw, so the back key is not queued.
    manager.AddEvent(442, 2);
    EXPECT_FALSE(manager.HasEvent(442));

    // The in-game mode draws (even before its movie is found); hiding the UI closes the gate again.
    flash->Init();
    flash->SetInternalState(1);
    ASSERT_TRUE(flash->CanDraw());
    manager.AddEvent(442, 2);
    manager.AddEvent(443, 2);
    ASSERT_EQ(manager.GetEvents().size(), 2u);
    // A key belongs to no widget or finger, hence the null widget and the touch id -1. The
    // reference points into the manager's list, so its fields are read before the list changes
    // again.
    const SEventInfo& key = manager.GetEvents().front();
    EXPECT_EQ(key.m_pWidget, nullptr);
    EXPECT_EQ(key.m_touchId, -1);
    EXPECT_FALSE(key.m_bFirstPress);
    EXPECT_EQ(key.m_phase, 2);
    EXPECT_EQ(key.m_eventId, 442);
    EXPECT_FALSE(key.m_bOutside);
    flash->SetVisible(false);
    // The handler is still set here, so the hidden UI alone is what turns this key away.
    manager.AddEvent(444, 2);
    EXPECT_FALSE(manager.HasEvent(444));
    flash->SetVisible(true);

    // Key events go to the handler once and are gone; a touch lift with their id -1 leaves them be.
    manager.ProcessEventSync(&static_cast<const IEvent&>(Lift(0, 0, -1)), nullptr);
    // One update delivers both keys in the order they were added and removes them, unlike a held
    // touch, which is repeated each frame.
    manager.Update();
    EXPECT_EQ(state.log, (std::vector<std::string>{"442:2@0,0", "443:2@0,0"}));
    EXPECT_TRUE(manager.GetEvents().empty());

    // The shared Flash manager is put away again so that the next test does not find it in the
    // in-game mode.
    flash->SetInternalState(2);
    flash->Release();
    // state is declared after manager and is destroyed first, so the manager must let go of it
    // here.
    manager.SetHandler(nullptr);
}

} // namespace

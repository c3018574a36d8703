// The full-screen look control: finger drags become look events of twice their movement, read
// from the global event queue; gyroscope readings are filtered and passed on only while the
// control is the registered look widget.

#include "game/objects/EvAcceleration.h"
#include "game/objects/EvStickMove.h"
#include "game/objects/IGyroscopeServices.h"
#include "game/ui/hud/RotateJoystick.h"
#include "game/ui/menus/FlashEventManager.h"

#include "tests/game/ui/widgets/ClipFixture.h"

#include <memory>

namespace clip_test
{
namespace
{

struct LookEvent
{
    unsigned id;
    std::vector<float> values;
    bool operator==(const LookEvent& o) const { return id == o.id && values == o.values; }
};

std::ostream& operator<<(std::ostream& os, const LookEvent& e)
{
    os << e.id << ":";
    for (float v : e.values)
        os << " " << v;
    return os;
}

/// Records look (10) and gyroscope (15, 16) events as they are delivered.
class LookListener : public IEventRecv
{
public:
    void onEvent(const IEvent* event, const EventManager* /*manager*/) override
    {
        if (event->m_id == EvStickMove::ID_LOOK)
        {
            const auto* move = static_cast<const EvStickMove*>(event);
            events.push_back({event->m_id, {move->m_x, move->m_y}});
            return;
        }
        const auto* motion = static_cast<const EvAcceleration*>(event);
        events.push_back({event->m_id, std::vector<float>(motion->m_values, motion->m_values + 6)});
    }
    std::vector<LookEvent> events;
};

/// A gyroscope that only keeps its listener.
class FakeGyroscope : public IGyroscopeServices
{
public:
    void RegisterForEvents(GyroscopeControl* control) override { listener = control; }
    GyroscopeControl* listener = nullptr;
};

class RotateJoystickTest : public ClipFixture
{
protected:
    void SetUp() override
    {
        ClipFixture::SetUp();
        for (unsigned id : {EvStickMove::ID_LOOK, EvAcceleration::ID_LOOK, EvAcceleration::ID})
            m_events->attach(id, &m_look);
        // Attachments take effect at the next flush.
        m_events->UpdateEvents(0);
    }
    void TearDown() override
    {
        IGyroscopeServices::Set(nullptr);
        ClipFixture::TearDown();
    }

    /// The queued events, delivered.
    std::vector<LookEvent> Delivered()
    {
        m_look.events.clear();
        m_events->UpdateEvents(0);
        return m_look.events;
    }

    LookListener m_look;
};

TEST_F(RotateJoystickTest, CoversTheWholeScreen)
{
    screen() = ScreenSize{1024, 600};
    RotateJoystick look;
    EXPECT_EQ(look.GetEventId(), 5);
    EXPECT_EQ(look.GetKind(), FlashEventableObject::KIND_ROTATE_JOYSTICK);
    EXPECT_EQ(look.GetPos(), vitrel::core::position2d<int>(512, 300));
    const struct
    {
        int x, y;
        bool inside;
    } points[] = {{0, 0, true}, {1024, 600, true}, {1025, 0, false}, {0, 601, false}, {-1, 10, false}};
    for (const auto& p : points)
        EXPECT_EQ(look.IsPointIn(p.x, p.y), p.inside) << p.x << ", " << p.y;
}

TEST_F(RotateJoystickTest, FingersDragTheViewByTwiceTheirMovement)
{
    RotateJoystick look;
    look.AttachMoveEvent(1, 400, 300);
    EXPECT_TRUE(Delivered().empty()) << "the first contact only anchors the finger";

    look.AttachMoveEvent(1, 401, 300);
    EXPECT_EQ(Delivered(), (std::vector<LookEvent>{{10, {2.f, 0.f}}}));
    // A held finger is reported again where it was: a look event of no movement.
    look.AttachMoveEvent(1, 401, 300);
    EXPECT_EQ(Delivered(), (std::vector<LookEvent>{{10, {0.f, 0.f}}}));

    // A second finger is followed on its own; each move is measured from that finger's last place.
    look.AttachMoveEvent(2, 100, 100);
    look.AttachMoveEvent(1, 391, 305);
    look.AttachMoveEvent(2, 103, 96);
    EXPECT_EQ(Delivered(), (std::vector<LookEvent>{{10, {-20.f, 10.f}}, {10, {6.f, -8.f}}}));

    // A lifted finger is forgotten: touching again anchors anew.
    look.DettachMoveEvent(1);
    ASSERT_EQ(look.GetMoveEvents().size(), 1u);
    EXPECT_EQ(look.GetMoveEvents().front().touchId, 2);
    look.AttachMoveEvent(1, 0, 0);
    EXPECT_TRUE(Delivered().empty());
    look.DettachMoveEvent(7); // never seen: nothing
    EXPECT_EQ(look.GetMoveEvents().size(), 2u);
}

TEST_F(RotateJoystickTest, GyroscopeReadingsPassTheThresholdAndOnlyTheRegisteredControlRaises)
{
    auto look = std::make_unique<RotateJoystick>();
    look->onEvent(0.02f, -0.02f, 0.03f, 1.f, 2.f, 3.f);
    // 0.02f lies just under 0.02: a change of it (either way) keeps the stored 0.
    EXPECT_EQ(look->GetGyroReading(0), 0.f);
    EXPECT_EQ(look->GetGyroReading(1), 0.f);
    EXPECT_EQ(look->GetGyroReading(2), 0.03f);
    EXPECT_TRUE(Delivered().empty()) << "not the event manager's look widget: nothing raised";
    m_look.events.clear();

    FlashManager::GetInstance()->GetEvManager()->Add(look.get());
    look->onEvent(0.5f, 0.0f, 0.04f, 4.f, 5.f, 6.f);
    // Raised at once, not queued: 0.04 − 0.03 is below the threshold.
    EXPECT_EQ(m_look.events, (std::vector<LookEvent>{{15, {0.5f, 0.f, 0.03f, 4.f, 5.f, 6.f}}}));
    FlashManager::GetInstance()->GetEvManager()->Remove(look.get());
}

TEST_F(RotateJoystickTest, UseGyroscopeRegistersWithTheGyroscopeAndResetsTheLook)
{
    FakeGyroscope gyroscope;
    RotateJoystick look;
    look.UseGyroscope(true);
    EXPECT_TRUE(m_look.events.empty()) << "no gyroscope: nothing";

    IGyroscopeServices::Set(&gyroscope);
    look.UseGyroscope(true);
    EXPECT_EQ(gyroscope.listener, &look);
    look.UseGyroscope(false);
    EXPECT_EQ(gyroscope.listener, nullptr);
    const std::vector<float> zeros(6, 0.f);
    EXPECT_EQ(m_look.events, (std::vector<LookEvent>{{16, zeros}, {16, zeros}}));

    {
        RotateJoystick other;
        other.UseGyroscope(true);
        EXPECT_EQ(gyroscope.listener, &other);
    }
    EXPECT_EQ(gyroscope.listener, nullptr) << "a destroyed control leaves no listener behind";
    IGyroscopeServices::Set(nullptr);
}

} // namespace
} // namespace clip_test

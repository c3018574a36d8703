/*
 * Tests the endless road: segment scenes are loaded into pools of instances, a road text puts them
 * in order, and Update moves the road and places visible instances around the object. Load feeds a
 * record through a stream to the component, whose scene files come from a fake constructor reading
 * g_files, so a test has to fill that map first. After Update the tests read the current element,
 * the positions of shown instances and the distance to the nearest sign. One test also follows a
 * sign until its event reaches a listener through the global event manager.
 */
#include "engine/scene/CEmptySceneNode.h"
#include "game/level/CHighwayComponent.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EventManager.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/IEvent.h"
#include "game/objects/IEventRecv.h"
#include "tests/game/level/ObjectTestSupport.h"
#include "tools/lvc/TriggerRecords.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <map>
#include <string>
#include <vector>

namespace
{

using vector3df = vitrel::core::vector3d<float>;
using objecttest::FakeCamera;
using objecttest::StreamOf;
using vitrel::scene::ISceneNode;

/// A scene node with a UID and a local box, as the root and nodes of a loaded segment scene.
class SegmentNode : public vitrel::scene::CEmptySceneNode
{
public:
    SegmentNode(std::string uid, float length) : m_uid(std::move(uid))
    {
        // The box runs from 0 to length along y, the direction of the road, and its y extent is
        // what the component reports as the segment's length.
        m_segmentBox = vitrel::core::aabbox3d<float>(-10.0f, 0.0f, 0.0f, 10.0f, length, 5.0f);
    }
    const char* getUID() const override { return m_uid.c_str(); }
    const vitrel::core::aabbox3d<float>& getBoundingBox() const override { return m_segmentBox; }

private:
    std::string m_uid;
    vitrel::core::aabbox3d<float> m_segmentBox;
};

/// What the fake scene files hold: a length along y and signs (uid, y position).
struct SceneFile
{
    float length = 0.0f;
    std::vector<std::pair<std::string, float>> signs;
};
// SetSceneConstructor takes a plain function pointer, which can carry no state, so the fake finds
// its files and its counter in globals.
std::map<std::string, SceneFile> g_files;
int g_constructed = 0;

ISceneNode* ConstructScene(const char* name)
{
    const auto found = g_files.find(name);
    // An unknown name stands for a file that cannot be loaded: it returns null and is not counted
    // in g_constructed.
    if (found == g_files.end())
        return nullptr;
    ++g_constructed;
    auto* root = new SegmentNode("root", found->second.length);
    for (const auto& sign : found->second.signs)
    {
        auto* node = new SegmentNode(sign.first, 1.0f);
        node->setPosition(vector3df(0, sign.second, 0));
        root->addChild(node);
        // The parent took its own reference in addChild, so the one from new is given up. The root
        // keeps its reference, which passes to the caller.
        node->drop();
    }
    return root;
}

/// Counts global events of one id.
class EventCounter : public IEventRecv
{
public:
    void onEvent(const IEvent* event, const EventManager*) override
    {
        if (event && event->m_id == CHighwayComponent::kEventHighwaySign)
            ++count;
    }
    int count = 0;
};

class HighwayTest : public ::testing::Test
{
protected:
    HighwayTest()
    {
        // The globals outlive a test, so files and count from an earlier one are removed before
        // the next begins.
        g_files.clear();
        g_constructed = 0;
        CGameObject::SetSceneConstructor(&ConstructScene);
        // Gives the owner a node, under which the segment instances are attached.
        object.SetSceneNode(new vitrel::scene::CEmptySceneNode());
    }
    // The constructor is set for the class as a whole. Clearing it keeps the fake from serving
    // tests outside this fixture.
    ~HighwayTest() override { CGameObject::SetSceneConstructor(nullptr); }

    CHighwayComponent* Load(const lvc::HighwayRecord& record)
    {
        auto* highway = new CHighwayComponent(&object);
        auto stream = StreamOf(lvc::HighwayRecordBytes(record));
        highway->Load(stream.get());
        // The component is passed to the object and not deleted here. Tests that load in a loop
        // add a further component to the same object and look at the newest.
        object.AddComponent(highway);
        return highway;
    }

    /// The y positions of the visible instances of segment type `type`, in pool order.
    static std::vector<float> Shown(const CHighwayComponent* highway, int type)
    {
        std::vector<float> ys;
        for (ISceneNode* instance : highway->GetSegments()[static_cast<std::size_t>(type)].instances)
            if (instance->isVisible())
                ys.push_back(instance->getPosition().Y);
        return ys;
    }

    // Declared before the object, so the event manager and the camera are still there when the
    // object and its components are destroyed.
    GlobalEventManager events;
    FakeCamera camera;
    CGameObject object{1};
};

TEST(HighwayRoadTest, SequenceNumbersAndSeparators)
{
    struct Case
    {
        const char* text;
        int segments;
        std::vector<int> indices;
    };
    // Numbers in the text count from 1, the results from 0: "1 2,2;3" gives 0, 1, 1, 2. Spaces,
    // commas and semicolons separate in any mixture. What names no segment is dropped without
    // ending the parse: from "0 4 -1 x 2" with three segments just the 2 survives, as index 1.
    const Case cases[] = {
        {"1 2,2;3", 3, {0, 1, 1, 2}},
        {" ,;1 ,, ;;2  ", 2, {0, 1}},
        {"0 4 -1 x 2", 3, {1}},
        {"", 3, {}},
        {"1 1", 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CHighwayComponent::ParseRoad(c.text, c.segments), c.indices);
    }
}

TEST_F(HighwayTest, LoadBuildsPoolsSignsAndTheRoad)
{
    g_files["a.vdae"] = {1000.0f,
                         {{"RoadSign_Left_000-node", 100.0f},
                          {"RoadSign_Left_001-node", 200.0f},
                          {"RoadSign_Left_003-node", 300.0f}, // after a gap: not found
                          {"RoadSign_Top_000-node", 400.0f},
                          {"RoadSign_Right_001-node", 500.0f}}};
    g_files["b.vdae"] = {250.0f, {}};
    lvc::HighwayRecord record;
    // The second value is the wanted number of instances. A file that cannot be loaded and a
    // negative count both give an empty pool, yet keep their place in the list, so that road
    // numbers still point at the right segment.
    record.segments = {{"a.vdae", 2}, {"b.vdae", 3}, {"missing.vdae", 2}, {"b.vdae", -4}};
    record.road = "1 2,3;4 2";
    record.speed = 70.0f;
    CHighwayComponent* highway = Load(record);

    const auto& segments = highway->GetSegments();
    ASSERT_EQ(segments.size(), 4u);
    EXPECT_EQ(segments[0].instances.size(), 2u);
    EXPECT_EQ(segments[1].instances.size(), 3u);
    EXPECT_TRUE(segments[2].instances.empty());
    EXPECT_TRUE(segments[3].instances.empty());
    // 2 + 3 instances: each is constructed separately, and neither the missing file nor the
    // negative count adds one.
    EXPECT_EQ(g_constructed, 5);
    EXPECT_FLOAT_EQ(segments[0].length, 1000.0f);
    EXPECT_FLOAT_EQ(segments[1].length, 250.0f);
    EXPECT_FLOAT_EQ(segments[2].length, 0.0f);
    // Left 000 and 001, then the top sign: right numbers start at 000, which is missing.
    ASSERT_EQ(segments[0].signSides[1], (std::vector<int>{0, 0, 2}));
    EXPECT_EQ(segments[0].instances[0]->getParent(), object.GetSceneNode());
    // Pool instances stay hidden until an Update gives them a place.
    EXPECT_FALSE(segments[0].instances[0]->isVisible());

    // The text names five valid segments, so the road has five elements, including those with an
    // empty pool. Element 3 refers to such a pool and therefore has no node.
    ASSERT_EQ(highway->GetRoad().size(), 5u);
    EXPECT_EQ(highway->GetRoad()[1].segment, 1);
    EXPECT_FLOAT_EQ(highway->GetRoad()[1].length, 250.0f);
    EXPECT_EQ(highway->GetRoad()[3].node, nullptr);
    EXPECT_FLOAT_EQ(highway->GetSpeed(), 70.0f);
    EXPECT_EQ(highway->GetNextSign(), CHighwayComponent::SIGN_NONE);
}

TEST_F(HighwayTest, RoadAdvancesAndWrapsItsElements)
{
    g_files["s.vdae"] = {150.0f, {}};
    lvc::HighwayRecord record;
    record.segments = {{"s.vdae", 4}};
    record.road = "1 1 1";
    CHighwayComponent* highway = Load(record);
    // 36 ms at speed 100: 100 units a frame.
    const struct
    {
        int element;
        float distance;
    } expected[] = {{0, 100.0f}, {1, 50.0f}, {2, 0.0f}, {2, 100.0f}, {0, 50.0f}};
    // Elements are 150 long. The second step reaches 200, which is 50 into element 1. The third
    // ends exactly on a border and counts as the start of element 2, not the end of element 1. The
    // fifth passes the last element and wraps to 50 into element 0.
    for (const auto& e : expected)
    {
        highway->Update(36);
        EXPECT_EQ(highway->GetCurrentElement(), e.element);
        EXPECT_NEAR(highway->GetDistance(), e.distance, 0.01f);
    }
    EXPECT_EQ(highway->GetElapsed(), 180);

    // A changed speed must not survive the reset, which brings back the 100 the record was loaded
    // with.
    highway->SetSpeed(5.0f);
    highway->ResetComponent();
    EXPECT_EQ(highway->GetCurrentElement(), 0);
    EXPECT_EQ(highway->GetDistance(), 0.0f);
    EXPECT_FLOAT_EQ(highway->GetSpeed(), 100.0f);
}

TEST_F(HighwayTest, WindowFollowsTheCamerasDirection)
{
    g_files["s.vdae"] = {1000.0f, {}};
    lvc::HighwayRecord record;
    record.segments = {{"s.vdae", 3}};
    record.road = "1 1 1 1 1";
    record.offset[0] = 5.0f;
    record.offset[1] = 7.0f;
    record.offset[2] = 9.0f;
    CHighwayComponent* highway = Load(record);

    // Looking along the road: from 1000 behind the object, the pool's three instances.
    highway->Update(0);
    // Places start 1000 behind the object, shifted by the y offset of 7: −1000 + 7 = −993, then
    // 1000 further for each segment. The road has five elements, but the pool's three instances
    // end the row.
    EXPECT_EQ(Shown(highway, 0), (std::vector<float>{-993.0f, 7.0f, 1007.0f}));
    EXPECT_EQ(highway->GetSegments()[0].instances[0]->getPosition().X, 5.0f);
    EXPECT_EQ(highway->GetSegments()[0].instances[0]->getPosition().Z, 9.0f);

    // Looking back: the stretch starts 100000 behind the object.
    camera.farNormal = vector3df(0, -1, 0);
    // A step of zero time leaves the road where it is and just places the instances anew. The
    // first now stands at −100000 + 7 = −99993.
    highway->Update(0);
    EXPECT_EQ(Shown(highway, 0), (std::vector<float>{-99993.0f, -98993.0f, -97993.0f}));

    // Without a camera the forward window holds.
    camera.active = false;
    highway->Update(0);
    EXPECT_EQ(Shown(highway, 0), (std::vector<float>{-993.0f, 7.0f, 1007.0f}));
}

TEST_F(HighwayTest, SingleInstanceIsDrawnAtItsFirstPlaceOnly)
{
    g_files["one.vdae"] = {500.0f, {}};
    g_files["two.vdae"] = {500.0f, {}};
    lvc::HighwayRecord record;
    record.segments = {{"one.vdae", 1}, {"two.vdae", 4}};
    record.road = "2 1 2 1";
    CHighwayComponent* highway = Load(record);
    highway->Update(0);
    // The walk starts 1000 behind: elements 2 (−1000), 3 (−500), 0 (0), 1 (500).
    EXPECT_EQ(Shown(highway, 0), (std::vector<float>{-500.0f}));
    // Two of the four instances stay hidden, because the walk passes over the road's four elements
    // once and does not repeat the road to use up the pool.
    EXPECT_EQ(Shown(highway, 1), (std::vector<float>{-1000.0f, 0.0f}));
}

TEST_F(HighwayTest, NearestSignCountsUpTo200BehindTheObject)
{
    struct Case
    {
        const char* name;
        float signY;
        float nearest;
        int side;
    };
    // The sign's element begins at −1000, so a sign 850 into it lies at −150 and still counts. At
    // 750 it lies at −250, past the limit of 200, and FLT_MAX then means that no sign is near.
    const Case cases[] = {
        {"150 behind", 850.0f, -150.0f, CHighwayComponent::SIGN_RIGHT},
        {"250 behind", 750.0f, FLT_MAX, CHighwayComponent::SIGN_NONE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_files["sign.vdae"] = {1000.0f, {{"RoadSign_Right_000-node", c.signY}}};
        g_files["plain.vdae"] = {1000.0f, {}};
        lvc::HighwayRecord record;
        record.segments = {{"sign.vdae", 1}, {"plain.vdae", 3}};
        // The sign's element comes just behind the object.
        record.road = "2 1";
        CHighwayComponent* highway = Load(record);
        // Zero time, so the distances are exact sums and can be compared without a tolerance.
        highway->Update(0);
        EXPECT_EQ(highway->GetNearestSignDistance(), c.nearest);
        EXPECT_EQ(highway->GetNextSign(), c.side);
    }
}

TEST_F(HighwayTest, SignEventIsRaisedOnceWhenTheSignComesWithinTheAwaitedDistance)
{
    g_files["plain.vdae"] = {1000.0f, {}};
    g_files["sign.vdae"] = {1000.0f, {{"RoadSign_Left_000-node", 50.0f}}};
    lvc::HighwayRecord record;
    record.segments = {{"plain.vdae", 8}, {"sign.vdae", 1}};
    // Eight elements of 1000. The sign's element is the last one, so at the start it lies just
    // behind the object with the sign at −950, too far back to count. After 1000 units it moves to
    // the far end and starts at 6000, which puts the sign at 6050.
    record.road = "1 1 1 1 1 1 1 2";
    record.speed = 90.0f;
    CHighwayComponent* highway = Load(record);
    EventCounter counter;
    events.attach(CHighwayComponent::kEventHighwaySign, &counter);
    events.UpdateEvents(0);

    // The wait is given in milliseconds and turned into a distance at the current speed: speed ×
    // time / 36, here 90 × 2000 / 36 = 5000.
    highway->WaitForSign(2000);
    EXPECT_FLOAT_EQ(highway->GetSignWaitDistance(), 5000.0f);

    // 40 ms at speed 90 is 100 units a frame. The sign enters the window at 6050 in frame 10 and
    // lies at 5050 in frame 20 and at 4950 in frame 21.
    int raisedIn = 0;
    for (int frame = 1; frame <= 40; ++frame)
    {
        highway->Update(40);
        // Events are pumped right after the step, so a count that rises belongs to this very
        // frame.
        events.UpdateEvents(0);
        if (counter.count > 0 && raisedIn == 0)
            raisedIn = frame;
    }
    EXPECT_EQ(raisedIn, 21);
    // The loop runs on for 19 frames after the event, with the sign well inside the distance, and
    // no second one may follow. The distance of −1 shows that the wait is over.
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(highway->GetSignWaitDistance(), -1.0f);
    // The counter is a local and dies before the fixture's event manager, so it has to be detached
    // first.
    events.detach(CHighwayComponent::kEventHighwaySign, &counter);
}

TEST_F(HighwayTest, RoadWithoutLengthOrElementsStandsStill)
{
    g_files["flat.vdae"] = {0.0f, {}};
    struct Case
    {
        const char* name;
        const char* road;
    };
    // Two ways to have nothing to travel: two elements of length 0, where stepping through
    // elements would use up no distance, and a road whose one number names no loaded segment.
    // Update must return in both.
    for (const Case& c : {Case{"zero length", "1 1"}, Case{"no elements", "7"}})
    {
        SCOPED_TRACE(c.name);
        lvc::HighwayRecord record;
        record.segments = {{"flat.vdae", 2}};
        record.road = c.road;
        CHighwayComponent* highway = Load(record);
        highway->Update(36);
        // A second step shows that nothing built up during the first.
        highway->Update(36);
        EXPECT_EQ(highway->GetCurrentElement(), 0);
        EXPECT_EQ(highway->GetDistance(), 0.0f);
        EXPECT_TRUE(Shown(highway, 0).empty());
    }
}

TEST_F(HighwayTest, HostileRecordsLoadNothing)
{
    g_files["s.vdae"] = {100.0f, {}};
    lvc::HighwayRecord huge;
    huge.segments = {{"s.vdae", 1}};
    huge.road = "1";
    // Makes the count in the record disagree with what follows it. The two records go to both
    // extremes, a huge count and a negative one, and neither may produce a road.
    huge.countDelta = 0x7fffff00;
    lvc::HighwayRecord negative = huge;
    negative.countDelta = -5;
    for (const lvc::HighwayRecord* record : {&huge, &negative})
    {
        CHighwayComponent* highway = Load(*record);
        highway->Update(36);
        EXPECT_TRUE(highway->GetRoad().empty());
    }
    // A cut record.
    const testsupport::GolBytes whole = lvc::HighwayRecordBytes(huge);
    testsupport::GolBytes cut;
    // Keeps the first nine bytes, so the stream ends while the record is still being read.
    for (std::size_t i = 0; i < 9; ++i)
        cut.Byte(whole.Data()[i]);
    // Built by hand, because the fixture's Load takes a whole record and not loose bytes.
    auto* highway = new CHighwayComponent(&object);
    auto stream = StreamOf(cut);
    highway->Load(stream.get());
    object.AddComponent(highway);
    // Stepping a component that loaded nothing must work too, as it stays on its object after the
    // failed read.
    highway->Update(36);
    EXPECT_TRUE(highway->GetSegments().empty());
}

} // namespace

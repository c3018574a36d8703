/*
 * Checks playback timing and timed events against library images built in memory. A timeline
 * controller is fed successive clock values and asked for its time, loop count and clip, while an
 * events manager is fed pairs of times and hands the events between them to a callback. The
 * callbacks are static functions that reach their counter or list through a user data pointer. The
 * images are read in place, so the bytes, the file over them and the objects made from its tables
 * have to be torn down in the reverse order of their making.
 */
#include "engine/collada/CEventsManager.h"
#include "engine/collada/CTimelineController.h"
#include "engine/collada/File.h"
#include "engine/collada/SCollada.h"
#include "tests/engine/video/LogCapture.h"
#include "tools/vdae/VdaeAnimations.h"
#include "tools/vdae/VdaeWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vitrel
{
namespace
{

using collada::CEventsManager;
using collada::CTimelineController;
using collada::STriggeredEvent;
using testsupport::VdaeAnimationLibrary;
using testsupport::VdaeEventKey;

/// A resource image holding `library`, loaded in place.
class LoadedLibrary
{
public:
    explicit LoadedLibrary(const VdaeAnimationLibrary& library)
    {
        testsupport::VdaeWriter w;
        w.refStr(w.root(), "0,0,0,777");
        testsupport::writeAnimations(w, library);
        m_bytes = w.build();
        // ASSERT_EQ returns from its function and cannot be used in a constructor, so a failed
        // load is recorded here and construction goes on.
        EXPECT_EQ(m_file.Init(m_bytes.data(), m_bytes.size()), 0);
    }
    collada::SCollada* root() const { return m_file.getRoot(); }

private:
    // Declared before m_file so that it is destroyed after it. The file works on these bytes in
    // place, so the vector must not be resized once Init has run.
    std::vector<std::uint8_t> m_bytes;
    res::File m_file;
};

// Counts end notifications. The callback is a plain function pointer, so the counter travels as
// the void pointer and has to stay alive for as long as the controller is updated.
struct EndCounter
{
    int calls = 0;
    static void onEnd(scene::ITimelineController*, void* data) { ++static_cast<EndCounter*>(data)->calls; }
};

TEST(TimelineController, AdvancesWrapsHoldsAndScales)
{
    struct Step
    {
        int clock;
        int expected;
        int endCalls;
    };
    struct Case
    {
        const char* name;
        bool loop;
        float scale;
        int jump;
        std::vector<Step> steps;
        int loopCount;
    };
    // The first update only ties the clock to the current time: 5000 gives 0, so 5600 gives 600.
    // At 6300 the raw time is 1300, which wraps to 300 when looping and is held at 1000 when not;
    // a held timeline reports its end once. Backwards, 200 − 500 = −300 wraps to just under 700
    // and counts as loop −1. At scale 2, 250 ms of clock moves the time by 500.
    const Case cases[] = {
        {"loop", true, 1.0f, 0, {{5000, 0, 0}, {5600, 600, 0}, {6300, 300, 1}}, 1},
        {"hold", false, 1.0f, 0, {{5000, 0, 0}, {5600, 600, 0}, {6300, 1000, 1}, {7000, 1000, 1}}, 0},
        {"backwards", true, -1.0f, 200, {{1000, 200, 0}, {1500, 699, 1}}, -1},
        {"double speed", true, 2.0f, 0, {{1000, 0, 0}, {1100, 200, 0}, {1250, 500, 0}}, 0},
    };
    for (const Case& c : cases)
    {
        CTimelineController* controller = new CTimelineController();
        EndCounter counter;
        controller->m_endCallback = &EndCounter::onEnd;
        controller->m_callbackData = &counter;
        controller->setRange(0, 1000, true);
        controller->setLoop(c.loop);
        controller->setScale(c.scale);
        controller->jumpTo(c.jump);
        for (const Step& s : c.steps)
        {
            controller->update(s.clock);
            EXPECT_EQ(controller->getCurrentTime(), s.expected) << c.name << " at " << s.clock;
            EXPECT_EQ(counter.calls, s.endCalls) << c.name << " at " << s.clock;
        }
        EXPECT_EQ(controller->getLoopCount(), c.loopCount) << c.name;
        if (!c.loop)
        {
            // A jump rearms the end callback.
            controller->jumpTo(0);
            // After the jump this update is again a first one and gives time 0. The next is 1500
            // ms later, past the end, so the time is held at 1000 and the callback runs a second
            // time.
            controller->update(8000);
            controller->update(9500);
            EXPECT_EQ(controller->getCurrentTime(), 1000);
            EXPECT_EQ(counter.calls, 2);
        }
        controller->drop();
    }
}

TEST(TimelineController, ClipsByIndexAndNameIgnoringCase)
{
    VdaeAnimationLibrary library;
    library.clips = {{"walk", 1000, 2000}, {"run", 3000, 3500}};
    LoadedLibrary loaded(library);
    ASSERT_NE(loaded.root(), nullptr);
    // The controller is handed a pointer into the loaded image, so it is dropped at the end of the
    // test, while the image is still alive.
    CTimelineController* controller = new CTimelineController();
    controller->setClipLibrary(&loaded.root()->AnimationClips);
    EXPECT_EQ(controller->getClipCount(), 2);
    EXPECT_EQ(controller->setClip("RUN"), 1);
    EXPECT_EQ(controller->getCurrentClipStart(), 3000);
    EXPECT_EQ(controller->getCurrentClipLength(), 500);
    EXPECT_STREQ(controller->getClipName(0), "walk");
    // The first update after choosing a clip gives its start whatever the clock.
    controller->update(1000);
    EXPECT_EQ(controller->getCurrentTime(), 3000);
    // 3.0 s + (1.2 s − 1.0 s) in floats is 3.20000005 s.
    controller->update(1200);
    EXPECT_EQ(controller->getCurrentTime(), 3200);

    EXPECT_EQ(controller->setClip("Walk"), 0);
    EXPECT_EQ(controller->getCurrentTime(), 1000);
    // Choosing a clip also forgets the previous clock. Without that, the large jump from 1200 to
    // 123456 would move the time far from the clip's start.
    controller->update(123456);
    EXPECT_EQ(controller->getCurrentTime(), 1000);
    // A name that is not found returns −1 and leaves the current clip, here index 0, selected.
    EXPECT_EQ(controller->setClip("jump"), -1);
    EXPECT_EQ(controller->getCurrentClipIndex(), 0);
    {
        // An index outside the clip library is refused.
        test::LogCapture log;
        controller->setClip(5);
        EXPECT_EQ(controller->getCurrentClipIndex(), 0);
        EXPECT_FALSE(log.entries.empty());
    }
    // With a clip library the range stays the clip's.
    controller->setRange(0, 10, true);
    EXPECT_EQ(controller->getRangeStart(), 1000);
    EXPECT_EQ(controller->getCurrentTime(), 1000);
    controller->drop();
}

/// Collects the events reported.
struct Collected
{
    std::vector<std::pair<std::string, int>> events;
    static void onEvent(const STriggeredEvent& e, void* data)
    {
        static_cast<Collected*>(data)->events.push_back({e.Name, e.TimeOffset});
    }
};

/// An events manager over the table of `keys` in `encoding`, collecting into `sink`.
struct EventsSetup
{
    // Builds the image, then the manager, then connects the sink. listCount lets a test write a
    // number of event lists that differs from the number of keys. The manager may be null when the
    // table is refused, so a test that relies on it should check it first.
    EventsSetup(std::uint32_t encoding, std::vector<VdaeEventKey> keys, std::int64_t listCount = -1)
    {
        library.hasEvents = true;
        library.events.encoding = encoding;
        library.events.keys = std::move(keys);
        library.events.listCount = listCount;
        loaded.reset(new LoadedLibrary(library));
        manager = CEventsManager::create(loaded->root()->Events.get(), "test");
        if (manager)
        {
            manager->m_callback = &Collected::onEvent;
            // The manager keeps the address of a member, so an EventsSetup must stay where it was
            // built while its manager is in use.
            manager->m_userData = &sink;
        }
    }
    ~EventsSetup()
    {
        // The manager goes first, in the destructor's body, because the members it refers to, the
        // image and the sink, are destroyed only afterwards.
        if (manager)
            manager->drop();
    }
    VdaeAnimationLibrary library;
    std::unique_ptr<LoadedLibrary> loaded;
    CEventsManager* manager = nullptr;
    Collected sink;
};

using Events = std::vector<std::pair<std::string, int>>;

TEST(AnimationEvents, PlainAndLoopedUpdates)
{
    EventsSetup s(4, {{100, {"a"}}, {200, {"b", "c"}}});
    ASSERT_NE(s.manager, nullptr);
    // The plain form leaves out the start time and takes in the end time: the key at 100 is
    // skipped and the one at 200 reported. An offset is the end time less the key time, here 200 −
    // 200 = 0. Going backwards reports nothing.
    s.manager->onUpdate(100, 200);
    EXPECT_EQ(s.sink.events, (Events{{"b", 0}, {"c", 0}}));
    s.sink.events.clear();
    s.manager->onUpdate(200, 100);
    EXPECT_TRUE(s.sink.events.empty());

    // The looped form does take in a key at the start time, so a is reported with offset 200 − 100
    // = 100. The last dispatched key is what stops it being reported again.
    s.manager->onUpdate(100, 200, 0, 1000);
    EXPECT_EQ(s.sink.events, (Events{{"a", 100}, {"b", 0}, {"c", 0}}));
    s.sink.events.clear();
    // The same time twice reports nothing and keeps the last key.
    s.manager->onUpdate(200, 200, 0, 1000);
    EXPECT_TRUE(s.sink.events.empty());
    EXPECT_EQ(s.manager->m_lastDispatchedKey, 1);

    EXPECT_EQ(s.manager->getEventTimeFromEventName("c"), 200);
    EXPECT_EQ(s.manager->getEventTimeFromEventName("z"), -1);
}

TEST(AnimationEvents, ConsecutiveLoopedUpdatesReportAKeyOnce)
{
    EventsSetup s(4, {{100, {"k"}}});
    s.manager->onUpdate(0, 100, 0, 1000);
    // The key at 100 ended the previous update and starts this one. It lies in both spans, yet it
    // is reported once, with the offset of the first.
    s.manager->onUpdate(100, 200, 0, 1000);
    EXPECT_EQ(s.sink.events, (Events{{"k", 0}}));
}

TEST(AnimationEvents, WrapMeasuresOffsetsOnTheUnwrappedTime)
{
    EventsSetup s(4, {{20, {"early"}}, {980, {"late"}}});
    // The end is unwrapped to 1050: late gives 1050 − 980 = 70, and early, taken as 1020, gives
    // 30. The events come in playing order, not in table order.
    s.manager->onUpdate(950, 50, 0, 1000);
    EXPECT_EQ(s.sink.events, (Events{{"late", 70}, {"early", 30}}));
}

TEST(AnimationEvents, FrameKeysAndTheLastNameWins)
{
    EventsSetup s(3, {{10, {"x"}}, {30, {"step"}}, {40, {"x"}}});
    // 1000 ms × 0.030000001 is just above frame 30.
    s.manager->onUpdate(900, 1000);
    EXPECT_EQ(s.sink.events, (Events{{"step", 0}}));
    // The same factor that puts 1000 ms just above frame 30 puts frame 30 just below 1000 ms, and
    // the result is truncated to 999. For x, the later key at frame 40 decides: 1333, not 333.
    EXPECT_EQ(s.manager->getEventTimeFromEventName("step"), 999);
    EXPECT_EQ(s.manager->getEventTimeFromEventName("x"), 1333);

    EventsSetup unknown(2, {{10, {"x"}}});
    ASSERT_NE(unknown.manager, nullptr);
    unknown.manager->onUpdate(0, 1000);
    EXPECT_TRUE(unknown.sink.events.empty());
    // The name is found, so the answer is 0 and not the −1 of a missing name.
    EXPECT_EQ(unknown.manager->getEventTimeFromEventName("x"), 0);
}

TEST(AnimationEvents, DefaultCallbackLogsTheWarningThenTheName)
{
    EventsSetup s(4, {{10, {"footstep"}}});
    s.manager->m_callback = &collada::FxEchoNotHandledEvents;
    test::LogCapture log;
    s.manager->onUpdate(0, 10);
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[0].text,
              "Warning - Event not handled : See collada::CSceneNodeAnimator::setEventsCallback");
    EXPECT_EQ(log.entries[0].level, ELL_INFORMATION);
    EXPECT_EQ(log.entries[1].text, "footstep");
}

TEST(AnimationEvents, TablesAreWalkedToTheSmallerCountAndCheckedOnce)
{
    // More keys than event lists: only the keys with a list are walked.
    EventsSetup s(4, {{10, {"a"}}, {20, {"b"}}}, 1);
    ASSERT_NE(s.manager, nullptr);
    s.manager->onUpdate(0, 100);
    EXPECT_EQ(s.sink.events, (Events{{"a", 90}}));

    // Key times that do not lie in the file: no manager, one log line.
    EventsSetup bad(4, {{10, {"a"}}});
    collada::SAnimationEvents* table = bad.loaded->root()->Events.get();
    // The setup has already made its manager from the good table. The table is altered afterwards,
    // so the refusal comes from this change alone.
    table->KeyTimes.setRaw(0xFFFFFFF0u);
    test::LogCapture log;
    EXPECT_EQ(CEventsManager::create(table, "bad"), nullptr);
    EXPECT_EQ(log.entries.size(), 1u);
    table->KeyTimes.setRaw(0);
    EXPECT_EQ(CEventsManager::create(table, "bad"), nullptr);
    // A hostile list count over real lists.
    EventsSetup big(4, {{10, {"a"}}}, 1);
    collada::SAnimationEvents* bigTable = big.loaded->root()->Events.get();
    // Both counts are raised, since the walk stops at the smaller one and a single large count
    // would be cut down by the other.
    bigTable->KeyCount = 1000000;
    bigTable->ListCount = 1000000;
    EXPECT_EQ(CEventsManager::create(bigTable, "big"), nullptr);
}

// An event table of an encoding other than 1, 3 and 4 reports nothing, so its key times are never
// read: here their cell is null, which the checks of the known encodings would refuse.
TEST(AnimationEvents, AnUnknownEncodingReadsNoKeyTimes)
{
    for (std::uint32_t encoding : {0u, 2u, 5u})
    {
        testsupport::VdaeWriter w;
        const testsupport::VdaePlace root = w.root();
        w.refStr(root, "0,0,0,777");
        // The table, word by word: encoding, an unused word, 2 keys, key times (null), 2 event
        // lists, the lists.
        const testsupport::VdaePlace table = w.alloc(24);
        // Byte 44 of the root is the cell read back below as Events. Byte 12 of the table, the key
        // times, is never written, and the check after loading makes sure that it is null.
        w.ref(root + 44, table);
        w.put32(table, encoding);
        w.put32(table + 8, 2);
        w.put32(table + 16, 2);
        // Each list: one name.
        const testsupport::VdaePlace lists = w.alloc(16);
        w.ref(table + 20, lists);
        // A list takes 8 bytes, a name count followed by a reference to the names, so list k
        // starts at 8 * k.
        for (std::uint32_t k = 0; k < 2; ++k)
        {
            const testsupport::VdaePlace names = w.alloc(4);
            w.put32(lists + 8 * k, 1);
            w.ref(lists + 8 * k + 4, names);
            w.refStr(names, k == 0 ? "step" : "land");
        }
        const std::vector<std::uint8_t> bytes = w.build();
        res::File file;
        ASSERT_EQ(file.Init(bytes.data(), bytes.size()), 0);
        ASSERT_EQ(file.getRoot()->Events->KeyTimes.raw(), 0u);

        CEventsManager* manager = CEventsManager::create(file.getRoot()->Events.get(), "unknown");
        ASSERT_NE(manager, nullptr) << encoding;
        Collected sink;
        manager->m_callback = &Collected::onEvent;
        manager->m_userData = &sink;
        // Three paths are tried: the plain update, the looped one and the looped one that wraps
        // past the end of the range.
        manager->onUpdate(0, 1000);
        manager->onUpdate(0, 1000, 0, 1000);
        manager->onUpdate(900, 100, 0, 1000);
        EXPECT_TRUE(sink.events.empty()) << encoding;
        EXPECT_EQ(manager->getEventTimeFromEventName("step"), 0) << encoding;
        manager->drop();
    }
}

} // namespace
} // namespace vitrel

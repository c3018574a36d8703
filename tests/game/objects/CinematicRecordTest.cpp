/*
 * Checks the cinematic record (component 41) from its bytes to the values computed from its
 * tracks. Records come either from CinematicRecordWriter or from a hand-written byte table, pass
 * through the component factory or straight into Load, and are compared field by field; cut and
 * oversized ones must give no record. The remaining tests build tracks in memory and call the free
 * functions that pick the keys around a time, choose the animation event and blend two keys.
 */
#include "engine/core/matrix4.h"
#include "engine/core/quaternion.h"
#include "engine/io/CMemoryStream.h"
#include "game/objects/CComponentCinematic.h"
#include "game/objects/GenerateComponentTemplate.h"
#include "tests/engine/video/LogCapture.h"
#include "tools/gol/CinematicRecordWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace testsupport;
using vector3df = vitrel::core::vector3d<float>;

namespace
{

// Goes through the factory and hands ownership to the caller. A refused record comes back as null,
// so callers assert on the result before using it. The position check applies only to records that
// were read, and catches a reader that stops early or runs on.
std::unique_ptr<CComponentCinematic> Read(const std::vector<std::uint8_t>& bytes)
{
    CMemoryStream stream(bytes.data(), static_cast<unsigned>(bytes.size()), false);
    IComponentBase* record = GenerateComponentTemplate(41, &stream);
    if (record != nullptr)
    {
        EXPECT_EQ(stream.GetPos(), static_cast<int>(bytes.size())) << "the record takes exactly its bytes";
    }
    return std::unique_ptr<CComponentCinematic>(dynamic_cast<CComponentCinematic*>(record));
}

/// A record with one of everything, every stored-only value set.
CinematicRecord FullRecord()
{
    // Neighbouring numbers differ almost everywhere, so two fields read in the wrong order show up
    // as a wrong value.
    CinematicRecord record;
    record.length = 4000;
    record.loop = true;
    record.speed = -1.5f;
    record.playAtStart = true;
    record.noCutscene = false;
    record.startParameter = true;
    record.gameTracks = {{7, {{{1, 2, 3, 4}}, {{5, 6, 7, 8}}}}};
    record.soundTracks = {{{11, 12, "boom", true}}};
    // The second script track has no events and must still be counted as a track.
    record.scriptTracks = {{{250, "function f() end", 13}}, {}};
    record.cameraTracks = {{"cam", {{100, {1, 2, 3}, {4, 5, 6}, 14}}}};
    CinematicObject object;
    object.id = 42;
    // In order: name, offset, speed, start and end.
    object.animations = {{"walk", 30, -2.0f, 100, 900}};
    object.positions = {{"p", {{{1, 2, 3}, 10, 15}}}};
    object.rotations = {{"r", {{{0, 0, 90}, 20, "x", 16}}}};
    object.scales = {{"s", {{{2, 3, 4}, 30, 17}}}};
    object.scripts = {{{40, "-- nothing", 18}}};
    object.sounds = {{{"a", 19, 20, "b", true}}};
    record.objects = {object};
    return record;
}

} // namespace

// Writer and reader are checked against each other here. A layout mistake made the same way in
// both would pass, which is what the hand-written bytes in the next test are for.
TEST(CinematicRecordTest, WriterRecordReadsBackFieldByField)
{
    const std::unique_ptr<CComponentCinematic> record = Read(FullRecord().Write().Data());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_length, 4000);
    EXPECT_TRUE(record->m_loop);
    EXPECT_EQ(record->m_speed, -1.5f);
    EXPECT_TRUE(record->m_playAtStart);
    EXPECT_FALSE(record->m_noCutscene);
    EXPECT_TRUE(record->m_startParameter);
    // Sizes are asserted before indexing, because operator[] beyond the end of a vector is
    // undefined.
    ASSERT_EQ(record->m_gameTracks.size(), 1u);
    EXPECT_EQ(record->m_gameTracks[0].m_value, 7);
    ASSERT_EQ(record->m_gameTracks[0].m_events.size(), 2u);
    EXPECT_EQ(record->m_gameTracks[0].m_events[1].m_values[3], 8);
    ASSERT_EQ(record->m_soundTracks.size(), 1u);
    EXPECT_EQ(record->m_soundTracks[0].m_events[0].m_text, "boom");
    EXPECT_TRUE(record->m_soundTracks[0].m_events[0].m_flag);
    ASSERT_EQ(record->m_scriptTracks.size(), 2u);
    EXPECT_EQ(record->m_scriptTracks[0].m_events[0].m_time, 250);
    EXPECT_EQ(record->m_scriptTracks[0].m_events[0].m_value, 13);
    EXPECT_EQ(record->m_scriptTracks[0].m_events[0].m_source, "function f() end");
    EXPECT_TRUE(record->m_scriptTracks[1].m_events.empty());
    ASSERT_EQ(record->m_cameraTracks.size(), 1u);
    // at() throws on an empty list, which gtest reports as a failure, so no separate size check is
    // needed here.
    const CContainerTrackCinematicCameraEvent& key = record->m_cameraTracks[0].m_events.at(0);
    EXPECT_EQ(record->m_cameraTracks[0].m_name, "cam");
    EXPECT_EQ(key.m_time, 100);
    EXPECT_EQ(key.m_value, 14);
    EXPECT_EQ(key.m_eyeOffset, vector3df(1, 2, 3));
    EXPECT_EQ(key.m_targetOffset, vector3df(4, 5, 6));
    ASSERT_EQ(record->m_animatedObjects.size(), 1u);
    const CContainerTracksAnimatedObject& object = record->m_animatedObjects[0];
    EXPECT_EQ(object.m_objectId, 42);
    ASSERT_EQ(object.m_animations.size(), 1u);
    EXPECT_EQ(object.m_animations[0].m_animation, "walk");
    EXPECT_EQ(object.m_animations[0].m_offset, 30);
    EXPECT_EQ(object.m_animations[0].m_speed, -2.0f);
    EXPECT_EQ(object.m_animations[0].m_start, 100);
    EXPECT_EQ(object.m_animations[0].m_end, 900);
    EXPECT_EQ(object.m_posTracks.at(0).m_events.at(0).m_offset, vector3df(1, 2, 3));
    EXPECT_EQ(object.m_posTracks[0].m_events[0].m_time, 10);
    EXPECT_EQ(object.m_posTracks[0].m_events[0].m_value, 15);
    EXPECT_EQ(object.m_rotTracks.at(0).m_events.at(0).m_text, "x");
    EXPECT_EQ(object.m_rotTracks[0].m_events[0].m_rotation, vector3df(0, 0, 90));
    EXPECT_EQ(object.m_rotTracks[0].m_events[0].m_time, 20);
    EXPECT_EQ(object.m_scaleTracks.at(0).m_events.at(0).m_factors, vector3df(2, 3, 4));
    EXPECT_EQ(object.m_scaleTracks[0].m_events[0].m_time, 30);
    EXPECT_EQ(object.m_scriptTracks.at(0).m_events.at(0).m_source, "-- nothing");
    EXPECT_EQ(object.m_soundTracks.at(0).m_events.at(0).m_text2, "b");
}

// One record laid out byte by byte, big-endian, strings with a 16-bit length: a script track, a
// camera track and an animated object with an animation event, a position key and a rotation key.
TEST(CinematicRecordTest, HandLaidRecordReadsFieldByField)
{
    // The order inside a key depends on its kind. A camera key starts with its time and second
    // value and then has its two vectors; a position key starts with the vector; a rotation key
    // has a string before its vector. Floats are IEEE single precision: 0x42B40000 has exponent
    // 133 and fraction 0.40625, so it is 64 * 1.40625 = 90.
    const std::vector<std::uint8_t> bytes = {
        0x00, 0x00, 0x03, 0xE8,                                                 // length 1000
        0x01,                                                                   // loop
        0x40, 0x00, 0x00, 0x00,                                                 // speed 2.0
        0x00,                                                                   // play at start
        0x01,                                                                   // no cutscene
        0x00,                                                                   // start parameter
        0x00, 0x00, 0x00, 0x00,                                                 // no game tracks
        0x00, 0x00, 0x00, 0x00,                                                 // no sound tracks
        0x00, 0x00, 0x00, 0x01,                                                 // one script track
        0x00, 0x00, 0x00, 0x01,                                                 //   one event
        0x00, 0x00, 0x00, 0xFA,                                                 //     time 250
        0x00, 0x00, 0x00, 0x07,                                                 //     second value 7
        0x00, 0x03, 'x',  '=',  '1',                                            // source "x=1"
        0x00, 0x00, 0x00, 0x01,                                                 // one camera track
        0x00, 0x01, 'c',                                                        //   name "c"
        0x00, 0x00, 0x00, 0x01,                                                 //   one key
        0x00, 0x00, 0x00, 0x64,                                                 //     time 100
        0x00, 0x00, 0x00, 0x00,                                                 //     second value 0
        0x3F, 0x80, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x40, 0x40, 0x00, 0x00, // eye (1, 2, 3)
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xBF, 0x80, 0x00, 0x00, // target (0, 0, -1)
        0x00, 0x00, 0x00, 0x01,                                                 // one animated object
        0x00, 0x00, 0x00, 0x2A,                                                 //   object id 42
        0x00, 0x00, 0x00, 0x01,                                                 //   one animation event
        0x00, 0x01, 'w',                                                        //     name "w"
        0x00, 0x00, 0x00, 0x1E,                                                 //     offset 30
        0xBF, 0x00, 0x00, 0x00,                                                 //     speed -0.5
        0x00, 0x00, 0x00, 0x00,                                                 //     start 0
        0x00, 0x00, 0x01, 0xF4,                                                 //     end 500
        0x00, 0x00, 0x00, 0x01,                                                 //   one position track
        0x00, 0x00,                                                             //     name ""
        0x00, 0x00, 0x00, 0x01,                                                 //     one key
        0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // offset (0.5, 0, 0)
        0x00, 0x00, 0x00, 0x0A,                                                 //       time 10
        0x00, 0x00, 0x00, 0x00,                                                 //       second value
        0x00, 0x00, 0x00, 0x01,                                                 //   one rotation track
        0x00, 0x00,                                                             //     name ""
        0x00, 0x00, 0x00, 0x01,                                                 //     one key
        0x00, 0x00,                                                             //       string ""
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x42, 0xB4, 0x00, 0x00, // rotation (0, 0, 90)
        0x00, 0x00, 0x00, 0x14,                                                 //       time 20
        0x00, 0x00, 0x00, 0x00,                                                 //       second value
        0x00, 0x00, 0x00, 0x00,                                                 //   no scale tracks
        0x00, 0x00, 0x00, 0x00,                                                 //   no object script tracks
        0x00, 0x00, 0x00, 0x00,                                                 //   no object sound tracks
    };
    // Read also checks the length, so a byte too many or too few in the table fails even if each
    // field looks right.
    const std::unique_ptr<CComponentCinematic> record = Read(bytes);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_length, 1000);
    EXPECT_TRUE(record->m_loop);
    EXPECT_EQ(record->m_speed, 2.0f);
    EXPECT_FALSE(record->m_playAtStart);
    EXPECT_TRUE(record->m_noCutscene);
    EXPECT_FALSE(record->m_startParameter);
    EXPECT_TRUE(record->m_gameTracks.empty());
    EXPECT_TRUE(record->m_soundTracks.empty());
    ASSERT_EQ(record->m_scriptTracks.size(), 1u);
    ASSERT_EQ(record->m_scriptTracks[0].m_events.size(), 1u);
    EXPECT_EQ(record->m_scriptTracks[0].m_events[0].m_time, 250);
    EXPECT_EQ(record->m_scriptTracks[0].m_events[0].m_value, 7);
    EXPECT_EQ(record->m_scriptTracks[0].m_events[0].m_source, "x=1");
    ASSERT_EQ(record->m_cameraTracks.size(), 1u);
    EXPECT_EQ(record->m_cameraTracks[0].m_name, "c");
    ASSERT_EQ(record->m_cameraTracks[0].m_events.size(), 1u);
    EXPECT_EQ(record->m_cameraTracks[0].m_events[0].m_time, 100);
    EXPECT_EQ(record->m_cameraTracks[0].m_events[0].m_eyeOffset, vector3df(1, 2, 3));
    EXPECT_EQ(record->m_cameraTracks[0].m_events[0].m_targetOffset, vector3df(0, 0, -1));
    ASSERT_EQ(record->m_animatedObjects.size(), 1u);
    const CContainerTracksAnimatedObject& object = record->m_animatedObjects[0];
    EXPECT_EQ(object.m_objectId, 42);
    ASSERT_EQ(object.m_animations.size(), 1u);
    EXPECT_EQ(object.m_animations[0].m_animation, "w");
    EXPECT_EQ(object.m_animations[0].m_offset, 30);
    EXPECT_EQ(object.m_animations[0].m_speed, -0.5f);
    EXPECT_EQ(object.m_animations[0].m_start, 0);
    EXPECT_EQ(object.m_animations[0].m_end, 500);
    ASSERT_EQ(object.m_posTracks.size(), 1u);
    ASSERT_EQ(object.m_posTracks[0].m_events.size(), 1u);
    EXPECT_EQ(object.m_posTracks[0].m_events[0].m_offset, vector3df(0.5f, 0, 0));
    EXPECT_EQ(object.m_posTracks[0].m_events[0].m_time, 10);
    ASSERT_EQ(object.m_rotTracks.size(), 1u);
    ASSERT_EQ(object.m_rotTracks[0].m_events.size(), 1u);
    EXPECT_EQ(object.m_rotTracks[0].m_events[0].m_rotation, vector3df(0, 0, 90));
    EXPECT_EQ(object.m_rotTracks[0].m_events[0].m_time, 20);
    // Empty lists still take four bytes each for their zero count, so these three account for the
    // last twelve bytes of the table.
    EXPECT_TRUE(object.m_scaleTracks.empty());
    EXPECT_TRUE(object.m_scriptTracks.empty());
    EXPECT_TRUE(object.m_soundTracks.empty());
}

// Load is called twice on one object, since the factory would make a new one each time. The second
// record has no lists, so anything left over from the first, or appended to it, is visible.
TEST(CinematicRecordTest, ReadingAgainInPlaceReplacesEveryList)
{
    const std::vector<std::uint8_t> full = FullRecord().Write().Data();
    CinematicRecord small;
    small.length = 10;
    const std::vector<std::uint8_t> empty = small.Write().Data();
    CComponentCinematic record;
    CMemoryStream first(full.data(), static_cast<unsigned>(full.size()), false);
    ASSERT_TRUE(record.Load(&first));
    CMemoryStream second(empty.data(), static_cast<unsigned>(empty.size()), false);
    ASSERT_TRUE(record.Load(&second));
    EXPECT_EQ(record.m_length, 10);
    EXPECT_TRUE(record.m_gameTracks.empty());
    EXPECT_TRUE(record.m_scriptTracks.empty());
    EXPECT_TRUE(record.m_cameraTracks.empty());
    EXPECT_TRUE(record.m_animatedObjects.empty());
}

TEST(CinematicRecordTest, DamagedRecordsGiveNoRecord)
{
    // The capture covers the whole test, so the search for a message further down sees the lines
    // logged by the cuts as well.
    vitrel::test::LogCapture log;
    const std::vector<std::uint8_t> full = FullRecord().Write().Data();
    // Cut at every byte: never a record, never a read past the end.
    for (std::size_t cut = 0; cut < full.size(); ++cut)
    {
        // Each cut gets a vector of exactly its own length, so a read past the end leaves the
        // allocation, where a memory checker can see it, instead of finding the rest of the full
        // record. The loop stops one byte short of the whole record, which would be valid.
        std::vector<std::uint8_t> bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
        CMemoryStream stream(bytes.data(), static_cast<unsigned>(bytes.size()), false);
        EXPECT_EQ(GenerateComponentTemplate(41, &stream), nullptr) << "cut at " << cut;
        EXPECT_TRUE(stream.HasError()) << "cut at " << cut;
    }

    // Counts far beyond the bytes left, at each list level, fail before anything is allocated.
    CinematicRecord base;
    base.length = 100;
    GolBytes hugeTop;
    // The six header fields are valid; the count that follows is the one for game tracks, the
    // first list in the record.
    hugeTop.Int(100).Flag(false).Float(1.0f).Flag(false).Flag(true).Flag(false).Count(0x7FFFFFFF);
    CinematicObject object;
    object.id = 1;
    // A position track with a one-letter name and no keys puts its key count at an offset that can
    // be worked out by hand.
    object.positions = {{"p", {}}};
    base.objects = {object};
    std::vector<std::uint8_t> hugeKeys = base.Write().Data();
    // The position track's key count sits just after its name, 4 + 2 + 1 ints into the object.
    const std::size_t objectStart = 4 + 1 + 4 + 1 + 1 + 1 + 4 * 5;
    // Past the object's id, its animation count, its position track count, the name's length and
    // its single letter: 32 + 15 = 47.
    const std::size_t keyCount = objectStart + 4 + 4 + 4 + 2 + 1;
    // Numbers are big-endian, so changing the first byte turns the count from 0 into 0x40000000.
    hugeKeys[keyCount] = 0x40;
    for (const std::vector<std::uint8_t>& bytes : {hugeTop.Data(), hugeKeys})
    {
        CMemoryStream stream(bytes.data(), static_cast<unsigned>(bytes.size()), false);
        EXPECT_EQ(GenerateComponentTemplate(41, &stream), nullptr);
        EXPECT_TRUE(stream.HasError());
    }
    // One matching entry anywhere in the capture is enough.
    bool countLogged = false;
    for (const auto& entry : log.entries)
        countLogged = countLogged || entry.text.find("does not fit") != std::string::npos;
    EXPECT_TRUE(countLogged);

    // Negative counts are empty lists.
    GolBytes negative;
    // Same header layout as above, followed by one negative count for each of the five top-level
    // lists. Read's position check also shows that nothing was read after any of these counts.
    negative.Int(5).Flag(false).Float(1.0f).Flag(false).Flag(true).Flag(false);
    for (int i = 0; i < 5; ++i)
        negative.Count(-3);
    const std::unique_ptr<CComponentCinematic> record = Read(negative.Data());
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->m_animatedObjects.empty());
}

// The previous key is the latest one at or before t, and the next key is the earliest one at or
// after t. Without a next key, the previous one serves as both; without a previous key, its index
// is -1. The answers are indexes into the stream order, whatever the order of the times.
TEST(CinematicRecordTest, KeySearch)
{
    struct Case
    {
        const char* what;
        std::vector<int> times;
        int t;
        int previous;
        int next;
    };
    // For times 1000, 0, 500 and t = 700, the latest key not after t is 500 at index 2, and the
    // earliest not before it is 1000 at index 0. For 100, 99999 and t = 5000, the key at 99999 is
    // passed over as next, so both answers are index 0.
    const Case cases[] = {
        {"a key at exactly t is both keys", {0, 500, 1000}, 500, 1, 1},
        {"between two keys", {0, 500, 1000}, 700, 1, 2},
        {"before the first key", {500}, 250, -1, 0},
        {"past the last key both are the last", {0, 500}, 800, 1, 1},
        {"equal times: the first in the stream", {300, 300}, 300, 0, 0},
        {"keys need not be sorted", {1000, 0, 500}, 700, 2, 0},
        {"a negative key is never the previous key", {-50, 100}, 0, -1, 1},
        {"99999 is never the next key", {100, 99999}, 5000, 0, 0},
        {"99999 is reached as the previous key", {100, 99999}, 100000, 1, 1},
        {"no keys", {}, 10, -1, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CContainerTracksAnimatedPos pos;
        CContainerTracksAnimatedRot rot;
        CContainerTracksAnimatedScale scale;
        CContainerTrackCinematicCamera camera;
        // All four kinds of track get the same times and nothing else, because the search depends
        // on the times alone.
        for (int time : c.times)
        {
            pos.m_events.emplace_back();
            pos.m_events.back().m_time = time;
            rot.m_events.emplace_back();
            rot.m_events.back().m_time = time;
            scale.m_events.emplace_back();
            scale.m_events.back().m_time = time;
            camera.m_events.emplace_back();
            camera.m_events.back().m_time = time;
        }
        // 7 is not an answer in any case, so the first search has to write both values, including
        // the -1 for no key.
        int previous = 7;
        int next = 7;
        GetPosEventsForTime(pos, c.t, previous, next);
        EXPECT_EQ(previous, c.previous);
        EXPECT_EQ(next, c.next);
        GetRotEventsForTime(rot, c.t, previous, next);
        EXPECT_EQ(previous, c.previous);
        EXPECT_EQ(next, c.next);
        GetScaleEventsForTime(scale, c.t, previous, next);
        EXPECT_EQ(previous, c.previous);
        EXPECT_EQ(next, c.next);
        // The camera search follows the same rules as the three object searches, so a change to
        // one of the four has to be made in all of them to keep this table passing.
        GetCamEventsForTime(camera, c.t, previous, next);
        EXPECT_EQ(previous, c.previous);
        EXPECT_EQ(next, c.next);
    }
}

// Only events that have started compete. One that is over counts by its end time, one still
// running by its start time, and the latest of these wins. The result points into the object's own
// list, so it holds only as long as that list is not resized.
TEST(CinematicRecordTest, LeftTrackEvent)
{
    CContainerTracksAnimatedObject object;
    object.m_animations.resize(2);
    object.m_animations[0].m_start = 0;
    object.m_animations[0].m_end = 400;
    object.m_animations[1].m_start = 300;
    object.m_animations[1].m_end = 900;
    // At 500 the first event is over and counts as 400, while the second is still running and
    // counts as 300.
    EXPECT_EQ(GetLeftTrackEvent(object, 500), &object.m_animations[0]) << "ended at 400 beats started at 300";
    // At 350 both are running, so they count as 0 and 300.
    EXPECT_EQ(GetLeftTrackEvent(object, 350), &object.m_animations[1]) << "started at 300 beats started at 0";
    EXPECT_EQ(GetLeftTrackEvent(object, 250), &object.m_animations[0]) << "the later one has not started";
    // Both are over by now and count as 400 and 900.
    EXPECT_EQ(GetLeftTrackEvent(object, 1000), &object.m_animations[1]) << "ended at 900";
    // Now the first event counts as 300 by its end and the second as 300 by its start; the one
    // later in the list is taken.
    object.m_animations[0].m_end = 300;
    EXPECT_EQ(GetLeftTrackEvent(object, 500), &object.m_animations[1]) << "a later event wins a tie";
    CContainerTracksAnimatedObject late;
    late.m_animations.resize(1);
    late.m_animations[0].m_start = 100;
    late.m_animations[0].m_end = 200;
    // Nothing has started at 50, so there is no event to return and callers have to expect null.
    EXPECT_EQ(GetLeftTrackEvent(late, 50), nullptr);
}

// Times outside the two keys hold the nearer key's value instead of running on past it.
TEST(CinematicRecordTest, Interpolation)
{
    const vector3df a(0, 0, 0);
    const vector3df b(10, 20, 30);
    // (250 - 0) / 500 = 0.5, so each component is half of b's.
    EXPECT_EQ(GetInterpolatedPosition(a, b, 0, 500, 250), vector3df(5, 10, 15)) << "halfway";
    EXPECT_EQ(GetInterpolatedPosition(a, b, 0, 500, -100), a) << "held at the start";
    EXPECT_EQ(GetInterpolatedPosition(a, b, 0, 500, 900), b) << "held at the end";
    // With no span between the keys a division would be by zero, so the first value is returned,
    // even for a time beyond both. The arguments are swapped here so that the first value is not
    // zero.
    EXPECT_EQ(GetInterpolatedPosition(b, a, 300, 300, 900), b) << "equal times give the first value";
    // The span of 4000000000 is more than a 32-bit int can hold (2147483647), so the difference
    // has to be taken in a wider type. Time 0 lies halfway.
    EXPECT_EQ(GetInterpolatedPosition(a, b, -2000000000, 2000000000, 0), vector3df(5, 10, 15))
        << "wide spans do not overflow";

    // Each triple goes through the engine's rotation matrix; halfway from no turn to 90 degrees of
    // yaw is the quaternion of 45 degrees of yaw.
    auto viaMatrix = [](const vector3df& degrees)
    {
        // The expected value takes the same route from degrees to quaternion, so the comparison
        // does not depend on the matrix's own sign and axis conventions.
        vitrel::core::CMatrix4<float> matrix;
        matrix.setRotationDegrees(degrees);
        return vitrel::core::quaternion(matrix);
    };
    auto expectNear = [](const vitrel::core::quaternion& got, const vitrel::core::quaternion& want)
    {
        // Compared component by component, signs included: a quaternion and its negative describe
        // the same turn but would not match here.
        EXPECT_NEAR(got.X, want.X, 1e-5f);
        EXPECT_NEAR(got.Y, want.Y, 1e-5f);
        EXPECT_NEAR(got.Z, want.Z, 1e-5f);
        EXPECT_NEAR(got.W, want.W, 1e-5f);
    };
    const vitrel::core::quaternion half =
        GetInterpolatedRotation(vector3df(0, 0, 0), vector3df(0, 0, 90), 0, 1000, 500);
    expectNear(half, viaMatrix(vector3df(0, 0, 45)));
    // A quaternion stores half the angle, so 45 degrees of yaw gives the sine and cosine of 22.5.
    // These fixed numbers do not rely on the engine's matrix as the check above does, and the sign
    // of Z is left out of them.
    EXPECT_NEAR(std::fabs(half.Z), 0.38268343f, 1e-5f) << "sin 22.5 degrees";
    EXPECT_NEAR(half.W, 0.92387953f, 1e-5f) << "cos 22.5 degrees";
    // Both keys and the time asked for are 5, so the first rotation comes back unblended, as for
    // positions.
    expectNear(GetInterpolatedRotation(vector3df(30, 0, 0), vector3df(0, 0, 90), 5, 5, 5),
               viaMatrix(vector3df(30, 0, 0)));
}

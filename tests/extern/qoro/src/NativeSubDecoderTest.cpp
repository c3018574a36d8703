// The segment state machine of native music over PCM segments whose samples make every frame
// recognisable: plays and cues, state changes by rule, overlaps, fades and the mix, worked by hand.
#include "NativeMusicSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

using qoro::QoroNativeSubDecoder;
using qoro_test::Concat;
using qoro_test::Constant;
using qoro_test::NativeMusic;
using qoro_test::NativeUnderTest;
using qoro_test::Ramp;
using Rule = testsupport::QrnWriter::Rule;

// An all-zero rule asks for no sync and no fades. Between two states the new segment takes over on
// the next decoded frame; when a state is requested again, the segment being left still sounds up
// to its exit cue.
const Rule kCut = {0, 0, 0, 0, 0.f, 0.f, 0.f, 0.f};

// Turns frame numbers into the samples a ramp segment gives for them, so expected output can be
// written as the frames that should be heard.
std::vector<int16_t> Frames(const std::vector<int>& frames, int base = 0)
{
    std::vector<int16_t> v;
    for (int f : frames)
        v.push_back(static_cast<int16_t>(base + f));
    return v;
}

// Both ends are included, as in the decoder's plays, where the exit cue's own frame is still
// heard: Span(3, 7) is the five frames 3, 4, 5, 6, 7.
std::vector<int> Span(int from, int to)
{
    std::vector<int> v;
    for (int i = from; i <= to; ++i)
        v.push_back(i);
    return v;
}

// Joins plays of frame numbers in playing order. The left side is taken by value, so appending to
// it leaves the caller's vector alone.
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(NativeSubDecoderTest, APlaylistPlaysEachSegmentOnceInOrderAndEnds)
{
    NativeMusic m;
    const int a = m.Pcm(Ramp(100, 1000));
    const int b = m.Pcm(Ramp(50, 5000));
    m.State("calm", {{a}, {b}}, 1);
    NativeUnderTest music(m.Bytes());
    const qoro::TrackParams& p = music.Cursor().GetTrackParams();
    EXPECT_EQ(p.numChannels, 1);
    EXPECT_EQ(p.samplingRate, 32000);
    EXPECT_EQ(p.bitsPerSample, 16);
    // The length is reported as 0 although this playlist ends after 150 frames, so the end has to
    // be found through HasData.
    EXPECT_EQ(p.numSamples, 0);
    // 100 is no multiple of 30, so the join between the two segments falls inside a request and
    // must leave no gap there.
    EXPECT_EQ(music.DecodeAll(30), Concat({Ramp(100, 1000), Ramp(50, 5000)}));
    EXPECT_FALSE(music.Cursor().HasData());
    // The last segment's slot is stopped: segment -1, role 0, life 2.
    const qoro::SegmentState& last = music.Sub().GetSlot(QoroNativeSubDecoder::SLOT_CURRENT);
    EXPECT_EQ(last.segment, -1);
    EXPECT_EQ(last.role, 0);
    EXPECT_EQ(last.life, 2);
}

TEST(NativeSubDecoderTest, PlaysRepeatFromTheEntryCueAndPlayToTheEnd)
{
    // Cues 3 and 7 make the cue list 0, 3, 7, 9.
    struct Case
    {
        // startAtSegmentStart affects the first play alone; repeats begin at entry cue 3.
        // playsToEnd affects the last play alone, letting it run past exit cue 7 to frame 9. With
        // 1, 1, 2 the first play is therefore 0 to 7 and the second 3 to 9.
        int startAtSegmentStart, playsToEnd, playCount;
        std::vector<int> frames;
    } cases[] = {
        {0, 0, 1, Span(3, 7)},
        {1, 0, 1, Span(0, 7)},
        {1, 0, 2, Span(0, 7) + Span(3, 7)},
        {1, 1, 2, Span(0, 7) + Span(3, 9)},
        {0, 1, 1, Span(3, 9)},
        {0, 0, 3, Span(3, 7) + Span(3, 7) + Span(3, 7)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.startAtSegmentStart << c.playsToEnd << c.playCount);
        NativeMusic m;
        const int s = m.Pcm(Ramp(10, 0));
        m.Cue(s, 3);
        m.Cue(s, 7);
        m.State("only", {{s, c.startAtSegmentStart, c.playsToEnd, c.playCount}}, 1);
        NativeUnderTest music(m.Bytes());
        // Steps of four put play boundaries both on and inside a request: a first play of 0 to 7
        // ends exactly with the second request, while one of 3 to 7 ends one frame into it.
        EXPECT_EQ(music.DecodeAll(4), Frames(c.frames));
    }
}

/// Two looping states of constant segments: "calm" plays A, "fight" plays B.
struct TwoStates
{
    NativeMusic m;
    int a, b;
    // Adds only the segments. Cues, states and the matrix cell are left to each test, and all must
    // be set before Bytes() is called.
    TwoStates(int aValue, int bValue, int frames = 100)
    {
        a = m.Pcm(Constant(frames, aValue));
        b = m.Pcm(Constant(frames, bValue));
    }
    void States(const std::vector<NativeMusic::Element>& calm, const std::vector<NativeMusic::Element>& fight)
    {
        // The order fixes the state numbers: "calm" is 0 and plays first, "fight" is 1, so
        // matrix[0][1] holds the rule for going from calm to fight.
        m.State("calm", calm);
        m.State("fight", fight);
    }
};

TEST(NativeSubDecoderTest, ARuleWithoutSyncOrFadeCutsOverAtOnce)
{
    TwoStates t(100, 200);
    t.States({{t.a}}, {{t.b}});
    t.m.matrix[0][1] = t.m.Rule(kCut);
    NativeUnderTest music(t.m.Bytes());
    EXPECT_EQ(music.Decode(10), Constant(10, 100));
    music.Cursor().SetInteractiveMusicState("fight");
    EXPECT_EQ(music.Decode(10), Constant(10, 200));
    // A had 90 frames left, so a count of 1 shows that its slot was released at the cut and not
    // left running silently.
    EXPECT_EQ(music.Sub().GetActiveSegments(), 1);
    EXPECT_EQ(music.Sub().GetCurrentState(), 1);
}

TEST(NativeSubDecoderTest, ASyncedChangeWaitsSoThatEntryCueMeetsExitCue)
{
    // A's exit cue is frame 40; B starts at its frame 0 with its entry cue at 4, so B begins at A's
    // frame 36 and both sound until A's exit cue.
    struct Case
    {
        // The overlap is the clamped sum of both segments: 30000 + 30000 = 60000 is held at 32767,
        // and the negative pair at -32768, where a plain 16-bit sum would wrap.
        int a, b, overlap;
    } cases[] = {{1000, 100, 1100}, {30000, 30000, 32767}, {-30000, -30000, -32768}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.a);
        TwoStates t(c.a, c.b);
        t.m.Cue(t.a, 10), t.m.Cue(t.a, 40);
        t.m.Cue(t.b, 4), t.m.Cue(t.b, 60);
        t.States({{t.a, 1}}, {{t.b, 1}});
        t.m.matrix[0][1] = t.m.Rule({0, 6, 1, 0, 0.f, 0.f, 0.f, 0.f});
        NativeUnderTest music(t.m.Bytes());
        std::vector<int16_t> out = music.Decode(8);
        music.Cursor().SetInteractiveMusicState("fight");
        // 64 frames cover the whole handover: A alone for frames 0 to 35, five shared frames 36 to
        // 40 with the exit cue's frame included, then 23 of B alone. B has then played 28 frames,
        // short of its exit cue at 60, so no repeat mixes in.
        while (out.size() < 64)
        {
            const std::vector<int16_t> part = music.Decode(8);
            // Stops the test if the music ends early; otherwise the loop would wait forever for 64
            // frames.
            ASSERT_FALSE(part.empty());
            out.insert(out.end(), part.begin(), part.end());
        }
        EXPECT_EQ(out, Concat({Constant(36, c.a), Constant(5, c.overlap), Constant(23, c.b)}));
        EXPECT_EQ(music.Sub().GetActiveSegments(), 1);
    }
}

TEST(NativeSubDecoderTest, ACrossFadeMovesGainsInStepsOfAQuarter)
{
    // 1000 Hz makes 0.004 s four frames: A fades out over four frames while B fades in.
    TwoStates t(16384, 8192);
    t.m.rate = 1000;
    t.States({{t.a}}, {{t.b}});
    t.m.matrix[0][1] = t.m.Rule({0, 0, 0, 0, 0.004f, 0.004f, 0.004f, 0.f});
    NativeUnderTest music(t.m.Bytes());
    EXPECT_EQ(music.Decode(8), Constant(8, 16384));
    music.Cursor().SetInteractiveMusicState("fight");
    // A: 16384 × 1, 3/4, 1/2, 1/4, then stopped; B: 8192 × 0, 1/4, 1/2, 3/4, then whole.
    const std::vector<int16_t> expected = {16384, 12288 + 2048, 8192 + 4096, 4096 + 6144,
                                           8192,  8192,         8192,        8192};
    // Both values divide evenly by four and no sum passes 32767, so the comparison can be exact,
    // with neither rounding nor clamping. The gain is applied before it moves: the first frame has
    // A whole and B silent.
    EXPECT_EQ(music.Decode(8), expected);
    EXPECT_EQ(music.Sub().GetActiveSegments(), 1);
    // B's gain must stay at one after its fade has ended.
    EXPECT_EQ(music.Decode(4), Constant(4, 8192));
}

TEST(NativeSubDecoderTest, AFadeInLongerThanTheLastPlayIsCutToIt)
{
    struct Case
    {
        float fadeIn;
        // In frames at 1000 Hz: 0.010 s is 10 and fits, while 0.5 s would be 500 and is cut to the
        // 100 frames of B's single play.
        int length;
    } cases[] = {{0.010f, 10}, {0.5f, 100}};
    for (const Case& c : cases)
    {
        TwoStates t(1000, 2000);
        t.m.rate = 1000;
        t.States({{t.a}}, {{t.b}});
        t.m.matrix[0][1] = t.m.Rule({0, 0, 0, 0, c.fadeIn, c.fadeIn, 0.f, 0.f});
        NativeUnderTest music(t.m.Bytes());
        music.Decode(8);
        music.Cursor().SetInteractiveMusicState("fight");
        // One frame is decoded after the request so that B has become the current slot before its
        // fade length is read.
        music.Decode(1);
        EXPECT_EQ(music.Sub().GetSlot(QoroNativeSubDecoder::SLOT_CURRENT).fadeLength, c.length) << c.fadeIn;
    }
}

TEST(NativeSubDecoderTest, FadeTimesThatAreNotFiniteOrBelowZeroCountAsNone)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float time;
        int fadeLength; // of the new segment's fade-in
    } cases[] = {{nan, 0}, {-1.0f, 0}, {-inf, 0}, {inf, 0}, {1e30f, 100}};
    // 1e30 is finite, so it counts as a real fade, but 1e30 s at 1000 Hz is far beyond an int; the
    // limit has to apply before the value is used as a frame count. Infinity counts as no fade at
    // all.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.time);
        TwoStates t(1000, 2000);
        t.m.rate = 1000;
        t.States({{t.a}}, {{t.b}});
        t.m.matrix[0][1] = t.m.Rule({0, 0, 0, 0, c.time, c.time, c.time, c.time});
        NativeUnderTest music(t.m.Bytes());
        music.Decode(8);
        music.Cursor().SetInteractiveMusicState("fight");
        const std::vector<int16_t> out = music.Decode(8);
        ASSERT_EQ(out.size(), 8u);
        // A huge time is capped to what is left of B's only play (100 frames).
        EXPECT_EQ(music.Sub().GetSlot(QoroNativeSubDecoder::SLOT_CURRENT).fadeLength, c.fadeLength);
        // Without fades the change is a plain cut, so B is whole from its first frame and nothing
        // of A remains. For the huge time only the number of samples and the fade length are
        // checked.
        if (c.fadeLength == 0)
        {
            EXPECT_EQ(out, Constant(8, 2000));
        }
    }
}

TEST(NativeSubDecoderTest, AThirdHandoverSilencesTheOlderSegmentWithinOneCall)
{
    // Long fade-outs keep two segments sounding; changing again makes the old one the dying slot.
    NativeMusic m;
    m.rate = 1000;
    const int a = m.Pcm(Constant(1000, 1000));
    const int b = m.Pcm(Constant(1000, 2000));
    m.State("calm", {{a}});
    m.State("fight", {{b}});
    // Only the fade-out is set: 0.5 s is 500 frames, far longer than the 8 frames decoded between
    // changes, so the first fade is still running when the second change comes.
    const int fade = m.Rule({0, 0, 0, 0, 0.f, 0.f, 0.5f, 0.f});
    m.matrix[0][1] = m.matrix[1][0] = fade;
    NativeUnderTest music(m.Bytes());
    music.Decode(8);
    music.Cursor().SetInteractiveMusicState("fight");
    music.Decode(8);
    EXPECT_EQ(music.Sub().GetActiveSegments(), 2);
    music.Cursor().SetInteractiveMusicState("calm");
    music.Decode(8);
    // The dying slot faded out and stopped within that call; the former current one fades out as
    // the old slot.
    EXPECT_EQ(music.Sub().GetSlot(QoroNativeSubDecoder::SLOT_DYING).segment, -1);
    // Three segments took part in that call: the first A, B and the newly started A. Two remain,
    // and the current slot's A is a new play, not the first one resumed.
    EXPECT_EQ(music.Sub().GetActiveSegments(), 2);
    EXPECT_EQ(music.Sub().GetSlot(QoroNativeSubDecoder::SLOT_OLD).segment, b);
    EXPECT_EQ(music.Sub().GetSlot(QoroNativeSubDecoder::SLOT_CURRENT).segment, a);
}

TEST(NativeSubDecoderTest, RequestingThePlayingStateMovesThePlaylistOn)
{
    // A request after frame 7 of A (frames 1000 + f; two plays); B (5000 + f) starts at its
    // frame 0, so the handover overlaps A's rest with B (an extra slot, A playing out to its exit
    // cue at frame 19).
    std::vector<int16_t> overlapAtOnce = Frames(Span(1000, 1007));
    // From frame 8 on, A's frame f sounds with B's frame f - 8: the first sum is 1008 + 5000 =
    // 6008, the last 1019 + 5011 = 6030. B then goes on alone with 5012 to 5015, which completes
    // 24 frames.
    for (int f = 8; f <= 19; ++f)
        overlapAtOnce.push_back(static_cast<int16_t>(1000 + f + 5000 + f - 8));
    const std::vector<int16_t> rest = Frames(Span(5012, 5015));
    overlapAtOnce.insert(overlapAtOnce.end(), rest.begin(), rest.end());
    struct Case
    {
        const char* what;
        int rule; // −1 none, 0 unsynced, 1 synced at the exit cue
        std::vector<int16_t> frames;
    } cases[] = {
        {"unsynced rule: at once", 0, overlapAtOnce},
        {"synced rule: B's entry cue on A's exit cue", 1,
         Concat({Frames(Span(1000, 1018)), {1019 + 5000}, Frames(Span(5001, 5004))})},
        {"no rule: after A's plays", -1, Frames(Span(1000, 1019) + Span(1000, 1003))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        NativeMusic m;
        const int a = m.Pcm(Ramp(20, 1000));
        const int b = m.Pcm(Ramp(20, 5000));
        m.State("calm", {{a, 1, 0, 2}, {b, 1}});
        const int unsynced = m.Rule(kCut);
        const int synced = m.Rule({0, 6, 1, 0, 0.f, 0.f, 0.f, 0.f});
        // The cell on the diagonal is the rule for a state requested while it already plays. With
        // -1 the request does not cut A's plays short: after frame 19 its second play begins with
        // 1000 to 1003.
        m.matrix[0][0] = c.rule < 0 ? -1 : (c.rule == 0 ? unsynced : synced);
        NativeUnderTest music(m.Bytes());
        std::vector<int16_t> out = music.Decode(8);
        music.Cursor().SetInteractiveMusicState("calm");
        while (out.size() < 24)
        {
            const std::vector<int16_t> part = music.Decode(8);
            out.insert(out.end(), part.begin(), part.end());
        }
        EXPECT_EQ(out, c.frames);
    }
}

TEST(NativeSubDecoderTest, AChangeBetweenStatesWithoutARuleWaitsForTheSegmentsEnd)
{
    NativeMusic m;
    const int a = m.Pcm(Ramp(20, 1000));
    const int b = m.Pcm(Ramp(20, 5000));
    m.State("calm", {{a}});
    m.State("fight", {{b}});
    NativeUnderTest music(m.Bytes()); // every cell −1
    std::vector<int16_t> out = music.Decode(5);
    music.Cursor().SetInteractiveMusicState("fight");
    for (int i = 0; i < 5; ++i)
    {
        const std::vector<int16_t> part = music.Decode(5);
        out.insert(out.end(), part.begin(), part.end());
    }
    // The calm playlist loops, so without the request A would begin again after frame 19. The
    // change takes effect at that point, and the 30 decoded frames are all 20 of A and the first
    // 10 of B.
    EXPECT_EQ(out, Frames(Span(1000, 1019) + Span(5000, 5009)));
}

TEST(NativeSubDecoderTest, PlaysThatCannotProduceAFrameEndTheMusic)
{
    struct Case
    {
        const char* what;
        int frames;
        std::vector<int> cues;
    } cases[] = {{"empty segment", 0, {}}, {"entry cue after the exit cue", 10, {8, 3}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        NativeMusic m;
        const int s = m.Pcm(Ramp(c.frames, 0));
        for (int cue : c.cues)
            m.Cue(s, cue);
        m.State("loop", {{s}}); // a playlist that never runs out
        NativeUnderTest music(m.Bytes());
        // The playlist offers the same frameless play again and again, so the decoder itself has
        // to give up. The bound of four requests makes a decoder that keeps reporting data fail
        // the check below instead of looping here.
        for (int i = 0; i < 4 && music.Cursor().HasData(); ++i)
            music.Decode(16);
        EXPECT_FALSE(music.Cursor().HasData());
    }
}

TEST(NativeSubDecoderTest, SeekingIsBoundedByTheSegmentsFrameCount)
{
    NativeMusic m;
    const int s = m.Pcm(Ramp(10, 0));
    m.State("only", {{s}}, 1);
    NativeUnderTest music(m.Bytes());
    // Decoding first puts the segment into the current slot, which the seeks below work on.
    music.Decode(2);
    const int current = QoroNativeSubDecoder::SLOT_CURRENT;
    // The frame count itself is a valid target, the position just after last frame 9; 11 is the
    // first one refused.
    EXPECT_EQ(music.Sub().Seek(10, current), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(music.Sub().Seek(11, current), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[QORO W4] Decoder seek failed : position is outside stream\n");
    // The refused seek leaves the position where the accepted one had put it.
    EXPECT_EQ(music.Sub().GetSlot(current).framePosition, 10);
    EXPECT_EQ(music.Sub().Seek(4, current), 0);
    EXPECT_EQ(music.Decode(3), Frames({4, 5, 6}));
}

} // namespace

// The native music cursor: its queue of states, snapshots once per second of output, how far it
// can rewind, and that a rewind followed by silent decoding gives the very bytes of a straight run.
#include "NativeAdpcmSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace
{

using qoro_test::Constant;
using qoro_test::NativeMusic;
using qoro_test::NativeUnderTest;
using qoro_test::Ramp;

/// Three looping states over ramps (1000 + f, 5000 + f, 9000 + f) at 1000 Hz: a snapshot every
/// 1000 frames; cells between states cut over at once.
NativeMusic ThreeStates()
{
    NativeMusic m;
    m.rate = 1000;
    const int a = m.Pcm(Ramp(3000, 1000));
    const int b = m.Pcm(Ramp(3000, 5000));
    const int c = m.Pcm(Ramp(3000, 9000));
    m.State("calm", {{a}});
    m.State("fight", {{b}});
    m.State("boss", {{c}});
    const int cut = m.Rule({0, 0, 0, 0, 0.f, 0.f, 0.f, 0.f});
    for (auto& row : m.matrix)
        for (int& cell : row)
            cell = cut;
    return m;
}

TEST(NativeCursorTest, StatesAreQueuedByNameAndAppliedOnePerCall)
{
    NativeUnderTest music(ThreeStates().Bytes());
    qoro::DecoderNativeCursor& cursor = music.Cursor();
    cursor.SetInteractiveMusicState("fight"); // before the first call: the music starts there
    cursor.SetInteractiveMusicState("nosuch");
    EXPECT_EQ(music.Decode(2), Ramp(2, 5000));
    cursor.SetInteractiveMusicState("boss");
    cursor.SetInteractiveMusicState("calm");
    EXPECT_EQ(music.Decode(2), Ramp(2, 9000));
    EXPECT_EQ(music.Decode(2), Ramp(2, 1000));
    EXPECT_EQ(cursor.GetStateIndex(), -1);
    // Seek changes nothing.
    EXPECT_EQ(cursor.Seek(500), 0);
    EXPECT_EQ(music.Decode(2), Ramp(2, 1002));
    // Reset starts again in state 0.
    cursor.SetInteractiveMusicState("boss");
    cursor.Reset();
    EXPECT_EQ(cursor.GetStateIndex(), -1);
    EXPECT_EQ(music.Decode(2), Ramp(2, 1000));
}

TEST(NativeCursorTest, TheRewindLimitFollowsSnapshotsAndStateChanges)
{
    NativeUnderTest music(ThreeStates().Bytes());
    qoro::DecoderNativeCursor& cursor = music.Cursor();
    music.Decode(100);
    EXPECT_EQ(cursor.GetRewindLimit(), 0); // before the second call
    for (int call = 2; call <= 5; ++call)
        music.Decode(100);
    EXPECT_EQ(cursor.GetRewindLimit(), 800); // no change since the older snapshot: all of it
    cursor.SetInteractiveMusicState("fight");
    music.Decode(100); // call 6 applies it; no snapshot in this call
    EXPECT_EQ(cursor.GetRewindLimit(), 0);
    for (int call = 7; call <= 11; ++call)
        music.Decode(100);
    EXPECT_EQ(cursor.GetRewindLimit(), 0);
    music.Decode(100); // call 12 takes the next snapshot after 2000 bytes
    EXPECT_EQ(cursor.GetRewindLimit(), 200);
    // A snapshot and a change in one call: the snapshot holds the state before the change, and
    // the limit is what was decoded since.
    for (int call = 13; call <= 21; ++call)
        music.Decode(100);
    cursor.SetInteractiveMusicState("boss");
    music.Decode(100); // call 22: snapshot, then the change
    EXPECT_EQ(cursor.GetRewindLimit(), 200);
}

TEST(NativeCursorTest, RewindRestoresTheNearestSnapshotAndAdvancesSilently)
{
    NativeUnderTest music(ThreeStates().Bytes());
    qoro::DecoderNativeCursor& cursor = music.Cursor();
    for (int call = 1; call <= 12; ++call)
        music.Decode(100); // calm frames 0..1199; the newer snapshot at frame 1100
    const std::vector<int16_t> next = music.Decode(100);
    EXPECT_EQ(next, Ramp(100, 1000 + 1200));
    // By exactly the bytes since the newer snapshot: that snapshot, nothing emulated.
    cursor.Rewind(400);
    EXPECT_EQ(music.Decode(100), Ramp(100, 1000 + 1100));
    // The counters are left as they were and grow with the next calls: 600 bytes since the newer
    // snapshot now, so a rewind by 60 restores it and advances by 540 bytes (270 frames).
    cursor.Rewind(60);
    EXPECT_EQ(music.Decode(10), Ramp(10, 1000 + 1370));
    // Before the oldest snapshot: a warning and no change.
    testing::internal::CaptureStdout();
    cursor.Rewind(1 << 20);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[QORO W4] Trying to rewind native decoder before oldest snapshot\n");
    EXPECT_EQ(music.Decode(10), Ramp(10, 1000 + 1380));
}

TEST(NativeCursorTest, WithoutASubDecoderEveryCallSaysSo)
{
    NativeMusic m;
    m.tag = 3;
    m.State("one", {{m.Pcm(Ramp(10, 0))}});
    NativeUnderTest music(m.Bytes());
    EXPECT_EQ(music.log,
              "[QORO W1] Assertion failed (DecoderNativeCursor:256): Could not initialize Qoro native "
              "subdecoder\n");
    qoro::DecoderNativeCursor& cursor = music.Cursor();
    char buffer[8];
    testing::internal::CaptureStdout();
    EXPECT_EQ(cursor.Decode(buffer, 8), 0);
    EXPECT_EQ(cursor.Seek(0), -1);
    cursor.SetLoop(true);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[QORO W1] Assertion failed (Decode:324): Not Qoro native subdecoder, cannot decode\n\n"
              "[QORO W1] Assertion failed (Seek:906): Not Qoro native subdecoder, cannot Seek\n\n"
              "[QORO W1] Assertion failed (SetLoop:967): Not Qoro native subdecoder, cannot SetLoop\n\n");
    EXPECT_FALSE(cursor.HasData());
    EXPECT_EQ(cursor.GetRewindLimit(), 0);
    cursor.Rewind(10);
    EXPECT_EQ(cursor.Reset(), 0);
}

/// Two states whose changes are synced to exit cues and cross-faded, over the given segments.
void AddScriptedStates(NativeMusic& m)
{
    const int count = static_cast<int>(m.data.size());
    for (int s = 0; s < count; ++s)
    {
        m.Cue(s, static_cast<int>(m.frames[static_cast<std::size_t>(s)]) / 4);
        m.Cue(s, static_cast<int>(m.frames[static_cast<std::size_t>(s)]) * 3 / 4);
    }
    m.State("calm", {{0, 1}, {1 % count, 0, 1}});
    m.State("fight", {{2 % count, 1}, {1 % count, 0, 0, 2}, {3 % count}});
    m.matrix[0][1] = m.Rule({0, 6, 1, 0, 0.03f, 0.05f, 0.04f, 0.01f});
    m.matrix[1][0] = m.Rule({0, 0, 0, 1, 0.02f, 0.02f, 0.06f, 0.f});
}

/// Decodes calls `from`..`to` (1-based) of 400 bytes, queueing the scripted changes first.
std::vector<std::vector<int16_t>> RunCalls(NativeUnderTest& music, int from, int to)
{
    const std::map<int, const char*> changes = {{5, "fight"}, {15, "calm"}, {27, "fight"}, {38, "calm"}};
    std::vector<std::vector<int16_t>> calls;
    for (int call = from; call <= to; ++call)
    {
        const auto change = changes.find(call);
        if (change != changes.end())
            music.Cursor().SetInteractiveMusicState(change->second);
        calls.push_back(music.Decode(100));
    }
    return calls;
}

class NativeEmulationTest : public testing::TestWithParam<const char*>
{
protected:
    qoro_test::TempDir dir;
};

TEST_P(NativeEmulationTest, ARewindThenSilentDecodingGivesTheSameBytesAsAStraightRun)
{
    NativeMusic m;
    const std::string encoding = GetParam();
    if (encoding == "pcm")
    {
        m.rate = 1000;
        m.channels = 2;
        m.blockAlign = 4;
        for (int s = 0; s < 4; ++s)
        {
            std::vector<int16_t> samples;
            for (int f = 0; f < 300 + 50 * s; ++f)
                samples.push_back(static_cast<int16_t>(1000 * s + f)),
                    samples.push_back(static_cast<int16_t>(-f));
            m.Pcm(samples);
        }
    }
    else
    {
        qoro_test::AdpcmWav wav;
        if (!qoro_test::MakeAdpcm(dir, encoding, 2, wav, 1000, "2"))
            GTEST_SKIP() << "sox is not installed";
        m = qoro_test::FromWav(wav, 2);
    }
    AddScriptedStates(m);
    const std::vector<uint8_t> bytes = m.Bytes();
    // 400 bytes are 100 stereo frames; at 1000 Hz a snapshot is taken every 4000 bytes.
    NativeUnderTest straight(bytes);
    ASSERT_EQ(straight.Cursor().GetTrackParams().numChannels, 2) << straight.log;
    const std::vector<std::vector<int16_t>> expected = RunCalls(straight, 1, 45);

    for (int back : {800, 2000})
    {
        SCOPED_TRACE(back);
        NativeUnderTest rewound(bytes);
        RunCalls(rewound, 1, 26);
        // The newer snapshot came at call 22, after the change at call 15.
        ASSERT_EQ(rewound.Cursor().GetRewindLimit(), 5 * 400);
        rewound.Cursor().Rewind(back);
        const int resume = 26 - back / 400 + 1;
        const std::vector<std::vector<int16_t>> again = RunCalls(rewound, resume, 45);
        for (std::size_t i = 0; i < again.size(); ++i)
            ASSERT_EQ(again[i], expected[static_cast<std::size_t>(resume - 1) + i]) << "call " << resume + i;
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, NativeEmulationTest, testing::Values("pcm", "ima-adpcm", "ms-adpcm"));

TEST(NativeCursorTest, ARewindAcrossSeveralSwitchPointsReplaysTheCallsItTakesBack)
{
    // Segments of 30 frames with cues 10 and 20 whose elements start at frame 0: each next
    // segment starts when the current one reaches frame 10, so that its entry cue meets the
    // current exit cue. Calls of 4 frames pass a switch point every few calls, and the rewind of
    // 100 frames below spans five of them; the silent advance must take each one where the
    // decoding call that it replays took it.
    NativeMusic m;
    m.rate = 1000;
    for (int s = 0; s < 3; ++s)
    {
        const int segment = m.Pcm(Ramp(30, 1000 * (s + 1)));
        m.Cue(segment, 10);
        m.Cue(segment, 20);
    }
    m.State("calm", {{0, 1}, {1, 1}, {2, 1}});
    const std::vector<uint8_t> bytes = m.Bytes();
    NativeUnderTest straight(bytes);
    ASSERT_EQ(straight.Cursor().GetTrackParams().numChannels, 1) << straight.log;
    std::vector<std::vector<int16_t>> expected;
    for (int call = 0; call < 80; ++call)
        expected.push_back(straight.Decode(4));

    NativeUnderTest rewound(bytes);
    for (int call = 0; call < 40; ++call)
        rewound.Decode(4);
    // The only snapshot that counts was taken before the second call: 39 calls of 8 bytes since.
    ASSERT_EQ(rewound.Cursor().GetRewindLimit(), 39 * 8);
    rewound.Cursor().Rewind(25 * 8);
    for (int call = 15; call < 80; ++call)
        ASSERT_EQ(rewound.Decode(4), expected[static_cast<std::size_t>(call)]) << "call " << call;
}

} // namespace

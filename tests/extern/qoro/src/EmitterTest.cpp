// Emitters driven through the engine's emitters pass: status words, fades, stop settling, end of
// data, play cursor, creation failures.
#include "EmitterFixture.h"
#include "WavTestSupport.h"

#include <functional>

namespace
{

using qoro::DataHandle;
using qoro::EmitterHandle;
using qoro_test::Contains;
using qoro_test::EmitterTest;
using qoro_test::FakeVoice;

// One row of a status table: the action runs, one pass follows, then the emitter's status and the
// fake voice's state are compared. A row without an action just lets time go by.
struct Step
{
    const char* what;
    std::function<void(qoro::QoroEngine*, EmitterHandle&)> action; // before the pass; may be empty
    int status;                                                    // after the pass
    int voiceState;
};

TEST_F(EmitterTest, StatusWordsFollowPlayPauseResumeAndStop)
{
    DataHandle data = Load();
    FakeVoice* voice = nullptr;
    EmitterHandle e = Create(data, voice);
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(engine->GetStatus(e), 4);
    // These helpers return an action that holds its fade by value, because the action runs long
    // after the helper has returned.
    auto play = [](float fade)
    { return [fade](qoro::QoroEngine* en, EmitterHandle& h) { en->Play(h, false, fade); }; };
    auto pause = [](float fade)
    { return [fade](qoro::QoroEngine* en, EmitterHandle& h) { en->Pause(h, fade); }; };
    auto resume = [](float fade)
    { return [fade](qoro::QoroEngine* en, EmitterHandle& h) { en->Resume(h, fade); }; };
    auto stop = [](float fade)
    { return [fade](qoro::QoroEngine* en, EmitterHandle& h) { en->Stop(h, fade); }; };
    // A fade of 0.2 s with passes of 0.1 s: half way, at the target, then done one pass later.
    const std::vector<Step> steps = {
        {"play, fading in", play(0.2f), 17, 1},
        {"fade reached its target", {}, 17, 1},
        {"fade done", {}, 1, 1},
        {"pause, fading out", pause(0.2f), 33, 1},
        {"fade-out at 0", {}, 33, 1},
        {"paused", {}, 2, 2},
        {"resume, fading in from 0", resume(0.1f), 17, 1},
        {"resumed", {}, 1, 1},
        {"stop without fade", stop(0.0f), 4, 3},
        {"rewound", {}, 4, 0},
        {"settled", {}, 4, 0},
    };
    // Each row continues from the state the previous one left, so rows cannot be reordered or run
    // alone.
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.what);
        // Calling an empty std::function throws, so rows without an action must be skipped here.
        if (s.action)
            s.action(engine, e);
        Pass();
        EXPECT_EQ(engine->GetStatus(e), s.status);
        EXPECT_EQ(voice->state, s.voiceState);
    }
    EXPECT_TRUE(engine->IsDone(e));
    // Resuming starts the voice again, so one play and one resume make two starts.
    EXPECT_EQ(voice->plays, 2);
    EXPECT_EQ(voice->pauses, 1);
    EXPECT_EQ(voice->stops, 1);
    // The gain rose linearly with the passes, fell to 0 for the pause, and rose again.
    const std::vector<float> expected = {0.5f, 1.0f, 0.5f, 0.0f, 0.0f, 1.0f};
    // The stop rows may record further gains, so only the first six are compared; the assertion
    // also guards the indexing below.
    ASSERT_GE(voice->gains.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_FLOAT_EQ(voice->gains[i], expected[i]) << i;
}

// The first pass stops the voice, the second resets it, and the third brings the state and the
// requested state back to 0. The emitter already counts as done after the first.
TEST_F(EmitterTest, AStopTakesThreeUpdatesToSettle)
{
    DataHandle data = Load();
    FakeVoice* voice = nullptr;
    EmitterHandle e = Create(data, voice);
    engine->Play(e, false, 0.0f);
    Pass();
    // The status word reads 4 throughout the settling, so the steps can only be told apart in the
    // object itself.
    qoro::EmitterObj* obj = static_cast<qoro::EmitterObj*>(e.GetObjectPointer());
    struct Expect
    {
        int state;
        int requested;
        int voiceResets;
    };
    engine->Stop(e, 0.0f);
    const Expect settle[] = {{3, 3, 0}, {3, 3, 1}, {0, 0, 1}};
    for (const Expect& x : settle)
    {
        Pass();
        EXPECT_EQ(obj->m_state, x.state);
        EXPECT_EQ(obj->m_requestedState, x.requested);
        EXPECT_EQ(voice->resets, x.voiceResets);
        EXPECT_TRUE(engine->IsDone(e));
    }
}

// While a stop is fading, a new stop counts only if its fade is shorter than the time left; it
// then starts from the current gain.
TEST_F(EmitterTest, SecondStopWithALongerFadeChangesNothingAShorterOneRestarts)
{
    DataHandle data = Load();
    FakeVoice* voice = nullptr;
    EmitterHandle e = Create(data, voice);
    engine->Play(e, false, 0.0f);
    Pass();
    engine->Stop(e, 0.4f);
    Pass(); // 0.1 of 0.4 elapsed: gain 0.75
    EXPECT_FLOAT_EQ(voice->gain, 0.75f);
    engine->Stop(e, 1.0f); // longer than the 0.3 left: ignored
    // The 0.4 s fade goes on from 0.75 to 0.5. Had the 1 s fade restarted from 0.75, the gain
    // would be 0.675 here.
    Pass();
    EXPECT_FLOAT_EQ(voice->gain, 0.5f);
    engine->Stop(e, 0.1f); // shorter: from 0.5 to 0 over 0.1
    Pass();
    EXPECT_FLOAT_EQ(voice->gain, 0.0f);
    // The gain reaches 0 in one pass and the voice is stopped in the next, so the count needs this
    // extra pass.
    Pass();
    EXPECT_EQ(voice->stops, 1);
}

TEST_F(EmitterTest, DataEndsThenTheEmitterSettlesAndDiesAfterItsLastHandle)
{
    // 100 frames of 16-bit mono are 200 bytes, which fit in a single buffer.
    DataHandle data = Load(1, 100);
    FakeVoice* voice = nullptr;
    {
        // The inner block owns the only handle, so leaving it makes the emitter eligible for
        // removal.
        EmitterHandle e = Create(data, voice);
        engine->Play(e, false, 0.0f);
        Pass();
        ASSERT_EQ(voice->uploads.size(), 1u); // the whole track, referenced in place
        EXPECT_EQ(voice->uploads[0], 200);
        voice->Drain();
        Pass(); // voice reports 3, cursor empty: 3/3
        EXPECT_EQ(engine->GetStatus(e), 4);
        Pass(); // rewind
        Pass(); // 0/0
        EXPECT_TRUE(engine->IsDone(e));
        EXPECT_TRUE(engine->IsAlive(e));
    }
    // Dropping the last handle destroys nothing by itself; the next pass removes the emitter and
    // its voice.
    EXPECT_EQ(qoro_test::Live().voices, 1);
    Pass();
    EXPECT_EQ(qoro_test::Live().voices, 0);
}

TEST_F(EmitterTest, AVoiceThatRanDryIsFedAndStartedAgain)
{
    DataHandle data = Load(1, 100);
    FakeVoice* voice = nullptr;
    EmitterHandle e = Create(data, voice);
    // Looping is what separates this from the previous test: the cursor still has data after the
    // drain, so the voice is refilled and not treated as finished.
    engine->SetLoop(e, true);
    engine->Play(e, true, 0.0f);
    Pass();
    voice->Drain();
    Pass();
    // The drained voice had ended by itself, so new data alone is not enough and it must be
    // started a second time.
    EXPECT_EQ(voice->plays, 2);
    EXPECT_EQ(voice->state, 1);
    EXPECT_EQ(engine->GetStatus(e), 1);
    EXPECT_TRUE(engine->GetLoop(e));
}

// SetPlayCursor moves two things, the voice's byte offset and the decoder cursor, and the test
// checks them separately because they differ for positions past the end.
TEST_F(EmitterTest, PlayCursorSeeksTheFloatFrameAndStopsAPausedEmitter)
{
    DataHandle data = Load(2, 8000); // one second of stereo
    FakeVoice* voice = nullptr;
    EmitterHandle e = Create(data, voice);
    qoro::DecoderCursorInterface* cursor =
        static_cast<qoro::EmitterObj*>(e.GetObjectPointer())->m_decoderCursor;
    struct CursorCase
    {
        float seconds;
        int byteOffset;
        // Samples count up across both channels, so frame n begins with sample 2n: frame 136 gives
        // 272.
        int16_t nextSample; // first sample the cursor delivers after the move
    };
    // 0.016999999 s × 8000 is 136.0 in float (135.99999… in double). A frame past the end is
    // refused by the cursor, which stays where the previous case left it (frame 4000).
    const CursorCase cases[] = {{-1.0f, 0, 0},       {0.016999999f, 544, 272}, {0.5f, 16000, 8000},
                                {2.0f, 64000, 8000}, {1e9f, INT32_MAX, 8000},  {1.0f, 32000, -1}};
    // The cases run in order on one cursor, since a refused seek is recognised by the position the
    // case before it left.
    for (const CursorCase& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        engine->SetPlayCursor(e, c.seconds);
        // A stereo 16-bit frame takes 4 bytes, so 0.5 s is frame 4000 and byte 16000. Negative
        // times become 0 and huge ones stop at INT32_MAX.
        EXPECT_EQ(voice->byteOffset, c.byteOffset);
        if (c.nextSample >= 0)
        {
            // Load never produces -1 for this track, so a frame that was not filled in cannot pass
            // the check.
            int16_t frame[2] = {-1, -1};
            ASSERT_EQ(cursor->Decode(frame, 4), 4);
            EXPECT_EQ(frame[0], c.nextSample);
            cursor->Seek(static_cast<unsigned>(c.nextSample / 2)); // undo the read
        }
        else
        {
            EXPECT_FALSE(cursor->HasData()); // frame 8000 is the end of the track
        }
    }
    voice->byteOffset = 48000; // looping past the end stays inside the track
    // The track is 32000 bytes long and plays 32000 bytes a second, so byte 48000 wraps to 16000,
    // which is 0.5 s.
    EXPECT_FLOAT_EQ(engine->GetPlayCursor(e), 0.5f);

    engine->Play(e, false, 0.0f);
    Pass();
    engine->Pause(e, 0.0f);
    Pass();
    EXPECT_EQ(engine->GetStatus(e), 2);
    engine->SetPlayCursor(e, 0.25f);
    // Moving the cursor of a paused emitter requests state 3, the same request a stop makes.
    EXPECT_EQ(static_cast<qoro::EmitterObj*>(e.GetObjectPointer())->m_requestedState, 3);
}

TEST_F(EmitterTest, TracksOfHundredsOfMegabytesKeepTheirLength)
{
    // Reference buffers of over 256 MiB, and a streamed track of 100 000 000 frames of 16-bit
    // stereo at 44 100 Hz: 400 000 000 bytes, 176 400 a second.
    struct Case
    {
        qoro::TrackParams params;
        bool reference;
        int32_t size;
    };
    // The channel count does not enter the reference size. 1073741823 frames of 2 bytes give
    // 2147483646, just inside int32, and one frame more gives 0. The streamed size is a quarter of
    // a second: 176400 / 4 = 44100.
    const Case sizes[] = {
        {{2, 44100, 16, 100000000}, true, 200000000}, // numSamples × bitsPerSample / 8
        {{1, 44100, 16, 1073741823}, true, 2147483646},
        {{1, 44100, 16, 1073741824}, true, 0}, // 2^31 bytes: no int32 size
        {{2, 44100, 16, 100000000}, false, 44100},
    };
    for (const Case& c : sizes)
        EXPECT_EQ(qoro::EmitterObj::ComputeBufferSize(c.params, c.reference, true), c.size)
            << c.params.numSamples;

    // The stream length of 400000000 is 100000000 frames of 4 bytes, matching the track parameters
    // below.
    const int type = engine->RegisterStreamType(
        [](void*) -> qoro::StreamInterface*
        { return qoro::QoroNew<qoro_test::HeaderThenSilenceStream>(std::vector<uint8_t>(), 400000000); });
    qoro::TrackParams params{2, 44100, 16, 100000000};
    DataHandle data = engine->LoadDataSource(type, nullptr, 0, &params, 0);
    internal->UpdateSources();
    FakeVoice* voice = nullptr;
    EmitterHandle e = Create(data, voice);
    ASSERT_NE(voice, nullptr);
    // The whole track is 3200000000 bits, more than an int32 holds, so a length worked out in
    // 32-bit bits would spoil the cursor.
    voice->byteOffset = 300000000;
    EXPECT_FLOAT_EQ(engine->GetPlayCursor(e), 300000000.0f / 176400.0f);
    voice->byteOffset = 450000000; // looped past the end
    // 450000000 less one track length of 400000000 leaves 50000000 bytes.
    EXPECT_FLOAT_EQ(engine->GetPlayCursor(e), 50000000.0f / 176400.0f);
}

// The two getters differ before the pass: gain reports what was last applied, pitch the value just
// requested. After the pass both report the applied value.
TEST_F(EmitterTest, GainAndPitchReadBackAsTheEngineAppliesThem)
{
    DataHandle data = Load();
    FakeVoice* voice = nullptr;
    EmitterHandle e = Create(data, voice);
    engine->Play(e, false, 0.0f);
    Pass();
    engine->SetGain(e, 0.5f, 0.0f);
    engine->SetPitch(e, 1.5f, 0.2f);
    EXPECT_FLOAT_EQ(engine->GetGain(e), 1.0f);  // the last pass's value
    EXPECT_FLOAT_EQ(engine->GetPitch(e), 1.5f); // the target at once
    Pass();
    EXPECT_FLOAT_EQ(engine->GetGain(e), 0.5f);
    // One pass of 0.1 s covers half of the 0.2 s change from 1 to 1.5, which gives 1.25.
    EXPECT_FLOAT_EQ(engine->GetPitch(e), 1.25f);
    EXPECT_FLOAT_EQ(voice->pitch, 1.25f);
}

TEST_F(EmitterTest, ReplayWhilePlayingStartsAgainFromTheBeginning)
{
    DataHandle data = Load();
    FakeVoice* voice = nullptr;
    EmitterHandle e = Create(data, voice);
    engine->Play(e, false, 0.0f);
    Pass();
    // Playing again takes two passes: one to rewind, one to start. The second upload shows that
    // the data is handed over afresh.
    engine->Play(e, false, 0.0f);
    Pass(); // rewinds cursor and voice
    EXPECT_EQ(voice->resets, 1);
    Pass();
    EXPECT_EQ(voice->state, 1);
    EXPECT_EQ(voice->uploads.size(), 2u);
}

// Covers two failures, an invalid source and a track for which no voice can be made. Both give id
// -1, and the getters then answer with fixed values.
TEST_F(EmitterTest, CreationFailuresGiveTheInvalidHandle)
{
    DataHandle none;
    testing::internal::CaptureStdout();
    EmitterHandle e = engine->CreateEmitter(none, 0, nullptr);
    EXPECT_TRUE(Contains(testing::internal::GetCapturedStdout(),
                         "[QORO W3] Could not get a data source, cannot create emitter\n"));
    EXPECT_EQ(e.GetId(), -1);
    EXPECT_FALSE(engine->IsValid(e));
    // An invalid emitter counts as done, so code that waits for the end of a sound does not wait
    // forever.
    EXPECT_TRUE(engine->IsDone(e));
    EXPECT_EQ(engine->GetStatus(e), 0);
    EXPECT_EQ(engine->GetPriority(e), -1073741824);

    // An empty track: no channels, so no voice is made.
    qoro::TrackParams empty;
    qoro::StreamMemoryBufferParams memory{nullptr, 0, false, false};
    DataHandle silent = engine->LoadDataSource(0, &memory, 0, &empty, 0);
    EXPECT_EQ(engine->CreateEmitter(silent, 0, nullptr).GetId(), -1);
    EXPECT_EQ(qoro_test::Live().voices, 0);
}

TEST_F(EmitterTest, AsyncEmitterLoadsOnItsFirstUpdate)
{
    DataHandle data = Load(1, 100);
    EmitterHandle e = engine->CreateEmitterAsync(data, 0, nullptr);
    // The voice already exists at this point, although the emitter is not ready before its first
    // update.
    FakeVoice* voice = driver->lastVoice;
    EXPECT_FALSE(engine->IsReady(e));
    // Played before it is ready: the request is kept, and the one pass below both loads and starts
    // the emitter.
    engine->Play(e, false, 0.0f);
    Pass();
    EXPECT_TRUE(engine->IsReady(e));
    EXPECT_EQ(voice->plays, 1);
    EXPECT_EQ(voice->uploads.size(), 1u);
}

// After the kill the voice is destroyed and the local pointer to it dangles, so only the handle
// may be used from there on.
TEST_F(EmitterTest, KilledEmitterIsGoneAndItsHandleInert)
{
    DataHandle data = Load();
    FakeVoice* voice = nullptr;
    EmitterHandle e = Create(data, voice);
    engine->Play(e, false, 0.0f);
    engine->KillEmitter(e); // still pending: destroyed at once
    EXPECT_EQ(qoro_test::Live().voices, 0);
    EXPECT_FALSE(engine->IsValid(e));
    EXPECT_FLOAT_EQ(engine->GetGain(e), 0.0f);
    // Playing through the dead handle and running a pass must simply do nothing; there is no voice
    // left to check.
    engine->Play(e, false, 0.0f);
    Pass();
}

} // namespace

// Priority banks, group and master gains, bulk operations and 3D parameters, through the engine.
#include "EmitterFixture.h"

#include "extern/qoro/src/PriorityBankManager.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace
{

using qoro::DataHandle;
using qoro::EmitterHandle;
using qoro_test::Contains;
using qoro_test::EmitterTest;
using qoro_test::FakeVoice;

// Runs f with gtest's stdout capture switched on and returns the text it printed, so a test can
// compare a whole warning line down to its newline. gtest allows one stdout capture at a time, so
// f must not start another.
std::string Captured(const std::function<void()>& f)
{
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

// Each row fills bank 1 with holders in one pass, lets a newcomer compete in the next, and reads
// the outcome from the play and stop counts of the fake voices. The rows share one source and one
// bank, so a row has to leave the bank empty for the next.
TEST_F(EmitterTest, FullBanksStealOrRefuseByTheirBehaviour)
{
    struct BankCase
    {
        const char* name;
        int limit;
        qoro::PriorityBankBehavior behaviour;
        std::vector<int> holders; // priorities, played in this order
        int newcomer;
        bool admitted;
        int stolen; // index of the holder stopped, −1 none
    };
    // In "1 steals the lowest", holders 4, 2 and 3 fill a limit of 3; newcomer 6 outranks the
    // lowest, 2, at index 1, so voice 1 is stopped. In "0 steals the oldest", newcomer 0 displaces
    // priority 9 because only age counts there.
    const BankCase cases[] = {
        {"0 steals the oldest", 2, qoro::PRIORITY_BANK_STEAL_OLDEST, {9, 1}, 0, true, 0},
        {"1 refuses an equal", 1, qoro::PRIORITY_BANK_STEAL_LOWEST, {5}, 5, false, -1},
        {"1 steals a lower", 1, qoro::PRIORITY_BANK_STEAL_LOWEST, {5}, 6, true, 0},
        {"1 steals the lowest", 3, qoro::PRIORITY_BANK_STEAL_LOWEST, {4, 2, 3}, 6, true, 1},
        {"2 steals an equal", 1, qoro::PRIORITY_BANK_STEAL_LOWEST_OR_EQUAL, {5}, 5, true, 0},
        {"2 steals the older of equals", 2, qoro::PRIORITY_BANK_STEAL_LOWEST_OR_EQUAL, {3, 3}, 4, true, 0},
        {"2 refuses a higher", 1, qoro::PRIORITY_BANK_STEAL_LOWEST_OR_EQUAL, {5}, 4, false, -1},
        {"3 refuses when full", 1, qoro::PRIORITY_BANK_REFUSE, {0}, 100, false, -1},
    };
    DataHandle data = Load();
    // Sources start in bank 0, as the tests that limit bank 0 without this call show, so the bank
    // has to be chosen before emitters are made from the source.
    engine->SetPriorityBankId(data, 1);
    for (const BankCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The minimum of -100 lies below every priority in the table, which leaves the limit and
        // the behaviour to decide each row.
        engine->SetPriorityBank(1, -100, c.limit, c.behaviour);
        std::vector<EmitterHandle> holders;
        std::vector<FakeVoice*> voices;
        // Play order sets the age of the holders, which the steal-oldest row and the row with
        // equal priorities depend on.
        for (int p : c.holders)
        {
            FakeVoice* v = nullptr;
            holders.push_back(Create(data, v, p));
            voices.push_back(v);
            engine->Play(holders.back(), false, 0.0f);
        }
        // The holders get a pass of their own, so they are already playing when the newcomer asks
        // for a place.
        Pass();
        FakeVoice* newVoice = nullptr;
        EmitterHandle newcomer = Create(data, newVoice, c.newcomer);
        engine->Play(newcomer, false, 0.0f);
        Pass();
        EXPECT_EQ(newVoice->plays, c.admitted ? 1 : 0);
        // With stolen at -1 no index matches, so a refused newcomer must leave each holder with 0
        // stops.
        for (size_t i = 0; i < voices.size(); ++i)
            EXPECT_EQ(voices[i]->stops, static_cast<int>(i) == c.stolen ? 1 : 0) << i;
        // All 32 group bits are set, so the holders and the newcomer stop whatever their group.
        engine->StopAllEmitters(0xFFFFFFFFu, 0.0f);
        // A stop needs three updates to settle, as AStopTakesThreeUpdatesToSettle shows.
        for (int i = 0; i < 3; ++i)
            Pass();
        // An emitter left in the bank would use up part of the next row's limit and falsify its
        // result.
        EXPECT_TRUE(internal->GetPriorityBankManager()->GetEmitters(1).empty());
    }
}

// The two priorities are neighbours, the lowest int and the one above it, so the test pins the
// exact edge of the default minimum: the first is refused and the second plays.
TEST_F(EmitterTest, DefaultBanksAdmitEverythingAbovePriorityMinimum)
{
    DataHandle data = Load();
    FakeVoice* low = nullptr;
    FakeVoice* any = nullptr;
    // Written as a subtraction because 2147483648 does not fit in a 32-bit int, so the lowest int
    // cannot be spelled as a negated int literal.
    EmitterHandle a = Create(data, low, -2147483647 - 1);
    EmitterHandle b = Create(data, any, -2147483647);
    engine->Play(a, false, 0.0f);
    engine->Play(b, false, 0.0f);
    Pass();
    EXPECT_EQ(low->plays, 0);
    EXPECT_EQ(any->plays, 1);
}

TEST_F(EmitterTest, PausedEmitterKeepsItsPlaceUntilStopped)
{
    DataHandle data = Load();
    // One place and no stealing make occupancy visible: the second emitter can play only once the
    // first has left. The minimum of 0 equals the priority Create gives by default, and an equal
    // priority is admitted.
    engine->SetPriorityBank(0, 0, 1, qoro::PRIORITY_BANK_REFUSE);
    FakeVoice* v1 = nullptr;
    FakeVoice* v2 = nullptr;
    EmitterHandle first = Create(data, v1);
    EmitterHandle second = Create(data, v2);
    engine->Play(first, false, 0.0f);
    Pass();
    engine->Pause(first, 0.0f);
    // The first pass carries out the pause; the second shows that a further update does not drop
    // an emitter that is merely paused.
    Pass();
    Pass();
    engine->Play(second, false, 0.0f);
    Pass();
    EXPECT_EQ(v2->plays, 0);
    engine->Stop(first, 0.0f); // the engine's Stop takes it out of the bank at once
    // The earlier request was refused, so the test asks again now that the place is free.
    engine->Play(second, false, 0.0f);
    Pass();
    EXPECT_EQ(v2->plays, 1);
}

// The emitters pass runs on its own thread: it must never see an emitter admitted to its bank but
// not yet started, which it would drop as done while the emitter goes on flagged as listed.
TEST_F(EmitterTest, AnEmitterIsInItsBankExactlyWhileListedWhateverThePassDoes)
{
    DataHandle data = Load();
    engine->SetPriorityBankId(data, 1);
    // Only one emitter ever uses this bank, so there is never another one to steal from, and a
    // list longer than one would mean the same emitter was listed twice.
    engine->SetPriorityBank(1, -100, 1, qoro::PRIORITY_BANK_STEAL_OLDEST);
    FakeVoice* voice = nullptr;
    EmitterHandle handle = Create(data, voice);
    // The handle outlives both threads, which keeps the object behind this raw pointer alive for
    // the whole loop.
    auto* emitter = static_cast<qoro::EmitterObj*>(handle.GetObjectPointer());
    qoro::PriorityBankManager* banks = internal->GetPriorityBankManager();

    // Atomic because two threads poll it while the test thread writes it.
    std::atomic<bool> done{false};
    // Calls the bank update directly instead of a full emitters pass, which narrows the race to
    // bank membership.
    auto passes = [&]
    {
        while (!done.load())
            banks->Update();
    };
    std::thread first(passes);
    // A second thread makes the updates overlap each other as well as Stop and Play.
    std::thread second(passes);
    int broken = 0;
    // Ends at the first disagreement; broken then holds the iteration counted from 1, and 0 means
    // that none occurred.
    for (int i = 0; i < 200000 && broken == 0; ++i)
    {
        // Stop takes the emitter out of the bank, so each Play has to admit it anew and opens the
        // window between admission and start once more.
        engine->Stop(handle, 0.0f);
        engine->Play(handle, false, 0.0f);
        // Playing now: the pass keeps it, so the flag and the list must agree.
        const std::vector<qoro::EmitterObj*> listed = banks->GetEmitters(1);
        bool flagged;
        {
            // The flag is read under the emitter's own mutex because the update threads are
            // running; the list was copied above and can be searched without a lock.
            qoro::ScopedLock lock(emitter->m_mutex);
            flagged = emitter->m_inPriorityBank;
        }
        const bool inList = std::find(listed.begin(), listed.end(), emitter) != listed.end();
        // Fails if the flag is clear, if the emitter is missing from the list, or if the list
        // holds more than one entry.
        if (!flagged || !inList || listed.size() > 1)
            broken = i + 1;
    }
    // Both threads must end before the test returns: they use done and banks by reference, and
    // destroying a std::thread that is still joinable terminates the program.
    done = true;
    first.join();
    second.join();
    EXPECT_EQ(broken, 0) << "flag and list disagreed after play " << broken;
    engine->Stop(handle, 0.0f);
}

TEST_F(EmitterTest, SetPriorityBankRejectsIdsOutsideTheBanks)
{
    EXPECT_EQ(Captured([&] { engine->SetPriorityBank(20, 0, 1, qoro::PRIORITY_BANK_REFUSE); }),
              "[QORO W2] SetPriorityBank : Priority bank 20 not defined\n");
    EXPECT_EQ(Captured([&] { engine->SetPriorityBank(-1, 0, 1, qoro::PRIORITY_BANK_REFUSE); }),
              "[QORO W2] SetPriorityBank : Invalid priority bank id : -1\n");
    // Limits outside the reservable range keep their meaning.
    engine->SetPriorityBank(2, 0, -5, qoro::PRIORITY_BANK_REFUSE);
    // No emitter is put in bank 3; the point is that the call copes with the largest int as a
    // limit.
    engine->SetPriorityBank(3, 0, 2147483647, qoro::PRIORITY_BANK_REFUSE);
    DataHandle data = Load();
    engine->SetPriorityBankId(data, 2);
    FakeVoice* v = nullptr;
    EmitterHandle e = Create(data, v);
    engine->Play(e, false, 0.0f);
    Pass();
    // Priority 0 meets the minimum of 0, so it is the limit of -5 that refuses: a negative limit
    // leaves no room at all.
    EXPECT_EQ(v->plays, 0);
}

// Group 2 gets both factors, 0.5 × 0.5 = 0.25, while group 3 gets only the master's 0.5.
TEST_F(EmitterTest, MasterAndGroupGainsMultiply)
{
    DataHandle inGroup = Load(1, 8000, 2);
    DataHandle other = Load(1, 8000, 3);
    FakeVoice* a = nullptr;
    FakeVoice* b = nullptr;
    EmitterHandle ea = Create(inGroup, a);
    EmitterHandle eb = Create(other, b);
    engine->Play(ea, false, 0.0f);
    engine->Play(eb, false, 0.0f);
    engine->SetMasterGain(0.5f, 0.0f);
    // The setter takes a bit mask but the getter a group id: 1u << 2 is mask 4, which selects
    // group 2.
    engine->SetGroupGain(1u << 2, 0.5f, 0.0f);
    // The targets read back at once, before any pass.
    EXPECT_FLOAT_EQ(engine->GetGroupGain(2), 0.5f);
    EXPECT_FLOAT_EQ(engine->GetMasterGain(), 0.5f);
    // The voices receive the combined gain in the pass, not from the setters.
    Pass();
    EXPECT_FLOAT_EQ(a->gain, 0.25f);
    EXPECT_FLOAT_EQ(b->gain, 0.5f);
    EXPECT_EQ(engine->GetGroup(ea), 2);
}

// An out-of-range gain prints one line and is then applied clamped, so the test checks both the
// text and the values read back afterwards.
TEST_F(EmitterTest, GainSettersClampAndWarn)
{
    struct GainCase
    {
        std::function<void(qoro::QoroEngine*)> call;
        const char* line;
    };
    // The first argument of SetGroupGain is a mask, so 4 means group 2 and 8 means group 3. The
    // warnings print that mask in hex, not the group id.
    const GainCase cases[] = {
        {[](qoro::QoroEngine* e) { e->SetGroupGain(0, 0.5f, 1.0f); },
         "[QORO W4] No group set to set gain to\n"},
        {[](qoro::QoroEngine* e) { e->SetGroupGain(4, 1.5f, 0.0f); },
         "[QORO W4] Trying to set groups 0x4 gain higher than 1, set to 1\n"},
        {[](qoro::QoroEngine* e) { e->SetGroupGain(8, -1.0f, 0.0f); },
         "[QORO W4] Trying to set groups 0x8 gain lower than 0, set to 0\n"},
        {[](qoro::QoroEngine* e) { e->SetMasterGain(-0.2f, 0.0f); },
         "[QORO W4] Trying to set master gain lower than 0, set to 0\n"},
        {[](qoro::QoroEngine* e) { e->SetMasterGain(2.0f, 0.0f); },
         "[QORO W4] Trying to set master gain higher than 1, set to 1\n"},
    };
    for (const GainCase& c : cases)
        EXPECT_EQ(Captured([&] { c.call(engine); }), c.line);
    EXPECT_FLOAT_EQ(engine->GetGroupGain(2), 1.0f);
    EXPECT_FLOAT_EQ(engine->GetGroupGain(3), 0.0f);
    // The order of the rows matters here: the master gain is clamped to 0 first and to 1 by the
    // last row, so 1 is what remains.
    EXPECT_FLOAT_EQ(engine->GetMasterGain(), 1.0f);
    // Ids outside 0 to 31 have no gain to return and read as 0.
    EXPECT_FLOAT_EQ(engine->GetGroupGain(32), 0.0f);
    EXPECT_FLOAT_EQ(engine->GetGroupGain(-1), 0.0f);
}

// Covers both ways in: changing the group of an existing emitter, and creating one from a source
// that was loaded with a bad group.
TEST_F(EmitterTest, GroupsOutsideTheRangeBecomeTheDefaultGroup)
{
    const std::string warning =
        "[QORO W3] Emitter group Id cannot be 40 (needs 0~31), set to k_nQoroGroupId_default\n";
    // Starting in group 5 lets the later reading of 0 prove that the group was replaced and not
    // merely left alone.
    DataHandle data = Load(1, 100, 5);
    FakeVoice* v = nullptr;
    EmitterHandle e = Create(data, v);
    EXPECT_EQ(Captured([&] { engine->SetGroup(e, 40); }), warning);
    EXPECT_EQ(engine->GetGroup(e), 0);
    DataHandle wide = Load(1, 100, 40);
    EmitterHandle fromWide;
    // Only containment is required, so other lines printed during creation do not matter.
    EXPECT_TRUE(Contains(Captured([&] { fromWide = Create(wide, v); }), warning));
    EXPECT_EQ(engine->GetGroup(fromWide), 0);
}

TEST_F(EmitterTest, BulkOperationsVisitTheGroupsOfTheMask)
{
    DataHandle g1 = Load(1, 8000, 1);
    DataHandle g2 = Load(1, 8000, 2);
    FakeVoice* a = nullptr;
    FakeVoice* b = nullptr;
    FakeVoice* stopped = nullptr;
    EmitterHandle ea = Create(g1, a);
    EmitterHandle eb = Create(g2, b);
    EmitterHandle es = Create(g1, stopped);
    // Mask 2 selects group 1 alone, so both emitters of g1 start and the one of g2 stays silent.
    engine->PlayAllEmitters(1u << 1, 0.0f);
    Pass();
    EXPECT_EQ(a->plays, 1);
    EXPECT_EQ(stopped->plays, 1);
    EXPECT_EQ(b->plays, 0);
    engine->Stop(es, 0.0f);
    engine->Play(eb, false, 0.0f);
    Pass();
    engine->PauseAllEmitters(0xFFFFFFFFu, 0.0f);
    Pass();
    EXPECT_EQ(engine->GetStatus(ea), 2);
    EXPECT_EQ(engine->GetStatus(eb), 2);
    // Resuming every group must bring back only what was paused; es was stopped beforehand and has
    // to stay at status 4.
    engine->ResumeAllEmitters(0xFFFFFFFFu, 0.0f);
    Pass();
    EXPECT_EQ(engine->GetStatus(ea), 1);
    EXPECT_EQ(engine->GetStatus(eb), 1);
    EXPECT_EQ(engine->GetStatus(es), 4);
    // An empty mask selects no group, so ea is still playing after the pass.
    engine->StopAllEmitters(0, 0.0f);
    Pass();
    EXPECT_EQ(engine->GetStatus(ea), 1);
}

// The fake voices record the id of each 3D parameter they are sent. Only changed values are sent,
// and a stereo voice gets none, although its emitter still stores them.
TEST_F(EmitterTest, EmitterParametersReachAMonoVoiceOnceAndAStereoVoiceNever)
{
    DataHandle mono = Load(1);
    DataHandle stereo = Load(2);
    FakeVoice* m = nullptr;
    FakeVoice* s = nullptr;
    EmitterHandle em = Create(mono, m);
    EmitterHandle es = Create(stereo, s);
    // Neither emitter has been played, so this also shows that the pass sends parameters to an
    // idle emitter's voice.
    Pass();
    // Every default is sent once, id 7 never.
    EXPECT_EQ(m->parameters3D, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 8, 9, 10}));
    EXPECT_TRUE(s->parameters3D.empty());
    m->parameters3D.clear();
    Pass();
    EXPECT_TRUE(m->parameters3D.empty());

    engine->Set3DEmitterParameters(em, {1, 50.0f, 10.0f, 2.0f, 90.0f, 180.0f, 0.5f, 7.0f});
    engine->Set3DEmitterPosition(em, 1.0f, 2.0f, 3.0f);
    // The second position replaces the first before any pass, so id 8 shows up once in the list
    // below.
    engine->Set3DEmitterPosition(em, 4.0f, 5.0f, 6.0f);
    engine->Set3DEmitterPosition(es, 1.0f, 1.0f, 1.0f);
    Pass();
    EXPECT_EQ(m->parameters3D, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 8}));
    EXPECT_TRUE(s->parameters3D.empty());
    qoro::Qoro3DEmitterParameters back{};
    engine->Get3DEmitterParameters(em, back);
    EXPECT_EQ(back.relative, 1);
    EXPECT_FLOAT_EQ(back.coneOuterGain, 0.5f);
    // The last field is kept and can be read back, yet its id 7 is not among those sent to the
    // voice.
    EXPECT_FLOAT_EQ(back.stored, 7.0f);
    float x = 0, y = 0, z = 0;
    engine->Get3DEmitterPosition(es, x, y, z);
    EXPECT_FLOAT_EQ(z, 1.0f);
}

// A refused call prints exactly one line and changes nothing. Emitter and general parameters have
// separate id ranges: 5 is an emitter parameter but does not exist as a general one.
TEST_F(EmitterTest, ParameterIdsOfTheWrongKindAreRefusedWithTheirLine)
{
    DataHandle data = Load();
    FakeVoice* v = nullptr;
    EmitterHandle e = Create(data, v);
    struct IdCase
    {
        std::function<void()> call;
        const char* line;
    };
    // Both start at -3 so that the checks after the loop can tell that a refused getter left its
    // output untouched.
    float f = -3.0f;
    int i = -3;
    const IdCase cases[] = {
        {[&] { engine->Set3DEmitterParameterf(e, 0, 1.0f); },
         "[QORO W4] Emitter parameter 0 doesn't take an f32 as value\n"},
        {[&] { engine->Set3DEmitterParameteri(e, 11, 1); }, "[QORO W4] Emitter parameter 11 doesn't exist\n"},
        {[&] { engine->Set3DEmitterParameteri(e, -1, 1); }, "[QORO W4] Emitter parameter -1 doesn't exist\n"},
        {[&] { engine->Set3DEmitterParameteri(e, 3, 1); },
         "[QORO W4] Emitter parameter 3 doesn't take an int as value\n"},
        {[&] { engine->Get3DEmitterParameterf(e, 9, f); },
         "[QORO W4] Emitter parameter 9 doesn't take an f32 as value\n"},
        {[&] { engine->Set3DGeneralParameterf(2, 1.0f); },
         "[QORO W4] Emitter parameter 2 doesn't take a f32 as value\n"},
        {[&] { engine->Set3DGeneralParameterf(5, 1.0f); }, "[QORO W4] Emitter parameter 5 doesn't exist\n"},
        {[&] { engine->Set3DGeneralParameteri(0, 1); },
         "[QORO W4] Emitter parameter 0 doesn't take an int as value\n"},
        {[&] { engine->Get3DGeneralParameteri(25, i); }, "[QORO W4] Emitter parameter 25 doesn't exist\n"},
        {[&] { engine->SetDSPEmitterParameter(e, 3, "AUX1"); },
         "[QORO W4] Emitter dsp parameter 3 doesn't exist\n"},
    };
    for (const IdCase& c : cases)
        EXPECT_EQ(Captured(c.call), c.line);
    EXPECT_FLOAT_EQ(f, -3.0f);
    EXPECT_EQ(i, -3);
    // Id 7 never reaches a voice, but it is a valid float parameter and must still be stored.
    engine->Set3DEmitterParameterf(e, 7, 10.0f);
    engine->Get3DEmitterParameterf(e, 7, f);
    EXPECT_FLOAT_EQ(f, 10.0f);
}

TEST_F(EmitterTest, ListenerAndGeneralParametersReachTheDriverOnceInTheNextPass)
{
    engine->Set3DGeneralParameteri(2, 1);
    engine->Set3DListenerPosition(1.0f, 0.0f, 0.0f);
    engine->Set3DListenerPosition(2.0f, 0.0f, 0.0f);
    // Setters only record the change; the driver hears of it in the next pass.
    EXPECT_TRUE(driver->parameters3D.empty());
    Pass();
    // Two position changes give a single id 4, and the value kept is the later one, x = 2.
    EXPECT_EQ(driver->parameters3D, (std::vector<int>{2, 4}));
    float x = 0, y = 0, z = 0;
    engine->Get3DListenerPosition(x, y, z);
    EXPECT_FLOAT_EQ(x, 2.0f);
    int model = 0;
    engine->Set3DGeneralParameteri(3, 1);
    engine->Get3DGeneralParameteri(3, model);
    EXPECT_EQ(model, 1);
    driver->parameters3D.clear();
    Pass();
    // Ids 2 and 4 went out in the previous pass and have not changed since, so only 3 is sent.
    EXPECT_EQ(driver->parameters3D, (std::vector<int>{3}));

    qoro::Qoro3DGeneralParameters general{};
    engine->Get3DGeneralParameter(general);
    EXPECT_FLOAT_EQ(general.m_speedOfSound, 343.3f);
    // Writing the block back marks all its ids as changed even though the values are the same, so
    // 0 to 3 and 7 to 24 go out, 22 in all. Id 4, the listener position, is not among them.
    engine->Set3DGeneralParameter(general);
    driver->parameters3D.clear();
    Pass();
    std::vector<int> expected = {0, 1, 2, 3};
    for (int id = 7; id <= 24; ++id)
        expected.push_back(id);
    EXPECT_EQ(driver->parameters3D, expected);
}

} // namespace

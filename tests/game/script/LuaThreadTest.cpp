#include "ScriptFixture.h"

#include "game/objects/EvGenericParam.h"

#include <string>
#include <vector>

using namespace scripttest;

namespace
{

using LuaThreadTest = ScriptTest;

/// Runs updates of the given lengths (the last repeats) until the global `name` is set; returns the
/// 1-based number of the update that set it, or 0 within `limit` updates.
int UpdatesUntil(CLuaScriptManager& host, const char* name, const std::vector<int>& frames, int limit,
                 int& index)
{
    for (int n = 0; n < limit; ++n)
    {
        const int frame = frames[std::min<std::size_t>(static_cast<std::size_t>(index), frames.size() - 1)];
        ++index;
        host.Update(frame);
        lua_State* L = host.GetState();
        lua_getglobal(L, name);
        const bool set = !lua_isnil(L, -1);
        lua_settop(L, 0);
        if (set)
            return index;
    }
    return 0;
}

TEST_F(LuaThreadTest, TimedWaitsCarryTheOvershootOfLongWaitsOnly)
{
    struct Case
    {
        int first;
        int second;
        std::vector<int> frames;
        int firstEndsAt;  // update number
        int secondEndsAt; // update number, counted from the first update
    };
    const Case cases[] = {
        // 31 × 33 = 1023 ≥ 1000 (23 over); 977 more needs 30 updates: the first update at which
        // 2000 ms have passed since the first wait began is 61 (2013).
        {1000, 1000, {33}, 31, 61},
        // 10 ends at the next update; 16 or less starts from now and also ends at the next one.
        {10, 16, {33}, 1, 2},
        // After 90 ms of overshoot a wait of 16 still takes 16 ms of 5 ms updates (4 updates)...
        {10, 16, {100, 5}, 1, 5},
        // ...while a wait of 17 is counted from where the first ended: 17 − 90 is over at once.
        {10, 17, {100, 5}, 1, 2},
    };
    for (const Case& c : cases)
    {
        host->Init();
        Run("first, second = nil, nil\n"
            "function f() Wait(" +
            std::to_string(c.first) + "); first = 1; Wait(" + std::to_string(c.second) + "); second = 1 end");
        ASSERT_EQ(Start("f"), CLuaScriptManager::START_STARTED);
        int index = 0;
        EXPECT_EQ(UpdatesUntil(*host, "first", c.frames, 200, index), c.firstEndsAt) << c.first;
        EXPECT_EQ(UpdatesUntil(*host, "second", c.frames, 200, index), c.secondEndsAt)
            << c.first << " then " << c.second;
        EXPECT_EQ(BusyThreads(), 0);
    }
}

TEST_F(LuaThreadTest, StartAnswersStartedAlreadyRunningOrNoFreeThread)
{
    Run("function w() Wait(50) end\nfunction quick() ran = (ran or 0) + 1 end");
    const int ref = host->GetFuncRef("w");
    EXPECT_EQ(host->StartFunction(ref, 0, nullptr), CLuaScriptManager::START_STARTED);
    EXPECT_EQ(host->StartFunction(ref, 0, nullptr), CLuaScriptManager::START_ALREADY_RUNNING);
    // Another reference to the same function is another function.
    EXPECT_EQ(Start("w"), CLuaScriptManager::START_STARTED);
    EXPECT_EQ(BusyThreads(), 2);
    host->Update(50);
    EXPECT_EQ(BusyThreads(), 0);
    EXPECT_EQ(host->StartFunction(ref, 0, nullptr), CLuaScriptManager::START_STARTED);
    host->Init();

    // A missing function takes no thread but still answers "started".
    EXPECT_EQ(host->StartFunction(host->GetFuncRef("missing"), 0, nullptr), CLuaScriptManager::START_STARTED);
    EXPECT_EQ(BusyThreads(), 0);
    // A function that never waits frees its thread at once.
    EXPECT_EQ(Start("quick"), CLuaScriptManager::START_STARTED);
    EXPECT_EQ(Global("ran"), 1);
    EXPECT_EQ(BusyThreads(), 0);

    for (int i = 0; i < CLuaScriptManager::kThreadCount; ++i)
        ASSERT_EQ(Start("w"), CLuaScriptManager::START_STARTED) << i;
    EXPECT_EQ(Start("w"), CLuaScriptManager::START_NO_FREE_THREAD);
    EXPECT_EQ(Start("quick"), CLuaScriptManager::START_NO_FREE_THREAD);
    EXPECT_EQ(Global("ran"), 1);
    EXPECT_EQ(Top(), 0);
}

TEST_F(LuaThreadTest, ParametersArePassedByKind)
{
    Run("function p(a, b, c) got = tostring(a) .. ',' .. tostring(b) .. ',' .. tostring(c) end");
    ScriptParam params[3];
    params[0].kind = 0;
    params[0].value.i = -7;
    params[1].kind = 1;
    params[1].value.f = 2.5f;
    params[2].kind = 1;
    params[2].value.f = 0.25f;
    EXPECT_EQ(host->StartFunction(host->GetFuncRef("p"), 3, params), CLuaScriptManager::START_STARTED);
    lua_getglobal(host->GetState(), "got");
    EXPECT_STREQ(lua_tostring(host->GetState(), -1), "-7,2.5,0.25");
    lua_settop(host->GetState(), 0);
}

TEST_F(LuaThreadTest, PredicateWaitResumesWhenItHoldsWithThisRestored)
{
    int owner = 0;
    lua_pushlightuserdata(host->GetState(), &owner);
    lua_setglobal(host->GetState(), "this");
    Run("function f() this = nil; WaitFlag(); same = this end");
    ASSERT_EQ(Start("f"), CLuaScriptManager::START_STARTED);
    for (int i = 0; i < 3; ++i)
        host->Update(33);
    EXPECT_EQ(BusyThread()->GetStatus(), LuaThread::STATUS_PREDICATE_WAIT);
    g_flag = true;
    host->Update(33);
    EXPECT_EQ(BusyThreads(), 0);
    lua_getglobal(host->GetState(), "same");
    EXPECT_EQ(lua_touserdata(host->GetState(), -1), &owner);
    lua_settop(host->GetState(), 0);
}

TEST_F(LuaThreadTest, EachGlobalEventResumesOnlyItsOwnWait)
{
    struct Case
    {
        const char* name;
        unsigned int id;
    };
    const Case cases[] = {{"AllEnemiesDead", 29},
                          {"DogFightEnd", 30},
                          {"TargetableDied", 31},
                          {"MinigameEnd", 33},
                          {"HighwaySign", 34}};
    std::string script;
    for (const Case& c : cases)
        script += std::string("function ") + c.name + "() WaitForEvent('" + c.name + "'); done" + c.name +
                  " = 1 end\n";
    Run(script);
    for (const Case& c : cases)
        ASSERT_EQ(Start(c.name), CLuaScriptManager::START_STARTED);
    EXPECT_EQ(BusyThreads(), 5);

    Raise(32); // nobody waits for it
    host->Update(33);
    EXPECT_EQ(BusyThreads(), 5);
    int remaining = 5;
    for (const Case& c : cases)
    {
        Raise(c.id);
        --remaining;
        EXPECT_EQ(BusyThreads(), remaining) << c.name;
        for (const Case& other : cases)
        {
            const bool ended = &other <= &c;
            EXPECT_EQ(Global((std::string("done") + other.name).c_str()), ended ? 1 : -1)
                << c.name << " raised, " << other.name;
        }
    }
}

TEST_F(LuaThreadTest, ObjectWaitsResumeOnTheirComponentEvent)
{
    level.AddActor(7);
    Run("function motion() WaitForEvent('MotionFinished', 7); moved = 1 end\n"
        "function anim() WaitForEvent('Door_Open', 7); opened = 1 end");
    ASSERT_EQ(Start("motion"), CLuaScriptManager::START_STARTED);
    ASSERT_EQ(Start("anim"), CLuaScriptManager::START_STARTED);
    EXPECT_EQ(level.Motion(7)->GetListeners().GetCount(), 1);
    EXPECT_EQ(level.Animation(7)->GetEventListeners().GetCount(), 1);

    // Other names, the same name in other letter case, and other event ids do nothing.
    level.Animation(7)->HandleEvents("Door_Close");
    level.Animation(7)->HandleEvents("door_open");
    level.Motion(7)->GetListeners().SendEvent(5, nullptr);
    host->Update(33);
    EXPECT_EQ(BusyThreads(), 2);

    level.Animation(7)->HandleEvents("Door_Open");
    EXPECT_EQ(Global("opened"), 1);
    EXPECT_EQ(level.Animation(7)->GetEventListeners().GetCount(), 0);
    level.Motion(7)->GetListeners().SendEvent(CMotionComponent::kEventMotionFinished, nullptr);
    EXPECT_EQ(Global("moved"), 1);
    EXPECT_EQ(level.Motion(7)->GetListeners().GetCount(), 0);
    EXPECT_EQ(BusyThreads(), 0);
}

class OtherListener : public IComponentEventListener
{
public:
    explicit OtherListener(int kind) : m_kind(kind) {}
    int GetType() const override { return m_kind; }
    void OnEvent(int eventId, const void*) override { ++m_events; }
    int m_kind;
    int m_events = 0;
};

TEST_F(LuaThreadTest, AWaitRenewedInsideItsEventWaitsForTheNextOne)
{
    level.AddActor(6);
    Run("global, motion = 0, 0\n"
        "function g() while true do WaitForEvent('AllEnemiesDead'); global = global + 1 end end\n"
        "function m() while true do WaitForEvent('MotionFinished', 6); motion = motion + 1 end end");
    ASSERT_EQ(Start("g"), CLuaScriptManager::START_STARTED);
    ASSERT_EQ(Start("m"), CLuaScriptManager::START_STARTED);
    // A listener after the thread: the thread leaves and rejoins during each send.
    OtherListener after(1);
    level.Motion(6)->GetListeners().AddComponent(&after);
    for (int round = 1; round <= 2; ++round)
    {
        Raise(29);
        level.Motion(6)->GetListeners().SendEvent(CMotionComponent::kEventMotionFinished, nullptr);
        EXPECT_EQ(Global("global"), round);
        EXPECT_EQ(Global("motion"), round);
        EXPECT_EQ(after.m_events, round);
        EXPECT_EQ(level.Motion(6)->GetListeners().GetCount(), 2);
    }
}

TEST_F(LuaThreadTest, RefusedRegistrationsLeaveTheThreadWaitingUntilStopped)
{
    level.AddActor(1);
    level.AddActor(2);
    // A full array on object 1; a missing object 9 and an object without components.
    std::vector<OtherListener> others;
    for (int kind = 0; kind < 8; ++kind)
        others.emplace_back(kind);
    for (OtherListener& other : others)
        level.Motion(1)->GetListeners().AddComponent(&other);
    level.m_objects[3] = new CGameObject(1);
    Run("function full() WaitForEvent('MotionFinished', 1); full_ = 1 end\n"
        "function first() WaitForEvent('MotionFinished', 2); first_ = 1 end\n"
        "function second() WaitForEvent('MotionFinished', 2); second_ = 1 end\n"
        "function missing() WaitForEvent('Hit', 9); missing_ = 1 end\n"
        "function bare() WaitForEvent('Hit', 3); bare_ = 1 end");
    for (const char* name : {"full", "first", "second", "missing", "bare"})
        ASSERT_EQ(Start(name), CLuaScriptManager::START_STARTED) << name;
    EXPECT_EQ(level.Motion(1)->GetListeners().GetCount(), 8);
    EXPECT_EQ(level.Motion(2)->GetListeners().GetCount(), 1);

    level.Motion(1)->GetListeners().SendEvent(CMotionComponent::kEventMotionFinished, nullptr);
    level.Motion(2)->GetListeners().SendEvent(CMotionComponent::kEventMotionFinished, nullptr);
    for (int i = 0; i < 3; ++i)
        host->Update(1000);
    EXPECT_EQ(others[0].m_events, 1);
    EXPECT_EQ(Global("full_"), -1);
    EXPECT_EQ(Global("first_"), 1);
    EXPECT_EQ(Global("second_"), -1) << "a component holds one script thread";
    EXPECT_EQ(BusyThreads(), 4);
    for (int i = 0; i < CLuaScriptManager::kThreadCount; ++i)
    {
        if (host->GetThread(i).IsBusy())
        {
            EXPECT_EQ(host->GetThread(i).GetStatus(), LuaThread::STATUS_EVENT_WAIT);
        }
    }
    // The registered thread has finished; the refused ones and those without an object record no
    // wait at all.
    for (int i = 0; i < CLuaScriptManager::kThreadCount; ++i)
    {
        const LuaThread& thread = host->GetThread(i);
        if (!thread.IsBusy())
            continue;
        EXPECT_EQ(thread.GetWaitObject(), nullptr) << i;
        EXPECT_EQ(thread.GetWaitKind(), -1) << i;
    }

    host->Init();
    EXPECT_EQ(BusyThreads(), 0);
    EXPECT_EQ(level.Motion(1)->GetListeners().GetCount(), 8) << "the stop removes only the thread itself";
}

TEST_F(LuaThreadTest, AnObjectUnloadedWithItsZoneDropsTheRegistration)
{
    CGameObject* actor = level.AddActor(4);
    CGameObject* other = level.AddActor(5);
    Run("function f() WaitForEvent('MotionFinished', 4); moved = 1 end");
    ASSERT_EQ(Start("f"), CLuaScriptManager::START_STARTED);
    events.UpdateEvents(0); // the threads' subscriptions take effect

    events.raiseAsync(EvGenericParam(LuaThread::kEventObjectUnloaded, other));
    EXPECT_EQ(level.Motion(4)->GetListeners().GetCount(), 1);
    events.raiseAsync(EvGenericParam(LuaThread::kEventObjectUnloaded, actor));
    EXPECT_EQ(level.Motion(4)->GetListeners().GetCount(), 0);
    LuaThread* thread = BusyThread();
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->GetStatus(), LuaThread::STATUS_EVENT_WAIT);
    EXPECT_EQ(thread->GetWaitObject(), nullptr);

    // The object may be deleted now; the thread waits until stopped.
    delete actor;
    level.m_objects.erase(4);
    host->Update(1000);
    EXPECT_EQ(BusyThreads(), 1);
    host->Init();
    EXPECT_EQ(BusyThreads(), 0);
}

TEST_F(LuaThreadTest, StoppedThreadsNoLongerReceiveTheirEvent)
{
    Run("function f() WaitForEvent('AllEnemiesDead'); done = 1 end");
    ASSERT_EQ(Start("f"), CLuaScriptManager::START_STARTED);
    events.UpdateEvents(0);
    host->Init();
    Raise(29);
    EXPECT_EQ(Global("done"), -1);
    EXPECT_EQ(BusyThreads(), 0);
}

TEST_F(LuaThreadTest, NestedStartsRunAtOnceAndTheRunningStackUnwinds)
{
    Run("order = ''\n"
        "function outer()\n"
        "  order = order .. 'a'\n"
        "  StartInNewThread(function() order = order .. 'b'; Wait(100); order = order .. 'd' end)\n"
        "  order = order .. 'c'\n"
        "  Wait(200)\n"
        "  order = order .. 'e'\n"
        "end");
    ASSERT_EQ(Start("outer"), CLuaScriptManager::START_STARTED);
    lua_getglobal(host->GetState(), "order");
    EXPECT_STREQ(lua_tostring(host->GetState(), -1), "abc");
    lua_settop(host->GetState(), 0);
    EXPECT_EQ(BusyThreads(), 2);
    EXPECT_TRUE(host->GetRunningThreads().empty());
    host->Update(100);
    host->Update(100);
    lua_getglobal(host->GetState(), "order");
    EXPECT_STREQ(lua_tostring(host->GetState(), -1), "abcde");
    lua_settop(host->GetState(), 0);
    EXPECT_TRUE(host->GetRunningThreads().empty());
}

TEST_F(LuaThreadTest, AScriptsOwnYieldResumesAtTheNextUpdate)
{
    Run("function f() coroutine.yield(99); a = 1; coroutine.yield(); b = 1 end");
    ASSERT_EQ(Start("f"), CLuaScriptManager::START_STARTED);
    EXPECT_TRUE(host->GetRunningThreads().empty());
    EXPECT_EQ(BusyThread()->GetStatus(), LuaThread::STATUS_TIMED_WAIT);
    host->Update(0);
    EXPECT_EQ(Global("a"), 1);
    EXPECT_EQ(Global("b"), -1);
    EXPECT_TRUE(host->GetRunningThreads().empty());
    host->Update(33);
    EXPECT_EQ(Global("b"), 1);
    EXPECT_EQ(BusyThreads(), 0);
}

TEST_F(LuaThreadTest, ErrorsPrintOnlyTheEmptyMainStackAndFreeTheThread)
{
    Run("function bad() Wait(10); error('boom') end\nfunction good() Wait(20); good_ = 1 end");
    ASSERT_EQ(Start("bad"), CLuaScriptManager::START_STARTED);
    ASSERT_EQ(Start("good"), CLuaScriptManager::START_STARTED);
    testing::internal::CaptureStdout();
    host->Update(33);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "total in stack 0\n\n");
    EXPECT_EQ(Global("good_"), 1);
    EXPECT_EQ(BusyThreads(), 0);
    EXPECT_TRUE(host->GetRunningThreads().empty());
}

TEST_F(LuaThreadTest, SkippingResumesCinematicThreadsWhateverTheyWaitFor)
{
    struct Case
    {
        const char* wait;
        int status;
    };
    const Case cases[] = {{"Wait(100000)", LuaThread::STATUS_TIMED_WAIT},
                          {"WaitFlag()", LuaThread::STATUS_PREDICATE_WAIT},
                          {"WaitForEvent('AllEnemiesDead')", LuaThread::STATUS_EVENT_WAIT},
                          {"WaitForEvent('MotionFinished', 0)", LuaThread::STATUS_EVENT_WAIT}};
    level.AddActor(0);
    for (const Case& c : cases)
    {
        host->Init();
        Run(std::string("skipped, inner, outer, skipping = nil, nil, nil, nil\n"
                        "function cine()\n"
                        "  StartCinematic()\n"
                        "  StartInNewThread(function() Wait(100000); inner = 1 end)\n") +
            "  " + c.wait +
            "\n"
            "  skipping = InSkipMode() and 1 or 0\n"
            "  skipped = 1\n"
            "  EndCinematic()\n"
            "end\n"
            "function outside() Wait(100000); outer = 1 end");
        ASSERT_EQ(Start("outside"), CLuaScriptManager::START_STARTED);
        ASSERT_EQ(Start("cine"), CLuaScriptManager::START_STARTED);
        EXPECT_EQ(host->GetCinematicThreads().size(), 2u) << "the nested thread belongs to the cinematic";
        host->Update(33);
        EXPECT_EQ(Global("skipped"), -1) << c.wait;

        host->SkipCinematic();
        EXPECT_TRUE(host->GetSkipCinematic());
        host->Update(33);
        EXPECT_EQ(Global("skipped"), 1) << c.wait;
        EXPECT_EQ(Global("skipping"), 1) << c.wait;
        EXPECT_EQ(Global("inner"), 1) << c.wait;
        EXPECT_EQ(Global("outer"), -1) << c.wait;
        EXPECT_TRUE(host->GetCinematicThreads().empty());
        EXPECT_FALSE(host->GetSkipCinematic()) << "the last cinematic thread left";
        EXPECT_EQ(BusyThreads(), 1) << c.wait;
        EXPECT_EQ(level.Motion(0)->GetListeners().GetCount(), 0);
    }
}

TEST_F(LuaThreadTest, CinematicListCountsEachStartAndSkipNeedsACinematic)
{
    host->SkipCinematic();
    EXPECT_FALSE(host->GetSkipCinematic()) << "no cinematic runs";

    Run("function cine()\n"
        "  StartCinematic(); StartCinematic()\n"
        "  Wait(100000)\n"
        "  EndCinematic()\n"
        "  afterFirstEnd = 1\n"
        "  Wait(100000)\n"
        "  EndCinematic()\n"
        "  Wait(100000)\n"
        "  done = 1\n"
        "end");
    ASSERT_EQ(Start("cine"), CLuaScriptManager::START_STARTED);
    LuaThread* thread = BusyThread();
    EXPECT_EQ(host->GetCinematicThreads(), (std::vector<LuaThread*>{thread, thread}));
    host->SkipCinematic();
    host->Update(33);
    EXPECT_EQ(Global("afterFirstEnd"), 1);
    EXPECT_EQ(host->GetCinematicThreads(), (std::vector<LuaThread*>{thread}));
    EXPECT_TRUE(host->GetSkipCinematic()) << "still listed once";
    host->Update(33);
    EXPECT_TRUE(host->GetCinematicThreads().empty());
    EXPECT_FALSE(host->GetSkipCinematic());
    host->Update(33);
    EXPECT_EQ(Global("done"), -1) << "out of the cinematic the wait is not skipped";
    EXPECT_EQ(thread->GetStatus(), LuaThread::STATUS_TIMED_WAIT);
}

} // namespace

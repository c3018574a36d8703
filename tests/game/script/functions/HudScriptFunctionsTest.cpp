// The script functions of the HUD, minigames, cinematics, new threads and waits, run as Lua text in
// script threads of the script test level over 33 ms frames.

#include "ScriptLevelFixture.h"

#include "engine/io/CMemoryStream.h"
#include "game/actors/HealthComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/combat/CAIController.h"
#include "game/combat/CSoldierAIComponent.h"
#include "game/level/CDoorComponent.h"
#include "game/level/CLevel.h"
#include "game/level/CZone.h"
#include "game/fx/CCinematicComponent.h"
#include "game/objects/CComponentBase.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvGeneric.h"
#include "tools/TempFolder.h"
#include "tests/support/services/CNullSoundServices.h"
#include "game/script/CLuaScriptManager.h"
#include "game/script/LuaThread.h"
#include "game/shop/CGameSettings.h"
#include "flashrt/character.h"
#include "flashrt/edit_text_character.h"
#include "game/ui/flash/SwfHostServices.h"
#include "game/ui/hud/CMinigameControls.h"
#include "game/ui/hud/HudState.h"
#include "game/ui/menus/FlashEventManager.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashEventableObject.h"
#include "tools/gol/CinematicRecordWriter.h"
#include "tools/movies/ManagerMovies.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace scripttest
{
namespace
{

/// The level's string pack as the messages and the objective read it.
const std::map<std::string, CLevel::SLevelString>& LevelStrings()
{
    static const std::map<std::string, CLevel::SLevelString> strings = {
        {"OBJ_ROOF", {12, "Reach the roof", "-"}},
        {"DLG_HELLO", {3, "Hello", "vo_hello"}},
    };
    return strings;
}

bool FindLevelString(const char* name, CLevel::SLevelString& out)
{
    auto it = LevelStrings().find(name);
    if (it == LevelStrings().end())
        return false;
    out = it->second;
    return true;
}

/// Records where the level's messages play their voices.
class VoiceRecorder : public CNullSoundServices
{
public:
    long long Play(const char* label, const vitrel::core::vector3d<float>& position, int, bool) override
    {
        labels.push_back(label);
        positions.push_back(position);
        return 1;
    }

    std::vector<std::string> labels;
    std::vector<vector3df> positions;
};

class HudScriptFunctionsTest : public ScriptLevelFixture
{
protected:
    void SetUp() override
    {
        ScriptLevelFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The test level hands its player over without the level's player component.
        if (Level()->GetPlayerComponent() == nullptr)
            Level()->SetPlayerComponent(Component());
        m_savedSound = ISoundServices::Get();
        ISoundServices::Set(&m_sound);
        CLevel::SetLevelStringLookup(&FindLevelString);
    }

    void TearDown() override
    {
        CLevel::SetLevelStringLookup(nullptr);
        ISoundServices::Set(m_savedSound);
        ScriptLevelFixture::TearDown();
    }

    /// How many entries of the Lua registry hold the value of the global `name`.
    int RegistryEntriesHolding(const char* name) const
    {
        lua_State* L = Scripts().GetState();
        lua_getglobal(L, name);
        const int value = lua_gettop(L);
        int count = 0;
        lua_pushnil(L);
        while (lua_next(L, LUA_REGISTRYINDEX) != 0)
        {
            if (lua_rawequal(L, -1, value))
                ++count;
            lua_pop(L, 1);
        }
        lua_settop(L, 0);
        return count;
    }

    int BusyThreads() const
    {
        int busy = 0;
        for (int slot = 0; slot < CLuaScriptManager::kThreadCount; ++slot)
            busy += Scripts().GetThread(slot).IsBusy() ? 1 : 0;
        return busy;
    }

    /// Makes the controller hold the soldier as its only enemy, or none.
    void SetEnemies(bool soldier)
    {
        CAIController* ai = CAIController::Singleton;
        ASSERT_NE(ai, nullptr);
        CGameObject* object = Object(ScriptLevel::kSoldier);
        if (soldier)
            ai->RegisterEnemy(object);
        else
            ai->UnregisterEnemy(object);
        ASSERT_EQ(ai->GetEnemyCount(), soldier ? 1 : 0);
    }

    VoiceRecorder m_sound;
    ISoundServices* m_savedSound = nullptr;
};

// ---- Waits ----

TEST_F(HudScriptFunctionsTest, WaitsEndWhenTheirTimeConditionOrEventComes)
{
    struct SCase
    {
        const char* script;
        int waitStatus;
        /// Frames that pass with the thread still waiting.
        int framesWaiting;
        /// Done before the script starts.
        std::function<void()> arrange;
        /// What ends the wait; nothing: the frames alone.
        std::function<void()> release;
    };
    auto raise = [this](unsigned id) { return [this, id] { m_events.raiseSync(EvGeneric(id)); }; };
    const SCase cases[] = {
        // 3 × 33 = 99 ms still waits; the fourth frame ends 100 ms.
        {"Wait(100)", 2, 3, [] {}, [] {}},
        {"Wait('100')", 2, 3, [] {}, [] {}},
        {"Wait()", 2, 0, [] {}, [] {}},
        {"WaitObjectToDie(310)", 3, 5, [] {}, [this] { PropHealth()->SetHealth(0.0f); }},
        {"WaitForMCNormalState()", 3, 5, [this] { Component()->EnableMinigame(true); },
         [this] { Component()->EnableMinigame(false); }},
        // The look-around is counted by the player's control; the threshold is the script's.
        {"WaitForLookAround(30)", 3, 5, [] {}, [this] { Component()->lookAroundYaw = 30.0f; }},
        {"WaitForEvent('DogFightEnd')", 4, 5, raise(29), raise(30)},
        {"WaitDogFight()", 4, 5, raise(31), raise(30)},
        {"WaitForEvent('TargetableDied')", 4, 5, raise(30), raise(31)},
        {"WaitForEvent('MinigameEnd')", 4, 5, raise(34), raise(33)},
        {"WaitForEvent('HighwaySign')", 4, 5, raise(33), raise(34)},
        {"WaitForEvent('AllEnemiesDead')", 4, 5, [this] { SetEnemies(true); }, raise(29)},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.script);
        c.arrange();
        ASSERT_EQ(RunScript(std::string("after = nil\n") + c.script + "\nafter = true"), 1);
        ASSERT_TRUE(ScriptBusy());
        EXPECT_EQ(ScriptStatus(), c.waitStatus);
        Frames(c.framesWaiting);
        EXPECT_TRUE(ScriptBusy()) << "ended too early";
        EXPECT_TRUE(IsNil("after"));
        c.release();
        Frame();
        EXPECT_FALSE(ScriptBusy());
        EXPECT_TRUE(Boolean("after"));
        Scripts().Init();
    }
    EXPECT_EQ(Component()->lookAroundThreshold, 30);
    EXPECT_FALSE(Component()->lookAroundCounting) << "the reached look-around clears its request";
}

TEST_F(HudScriptFunctionsTest, ObjectWaitsFollowTheObjectsOwnComponents)
{
    // The prop swings in a loop with "MARK_A" at 200 ms and "MARK_B" at 800 ms of each 1000 ms.
    RunChunk("marks = ''");
    ASSERT_EQ(RunScript("for i = 1, 2 do\n"
                        "  WaitForAnimationEvent(310, 'MARK_B'); marks = marks .. 'B'\n"
                        "  WaitForObjectEvent(310, 'MARK_A'); marks = marks .. 'A'\n"
                        "end"),
              1);
    EXPECT_EQ(ScriptStatus(), 4);
    Frames(31); // the level's first frame and 31 more, to 1056 ms: no "MARK_A" before "MARK_B"
    EXPECT_EQ(Text("marks"), "B");
    Frames(40); // to 2376 ms: A at 1200, B at 1800, A at 2200
    EXPECT_EQ(Text("marks"), "BABA");
    EXPECT_FALSE(ScriptBusy());

    // The door's opening clip runs 1000 ms.
    Door()->SetOpened(true, true, false, true);
    ASSERT_EQ(RunScript("WaitForAnimationEnd(300); doorOpen = true"), 1);
    EXPECT_EQ(ScriptStatus(), 3);
    Frames(27); // 891 ms
    EXPECT_TRUE(IsNil("doorOpen"));
    Frames(5);
    EXPECT_TRUE(Boolean("doorOpen"));

    // Nothing moves or turns the prop: its motion and rotation waits end at the next frame.
    ASSERT_EQ(RunScript("WaitObjectMotion(310); WaitObjectRotation(310); still = true"), 1);
    EXPECT_EQ(ScriptStatus(), 3);
    Frames(2);
    EXPECT_TRUE(Boolean("still"));
}

// An object unloaded with its zone is deleted: a wait on it goes on (as an event wait on an
// unloaded object does) until the thread is stopped, and nothing reads the deleted object.
TEST_F(HudScriptFunctionsTest, WaitsOnAnObjectUnloadedWithItsZoneGoOnWithoutIt)
{
    ASSERT_NE(Object(ScriptLevel::kSoldierB), nullptr);
    for (const char* script : {"WaitObjectToDie(401)", "WaitObjectMotion(401)", "WaitObjectRotation(401)"})
    {
        ASSERT_EQ(RunScript(script), 1);
        ASSERT_EQ(ScriptStatus(), 3) << script;
    }
    ASSERT_EQ(BusyThreads(), 3);
    ZoneB()->Unload(false);
    ASSERT_EQ(Level()->FindObject(ScriptLevel::kSoldierB), nullptr);
    Frames(3);
    EXPECT_EQ(BusyThreads(), 3);
    Scripts().Init();
    EXPECT_EQ(BusyThreads(), 0);
}

TEST_F(HudScriptFunctionsTest, WaitsWithNothingToWaitForReturnAtOnce)
{
    SetEnemies(false);
    const char* const scripts[] = {
        "WaitForEvent('AllEnemiesDead')",
        "WaitObjectToDie(9999)",
        "WaitForAnimationEnd(9999)",
        "WaitObjectMotion(9999)",
        "WaitObjectRotation(9999)",
        "WaitObjectMotion(300)", // the door has no motion component
        "WaitObjectToDie(300)",  // nor a health component
        "WaitForHighwaySign(9999, 5)",
        "WaitForHighwaySign(310, 5)", // the prop has no highway component
        "StartCinematicObject(310)",  // nor a cinematic component
        "WaitForEvent()",
        "WaitForEvent({})",
        "WaitForObjectEvent(310)",
        "WaitForAnimationEvent(310, nil)",
    };
    for (const char* script : scripts)
    {
        SCOPED_TRACE(script);
        ASSERT_EQ(RunScript(std::string("after = nil\n") + script + "\nafter = true"), 1);
        EXPECT_FALSE(ScriptBusy());
        EXPECT_TRUE(Boolean("after"));
    }
}

// ---- Cinematics and threads ----

TEST_F(HudScriptFunctionsTest, ASkippedCinematicRunsToItsEndInOneFrame)
{
    SetEnemies(true);
    ASSERT_EQ(RunScript("StartCinematic()\n"
                        "StartInNewThread(function() Wait(100000); helperDone = true end)\n"
                        "Wait(500)\n"
                        "ShowMessageEx('OBJ_ROOF', 3000)\n"
                        "WaitObjectToDie(310)\n"
                        "WaitForEvent('AllEnemiesDead')\n"
                        "WaitForObjectEvent(310, 'NO_SUCH_EVENT')\n"
                        "reached = true\n"
                        "EndCinematic()\n"
                        "Wait(100)\n"
                        "done = true"),
              1);
    EXPECT_EQ(Scripts().GetCinematicThreads().size(), 2u) << "the helper started inside belongs to it";
    Frames(3);
    EXPECT_TRUE(IsNil("reached"));

    Level()->SkipCinematic();
    EXPECT_TRUE(Scripts().GetSkipCinematic());
    Frame();
    EXPECT_TRUE(Boolean("reached"));
    EXPECT_TRUE(Boolean("helperDone"));
    EXPECT_EQ(Level()->GetTextHintTimer(), 0) << "messages are skipped with the cinematic";
    EXPECT_EQ(Level()->GetObjectiveMessageId(), -1);
    EXPECT_TRUE(Scripts().GetCinematicThreads().empty());
    EXPECT_FALSE(Scripts().GetSkipCinematic());
    // Out of the cinematic the waits are real again.
    EXPECT_TRUE(IsNil("done"));
    EXPECT_EQ(ScriptStatus(), 2);
    Frames(4);
    EXPECT_TRUE(Boolean("done"));
}

TEST_F(HudScriptFunctionsTest, StartInNewThreadRunsEachCallAtOnceAndGivesItsReferenceBack)
{
    ASSERT_TRUE(RunChunk("count = 0\n"
                         "function helper() count = count + 1; Wait(100); count = count + 10 end"));
    ASSERT_EQ(RunScript("StartInNewThread(helper)\n"
                        "afterFirst = count\n"
                        "StartInNewThread(helper)\n"
                        "afterSecond = count\n"
                        "StartInNewThread(42)\n"
                        "StartInNewThread()"),
              1);
    // Each call ran the function up to its wait before the caller went on; two references, two
    // threads: the same function twice is not "already running".
    EXPECT_EQ(Number("afterFirst"), 1);
    EXPECT_EQ(Number("afterSecond"), 2);
    EXPECT_FALSE(ScriptBusy());
    EXPECT_EQ(BusyThreads(), 2);
    EXPECT_EQ(RegistryEntriesHolding("helper"), 2);
    Frames(4);
    EXPECT_EQ(Number("count"), 22);
    EXPECT_EQ(BusyThreads(), 0);
    EXPECT_EQ(RegistryEntriesHolding("helper"), 0) << "released once no thread runs them";

    // A function that ends at once gives its reference back at once.
    ASSERT_EQ(RunScript("StartInNewThread(function() quick = true end)"), 1);
    EXPECT_TRUE(Boolean("quick"));

    // With every thread busy the function does not run, and its reference goes too.
    ASSERT_TRUE(RunChunk("function sleeper() Wait(100000) end"));
    for (int i = 0; i < CLuaScriptManager::kThreadCount; ++i)
        RunScript("sleeper()");
    ASSERT_EQ(BusyThreads(), CLuaScriptManager::kThreadCount);
    Scripts().GetThread(0).Stop();
    ASSERT_EQ(RunScript("StartInNewThread(helper); Wait(100000)"), 1);
    EXPECT_EQ(Number("count"), 22) << "no thread was free";
    EXPECT_EQ(RegistryEntriesHolding("helper"), 0);
}

TEST_F(HudScriptFunctionsTest, CinematicObjectsPlayAndTheScriptWaitsTheirLength)
{
    // A 500 ms cinematic of its own (no cutscene) on object 320 of the player's zone.
    constexpr int kCinematic = 320;
    auto* object = new CGameObject(static_cast<short>(kCinematic));
    auto* base = new CComponentBase();
    base->m_id = kCinematic;
    base->m_scale = vector3df(1.0f, 1.0f, 1.0f);
    base->m_visible = true;
    object->InitComponentBase(base, true);
    testsupport::CinematicRecord record;
    record.length = 500;
    const std::vector<std::uint8_t> bytes = record.Write().Data();
    CMemoryStream stream(bytes.data(), static_cast<unsigned>(bytes.size()), false);
    auto* cinematic = new CCinematicComponent(object);
    cinematic->Load(&stream);
    object->AddComponent(cinematic);
    object->SetHomeZone(Zone());
    object->Init(Zone()); // the zone owns it from here on
    Zone()->UpdateAddRemoveLists();
    ASSERT_EQ(Level()->FindObject(kCinematic), object);

    ASSERT_EQ(RunScript("StartCinematicObject(320); done = true"), 1);
    EXPECT_EQ(cinematic->GetTime(), 0);
    EXPECT_TRUE(object->IsEnabled());
    EXPECT_EQ(ScriptStatus(), 2);
    Frames(15); // 495 ms
    EXPECT_TRUE(IsNil("done"));
    Frame();
    EXPECT_TRUE(Boolean("done"));

    ASSERT_EQ(RunScript("EndCinematicObject(320)"), 1);
    EXPECT_EQ(cinematic->GetTime(), -1) << "stopped";
    EXPECT_FALSE(object->IsEnabled());
    ASSERT_EQ(RunScript("StartCinematicObject(320, false); noWait = true"), 1);
    EXPECT_TRUE(Boolean("noWait"));
    EXPECT_EQ(cinematic->GetTime(), 0);
    EXPECT_TRUE(object->IsEnabled());
}

TEST_F(HudScriptFunctionsTest, CinematicFunctionsPutTheLevelInAndOutOfCinematicMode)
{
    ASSERT_EQ(RunScript("StartCinematic(false); Wait(100); EndCinematic(); Wait(100); EndCinematic()"), 1);
    ASSERT_EQ(Scripts().GetCinematicThreads().size(), 1u);
    EXPECT_EQ(Scripts().GetCinematicThreads()[0], ScriptThread());
    Frames(2);
    EXPECT_GT(Level()->GetCinematicFactor(), 0.0f) << "the letterbox comes in";
    Frames(2);
    EXPECT_TRUE(Scripts().GetCinematicThreads().empty());
    // A second EndCinematic with nothing to end is harmless.
    Frames(4);
    EXPECT_FALSE(ScriptBusy());
    EXPECT_TRUE(Scripts().GetCinematicThreads().empty());
}

// ---- Minigames ----

TEST_F(HudScriptFunctionsTest, MinigamesStartAndTheScriptWaitsForTheirEnd)
{
    CMinigameControls minigame;
    ASSERT_EQ(RunScript("RunMinigame('LINE', 'Cut', 500, 'first'); success = IsMinigameSuccess()"), 1);
    EXPECT_TRUE(minigame.started());
    EXPECT_EQ(minigame.GetKindString(), "line");
    EXPECT_EQ(minigame.GetParameter(), "cut");
    EXPECT_EQ(ScriptStatus(), 4);
    EXPECT_EQ(ScriptThread()->GetWaitKind(), 33);
    minigame.updateTime(400);
    Frame();
    EXPECT_TRUE(ScriptBusy());
    minigame.updateTime(100); // the only step's 500 ms are over
    Frame();
    EXPECT_FALSE(ScriptBusy());
    EXPECT_EQ(TypeOf("success"), "boolean");
    EXPECT_FALSE(Boolean("success"));

    // Missing pairs have no time limit: the game never times out.
    ASSERT_EQ(RunScript("RunMinigame('circle', 'x'); ended = true"), 1);
    minigame.updateTime(1000000);
    Frames(2);
    EXPECT_TRUE(ScriptBusy());
    ASSERT_TRUE(RunChunk("timedOut = IsMinigameTimeout()"));
    EXPECT_EQ(TypeOf("timedOut"), "boolean");
    EXPECT_FALSE(Boolean("timedOut"));
    Scripts().Init();
    minigame.reset();

    // A quick-time button with its time limit.
    ASSERT_EQ(RunScript("MinigameButton(100, 200, 300); ended = true"), 1);
    EXPECT_EQ(minigame.GetKindString(), "button");
    minigame.updateTime(300);
    Frame();
    EXPECT_TRUE(Boolean("ended"));

    // Without a kind or a name nothing starts and nothing waits.
    minigame.reset();
    ASSERT_EQ(RunScript("RunMinigame(nil, 'x'); RunMinigame('line', {}); notStarted = true"), 1);
    EXPECT_TRUE(Boolean("notStarted"));
    EXPECT_FALSE(minigame.started());

    // The player enters and leaves the minigame state.
    ASSERT_EQ(RunScript("EnableMinigame(true)"), 1);
    EXPECT_EQ(Component()->state, PlayerComponent::PLAYER_STATE_MINIGAME);
    ASSERT_EQ(RunScript("EnableMinigame(false)"), 1);
    EXPECT_EQ(Component()->state, PlayerComponent::PLAYER_STATE_NORMAL);
}

// ---- Messages, objective and settings ----

TEST_F(HudScriptFunctionsTest, MessagesAndTheObjectiveReadTheLevelsStrings)
{
    // The speaker's position, the player's for id 0, the origin without a speaker.
    ASSERT_EQ(RunScript("ShowMessage('DLG_HELLO', 2500, 310)\n"
                        "ShowMessage('DLG_HELLO', 2500)\n"
                        "ShowMessage('DLG_HELLO', 2500, 9999, true)"),
              1);
    ASSERT_EQ(m_sound.positions.size(), 3u);
    EXPECT_EQ(m_sound.labels[0], "vo_hello");
    EXPECT_EQ(m_sound.positions[0], Object(ScriptLevel::kProp)->GetPosition());
    EXPECT_EQ(m_sound.positions[1], Player()->GetPosition());
    EXPECT_EQ(m_sound.positions[2], vector3df(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(Level()->GetDialogTimer(), 2500);

    // The text hint is the objective unless the script says otherwise.
    ASSERT_EQ(RunScript("ShowMessageEx('OBJ_ROOF', 4000)"), 1);
    EXPECT_EQ(Level()->GetTextHintTimer(), 4000);
    EXPECT_EQ(Level()->GetObjectiveMessageId(), 12);
    ASSERT_EQ(RunScript("HideMessages()"), 1);
    EXPECT_EQ(Level()->GetTextHintTimer(), 0);
    EXPECT_EQ(Level()->GetDialogTimer(), 0);

    struct SCase
    {
        const char* script;
        int objective;
    };
    const SCase cases[] = {
        {"SetObjective('OBJ_ROOF')", 12}, {"SetObjective('NOT_A_STRING')", -1},
        {"SetObjective('DLG_HELLO')", 3}, {"SetObjective()", 3}, // no text: nothing changes
        {"SetObjective({})", 3},                                 // nor for a table
        {"SetObjective(nil)", 3},
    };
    for (const SCase& c : cases)
    {
        ASSERT_EQ(RunScript(c.script), 1);
        EXPECT_EQ(Level()->GetObjectiveMessageId(), c.objective) << c.script;
    }
}

TEST_F(HudScriptFunctionsTest, SettingFlagsAnswerBooleansNeverNil)
{
    CGameSettings settings;
    struct SCase
    {
        bool mainMenuClip;
        bool gyroscope;
    };
    for (const SCase& c : {SCase{false, false}, SCase{true, false}, SCase{false, true}})
    {
        settings.m_bMainMenuClipVisible = c.mainMenuClip;
        settings.m_bGyroscope = c.gyroscope;
        ASSERT_EQ(RunScript("mc = CheckMcVisibility(); gyro = IsGyroOn(); debug = DebugVersion()"), 1);
        for (const char* name : {"mc", "gyro", "debug"})
            EXPECT_EQ(TypeOf(name), "boolean") << name;
        EXPECT_EQ(Boolean("mc"), c.mainMenuClip);
        EXPECT_EQ(Boolean("gyro"), c.gyroscope);
        EXPECT_FALSE(Boolean("debug"));
    }
}

// ---- The Flash user interface ----

/// A touch widget that only keeps its state.
class StateWidget : public FlashEventableObject
{
public:
    explicit StateWidget(int eventId) { m_eventId = eventId; }
    void Move(int, int) override {}
    bool IsPointIn(int, int) const override { return false; }
    void Update() override {}
    void SetPos(int, int) override {}
    vitrel::core::position2d<int> GetPos() const override { return {}; }
};

/// The level with the game's Flash manager in its in-game mode, playing the HUD movie.
class HudFlashFunctionsTest : public HudScriptFunctionsTest
{
protected:
    void SetUp() override
    {
        HudScriptFunctionsTest::SetUp();
        if (HasFatalFailure())
            return;
        testsupport::TempPattern pattern{"hudscript-"};
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        const std::vector<std::uint8_t> movie = testsupport::buildHudMovie();
        std::FILE* file = std::fopen((m_folder + "/HUD_1024.swf").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(movie.data(), 1, movie.size(), file);
        std::fclose(file);

        // The manager reads its movie from the working folder.
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        ASSERT_EQ(chdir(m_folder.c_str()), 0);
        SwfSetFileSystem(nullptr);
        UI_InstallShellServices(SUiShellServices());
        flash = FlashManager::GetInstance();
        flash->Init();
        flash->SetInternalState(1);
        ASSERT_EQ(chdir(cwd), 0);
        ASSERT_NE(flash->GetHud(), nullptr);
        ASSERT_NE(flash->FindEditTextChar("txt_objective"), nullptr);
    }

    void TearDown() override
    {
        if (flash != nullptr)
        {
            flash->SetInternalState(2);
            flash->Release();
        }
        if (!m_folder.empty())
            std::system(("rm -rf '" + m_folder + "'").c_str());
        HudScriptFunctionsTest::TearDown();
    }

    std::string ObjectiveText() const
    {
        flashrt::character* ch = flash->FindEditTextChar("txt_objective");
        return ch != nullptr && ch->is(flashrt::AS_EDIT_TEXT)
                   ? static_cast<flashrt::edit_text_character*>(ch)->get_text().c_str()
                   : "(none)";
    }

    FlashManager* flash = nullptr;
    std::string m_folder;
};

TEST_F(HudFlashFunctionsTest, HideObjectiveTextLeavesTheFieldShownAndEmpty)
{
    ASSERT_EQ(ObjectiveText(), "Reach the roof");
    flashrt::character* field = flash->FindEditTextChar("txt_objective");
    field->set_visible(false);
    ASSERT_EQ(RunScript("HideObjectiveText()"), 1);
    EXPECT_TRUE(field->get_visible());
    EXPECT_EQ(ObjectiveText(), "");
}

TEST_F(HudFlashFunctionsTest, ClipsAreShownHiddenAndMovedByPathLabelOrNumber)
{
    // Widget clips: an idle frame 0, then the labels "fade_in" (frames 1 to 3) and "fade_out" (4 to 6).
    const std::string clip = testsupport::hudWidgetClips().front();
    flashrt::character* ch = flash->FindElement(clip.c_str());
    ASSERT_NE(ch, nullptr);
    struct SCase
    {
        std::string script;
        int frame;
        bool playing;
    };
    const SCase cases[] = {
        {"FlashGotoFrame('" + clip + "', 'fade_out', false)", 4, false},
        {"FlashGotoFrame('" + clip + "', 1)", 1, true},
        {"FlashGotoFrame('" + clip + "', 4.9, false)", 4, false},
        {"FlashGotoFrame('" + clip + "', 'fade_in', nil)", 1, false},
        {"FlashGotoFrame('" + clip + "', 'no_such_label', true)", 1, false}, // stays
        {"FlashGotoFrame(nil, 2, true)", 1, false},                          // no clip
    };
    for (const SCase& c : cases)
    {
        ASSERT_EQ(RunScript(c.script), 1);
        EXPECT_EQ(ch->get_current_frame(), c.frame) << c.script;
        EXPECT_EQ(ch->get_play_state(), c.playing ? flashrt::character::PLAY : flashrt::character::STOP)
            << c.script;
    }

    ASSERT_EQ(RunScript("FlashSetVisible('" + clip + "', false)"), 1);
    EXPECT_FALSE(ch->get_visible());
    ASSERT_EQ(RunScript("FlashSetVisible('" + clip + "', 0)"), 1) << "0 is true";
    EXPECT_TRUE(ch->get_visible());
    ASSERT_EQ(RunScript("FlashSetVisible('" + clip + "')"), 1);
    EXPECT_FALSE(ch->get_visible());
}

TEST_F(HudFlashFunctionsTest, HudButtonsPointerAndSniperModeReachTheHud)
{
    StateWidget fire(1);
    StateWidget other(7);
    for (StateWidget* widget : {&fire, &other})
    {
        if (flash->GetEvManager()->GetObject(widget->GetEventId()) == nullptr)
            flash->GetEvManager()->Add(widget);
        widget->SetState(FlashEventableObject::STATE_NORMAL);
    }
    ASSERT_EQ(RunScript("ShowHUDButton(1, false); ShowHUDButton(7, false)"), 1);
    EXPECT_FALSE(flash->IsButtonVisible(1));
    EXPECT_FALSE(flash->IsButtonVisible(7));
    EXPECT_FALSE(Component()->fireButtonWasVisible) << "the player keeps the fire button's state";
    ASSERT_EQ(RunScript("ShowHUDButton(1, true); ShowHUDButton(7, true)"), 1);
    EXPECT_TRUE(flash->IsButtonVisible(1));
    EXPECT_TRUE(Component()->fireButtonWasVisible);
    flash->GetEvManager()->Remove(&fire);
    flash->GetEvManager()->Remove(&other);

    Menus::HudState* hud = flash->GetHud();
    ASSERT_EQ(RunScript("EnableObjectivePointer(true); EnableSniperMode(1)"), 1);
    EXPECT_TRUE(hud->GetRadar().IsShowingObjective());
    EXPECT_TRUE(hud->IsSniperMode());
    ASSERT_EQ(RunScript("EnableObjectivePointer(false); EnableSniperMode(false)"), 1);
    EXPECT_FALSE(hud->GetRadar().IsShowingObjective());
    EXPECT_FALSE(hud->IsSniperMode());

    // The radar points to the object and its objective is enabled; a missing object changes
    // nothing.
    ASSERT_EQ(RunScript("SetTargetObjective(310)"), 1);
    EXPECT_EQ(hud->GetRadar().GetObjective(), Object(ScriptLevel::kProp)->GetPosition());
    EXPECT_TRUE(hud->GetRadar().IsObjectiveEnabled());
    ASSERT_EQ(RunScript("SetTargetObjective(9999)"), 1);
    EXPECT_EQ(hud->GetRadar().GetObjective(), Object(ScriptLevel::kProp)->GetPosition());
}

} // namespace
} // namespace scripttest

// Level script functions on the HUD, minigames, cinematics and waits.
//
// The waiting functions suspend their script thread by yielding (kind 2: milliseconds; kind 3: a
// predicate's argument and the predicate, both light userdata; kind 4: an event name and
// optionally an object id); the host resumes the thread when the wait ends. A skippable function
// returns at once, doing nothing, while its thread belongs to a cinematic being skipped.

#include "game/actors/CAnimationComponent.h"
#include "game/actors/CMotionComponent.h"
#include "game/actors/CPlayerControl.h"
#include "game/actors/HealthComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/combat/CAIController.h"
#include "game/fx/CCinematicComponent.h"
#include "game/level/CHighwayComponent.h"
#include "game/level/CLevel.h"
#include "game/level/CPlayerObjectiveComponent.h"
#include "game/level/CWayPointObject.h"
#include "game/objects/CComponentCinematic.h"
#include "game/objects/CGameObject.h"
#include "game/script/CLuaScriptManager.h"
#include "game/script/functions/ScriptArgs.h"
#include "game/script/functions/ScriptFunctionLibrary.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CGameSettings.h"
#include "game/shop/CTrophyManager.h"
#include "game/ui/hud/CMinigameControls.h"
#include "game/ui/hud/HudRadar.h"
#include "game/ui/hud/HudState.h"
#include "game/ui/menus/CStrings.h"
#include "game/ui/menus/FlashEventManager.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/widgets/FlashButton.h"
#include "game/ui/menus/UiShellServices.h"

#include <lua.hpp>

#include <cstdint>
#include <string>

namespace
{

using vector3df = vitrel::core::vector3d<float>;
using Predicate = bool (*)(void*);

// The HUD's fire button; its visibility is also kept by the player.
constexpr int kFireButton = 1;
// Used by WaitForLookAround when the script gives no threshold of its own.
constexpr int kDefaultLookAroundAngle = 70;
const char* const kObjectiveText = "txt_objective";

// ---- Yields ----

int YieldTime(lua_State* L, int ms)
{
    // Empties the stack so that just the kind and its operand remain. This also drops the script's
    // arguments, so a caller must have read or copied all it needs from them.
    lua_settop(L, 0);
    lua_pushinteger(L, 2);
    lua_pushinteger(L, ms);
    return lua_yield(L, 2);
}

int YieldPredicate(lua_State* L, void* argument, Predicate predicate)
{
    // Light userdata are bare pointers that Lua neither owns nor keeps alive. Whatever `argument`
    // points to has to exist for as long as the predicate may be tested.
    lua_settop(L, 0);
    lua_pushinteger(L, 3);
    lua_pushlightuserdata(L, argument);
    lua_pushlightuserdata(L, reinterpret_cast<void*>(predicate));
    return lua_yield(L, 3);
}

// `name` may point into the arguments, which the yield drops: it is copied first.
int YieldEvent(lua_State* L, const std::string& name)
{
    lua_settop(L, 0);
    lua_pushinteger(L, 4);
    // Lua makes its own copy of the characters, so the caller's string may go away once the thread
    // is suspended.
    lua_pushlstring(L, name.data(), name.size());
    return lua_yield(L, 2);
}

// The same event wait with a third value, which ties it to one object. The id is passed as a plain
// number, so the object need not be loaded.
int YieldObjectEvent(lua_State* L, const std::string& name, int objectId)
{
    lua_settop(L, 0);
    lua_pushinteger(L, 4);
    lua_pushlstring(L, name.data(), name.size());
    lua_pushinteger(L, objectId);
    return lua_yield(L, 3);
}

// ---- Lookups ----

CLevel* Level()
{
    return CLevel::GetLevel();
}

PlayerComponent* Player()
{
    CLevel* level = Level();
    return level != nullptr ? level->GetPlayerComponent() : nullptr;
}

Menus::HudState* Hud()
{
    return FlashManager::GetInstance()->GetHud();
}

template <class T>
T* ComponentOf(CGameObject* object, int type)
{
    // Accepts a null object, so callers can pass the result of an argument lookup straight in. The
    // cast is not checked at run time: `type` must be the id that belongs to T.
    return object != nullptr ? static_cast<T*>(object->GetComponent(type)) : nullptr;
}

CTrophyManager* Trophies()
{
    // Null while there is no progress object, for instance before it has been created.
    return CGameProgress::Singleton != nullptr ? CGameProgress::Singleton->GetTrophyManager() : nullptr;
}

// ---- Predicates ----

// The object waits carry the object's id, not its component: a zone that unloads the object
// deletes it while the thread waits. The component is looked up again at each test; while the
// object is gone the wait goes on (as an event wait on an unloaded object does), and it follows the
// object again when a reload brings it back.

void* IdArgument(int objectId)
{
    // The id itself is stored in the pointer's bits and the pointer is never dereferenced: id 42
    // becomes the address 0x2a, and WaitedComponent turns it back into 42. Going through intptr_t
    // keeps the integer and the pointer the same width.
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(objectId));
}

template <class T>
T* WaitedComponent(void* idArgument, int type)
{
    // Nothing is kept between tests. A missing level, object or component all give null, which the
    // predicates below report as not finished.
    CLevel* level = Level();
    const int id = static_cast<int>(reinterpret_cast<std::intptr_t>(idArgument));
    return ComponentOf<T>(level != nullptr ? level->FindObject(id) : nullptr, type);
}

bool ObjectAnimationFinished(void* id)
{
    auto* animation = WaitedComponent<CAnimationComponent>(id, CAnimationComponent::kType);
    return animation != nullptr && CAnimationComponent::IsCurrentAnimationFinished(animation);
}

// Motion and rotation are tested separately on the same component, so a script can wait for a move
// to end while the object is still turning, or the other way round.
bool ObjectMotionFinished(void* id)
{
    auto* motion = WaitedComponent<CMotionComponent>(id, CMotionComponent::kType);
    return motion != nullptr && CMotionComponent::IsMotionFinished(motion);
}

bool ObjectRotationFinished(void* id)
{
    auto* motion = WaitedComponent<CMotionComponent>(id, CMotionComponent::kType);
    return motion != nullptr && CMotionComponent::IsRotationFinished(motion);
}

bool ObjectDead(void* id)
{
    auto* health = WaitedComponent<CHealthComponent>(id, CHealthComponent::kType);
    // An object that has been unloaded does not count as dead: without its health component the
    // answer is false and the thread keeps waiting.
    return health != nullptr && CHealthComponent::IsObjectDead(health);
}

} // namespace

/// The predicate of WaitForMCNormalState: the player component's state is 0 (normal). The
/// argument is not used.
bool IsInNormalState(void* /*unused*/)
{
    // Without a player component the answer is false, so the wait lasts until a player exists and
    // is in the normal state.
    PlayerComponent* player = Player();
    return player != nullptr && player->state == PlayerComponent::PLAYER_STATE_NORMAL;
}

namespace
{

// ---- HUD, messages and Flash ----

int ShowMessage(lua_State* L)
{
    if (ScriptArgs::SkipMode())
        return 0;
    const char* name = ScriptArgs::String(L, 1);
    if (name == nullptr)
        return 0;
    const int ms = ScriptArgs::Int(L, 2);
    CGameObject* speaker = ScriptArgs::Object(L, 3);
    // The speaker is optional. Without one the message is given the world origin as its position.
    const vector3df position = speaker != nullptr ? speaker->GetPosition() : vector3df(0.0f, 0.0f, 0.0f);
    Level()->ShowMessage(name, ms, position, ScriptArgs::Bool(L, 4, false));
    return 0;
}

int ShowMessageEx(lua_State* L)
{
    if (ScriptArgs::SkipMode())
        return 0;
    const char* name = ScriptArgs::String(L, 1);
    if (name == nullptr)
        return 0;
    Level()->ShowMessageEx(name, ScriptArgs::Int(L, 2), ScriptArgs::Bool(L, 3, false),
                           ScriptArgs::Bool(L, 4, true));
    return 0;
}

// Does not test for skipping, unlike the functions that show messages, so a message already on
// screen can still be removed while a cinematic is being skipped.
int HideMessages(lua_State* /*L*/)
{
    Level()->HideMessages();
    return 0;
}

int ShowStatusMessage(lua_State* L)
{
    if (ScriptArgs::SkipMode())
        return 0;
    const char* name = ScriptArgs::String(L, 1);
    if (name != nullptr)
        Level()->ShowStatusMessage(name);
    return 0;
}

int SetInterfaceTarget(lua_State* L)
{
    // The first argument has two readings: a negative number such as -1 removes the target, and
    // anything else is looked up as a waypoint. An unknown waypoint leaves the current target in
    // place.
    if (ScriptArgs::Int(L, 1) < 0)
    {
        Level()->RemoveTarget();
        return 0;
    }
    if (CWayPointObject* waypoint = ScriptArgs::WayPoint(L, 1))
        Level()->SetInterfaceTarget(waypoint->m_position);
    return 0;
}

int ShowQuickHint(lua_State* L)
{
    if (ScriptArgs::SkipMode())
        return 0;
    const char* text = ScriptArgs::String(L, 1);
    Menus::HudState* hud = Hud();
    if (text == nullptr || hud == nullptr)
        return 0;
    // The text lives on the script's stack; the HUD gets its own copy.
    const std::string copy = text;
    hud->ShowQuickHint(copy.c_str());
    return 0;
}

int ShowUIHint(lua_State* L)
{
    const int id = ScriptArgs::Int(L, 1);
    const bool show = ScriptArgs::Bool(L, 2);
    // Has no skip test, so a script can still take a hint away during a skipped cinematic.
    if (Menus::HudState* hud = Hud())
        hud->ShowUIHint(id, show);
    return 0;
}

int SetObjective(lua_State* L)
{
    const char* name = ScriptArgs::String(L, 1);
    if (name == nullptr)
        return 0;
    // The level's own string pack is the one made current for this lookup.
    CLevel::SLevelString entry;
    // A name that is not found sets the id to -1, which replaces the previous objective instead of
    // keeping it.
    Level()->SetObjectiveMessageId(CLevel::FindLevelString(name, entry) ? entry.id : -1);
    return 0;
}

int HideObjectiveText(lua_State* /*L*/)
{
    FlashManager* flash = FlashManager::GetInstance();
    flash->SetText(kObjectiveText, "", false);
    // The field itself is kept visible; it is only its text that is replaced.
    flash->SetVisible(kObjectiveText, true, false);
    return 0;
}

int SetTargetObjective(lua_State* L)
{
    CGameObject* object = ScriptArgs::Object(L, 1);
    if (object == nullptr)
        return 0;
    // The two steps are independent. The HUD receives the object's position, and an object that
    // also has an objective component is made the current objective through it.
    if (Menus::HudState* hud = Hud())
        hud->SetTargetObjective(object->GetPosition());
    if (auto* objective = ComponentOf<CPlayerObjectiveComponent>(object, CPlayerObjectiveComponent::Id))
        objective->SetAsCurrentObjective();
    return 0;
}

int EnableObjectivePointer(lua_State* L)
{
    const bool enable = ScriptArgs::Bool(L, 1);
    if (Menus::HudState* hud = Hud())
    {
        // Showing and enabling are separate switches on the radar. They are set together here so
        // that the pointer is never left half on.
        hud->GetRadar().ShowObjective(enable);
        hud->GetRadar().EnableObjective(enable);
    }
    return 0;
}

int ShowHUDButton(lua_State* L)
{
    const int widget = ScriptArgs::Int(L, 1);
    const bool visible = ScriptArgs::Bool(L, 2);
    FlashManager::GetInstance()->SetButtonVisible(widget, visible);
    // The player keeps its own record of the fire button's visibility. It is updated here so that
    // it agrees with what the script has just set; other buttons have no such record.
    if (widget == kFireButton)
        if (PlayerComponent* player = Player())
            player->fireButtonWasVisible = visible;
    return 0;
}

int EnableSniperMode(lua_State* L)
{
    if (Menus::HudState* hud = Hud())
        hud->EnableSniperMode(ScriptArgs::Bool(L, 1));
    return 0;
}

int FlashSetVisible(lua_State* L)
{
    const char* path = ScriptArgs::String(L, 1);
    if (path == nullptr)
        return 0;
    FlashManager::GetInstance()->SetVisible(path, ScriptArgs::Bool(L, 2), false);
    return 0;
}

int FlashGotoFrame(lua_State* L)
{
    const char* path = ScriptArgs::String(L, 1);
    if (path == nullptr)
        return 0;
    // The test below uses lua_type because lua_isstring also accepts numbers: frame 12 would then
    // be looked up as the label "12". Playing from the chosen frame is the default.
    const bool play = ScriptArgs::Bool(L, 3, true);
    // A string names a frame label; anything else is read as a frame number.
    if (ScriptArgs::Has(L, 2) && lua_type(L, 2) == LUA_TSTRING)
        FlashManager::GetInstance()->GotoFrame(path, lua_tostring(L, 2), play);
    else
        FlashManager::GetInstance()->GotoFrame(path, ScriptArgs::Int(L, 2), play);
    return 0;
}

// The current string table's id of `name`; the two text queues only look their entry up.
void LookUpCurrentString(const char* name)
{
    if (const CStrings* strings = UI_GetCurrentStrings())
        (void)strings->GetStringIdFromName(name);
}

int TypeWriterAddText(lua_State* L)
{
    if (ScriptArgs::SkipMode())
        return 0;
    if (const char* name = ScriptArgs::String(L, 1))
        LookUpCurrentString(name);
    return 0;
}

int TextQueueAddText(lua_State* L)
{
    const char* name = ScriptArgs::String(L, 1);
    (void)ScriptArgs::Int(L, 2);
    (void)ScriptArgs::Int(L, 3);
    (void)ScriptArgs::Int(L, 4);
    if (name != nullptr)
        LookUpCurrentString(name);
    return 0;
}

int HideFingerSlideTrace(lua_State* /*L*/)
{
    Level()->HideFingerSlideTrace();
    return 0;
}

int CheckMcVisibility(lua_State* L)
{
    // Without a settings object the result is false, not nil, so the script gets a boolean in both
    // cases.
    lua_pushboolean(L,
                    CGameSettings::Singleton != nullptr && CGameSettings::Singleton->m_bMainMenuClipVisible);
    return 1;
}

int IsGyroOn(lua_State* L)
{
    lua_pushboolean(L, CGameSettings::Singleton != nullptr && CGameSettings::Singleton->m_bGyroscope);
    return 1;
}

int DebugVersion(lua_State* L)
{
    // Constant, so a script that branches on it takes the path meant for non-debug builds.
    lua_pushboolean(L, 0);
    return 1;
}

// ---- Minigames ----

int EnableMinigame(lua_State* L)
{
    if (PlayerComponent* player = Player())
        player->EnableMinigame(ScriptArgs::Bool(L, 1));
    return 0;
}

int RunMinigame(lua_State* L)
{
    CMinigameControls* minigame = CMinigameControls::Singleton;
    const char* kind = ScriptArgs::String(L, 1);
    const char* name = ScriptArgs::String(L, 2);
    // When the controls or a required name are missing, the function returns without yielding, so
    // the script goes straight on and no end event is awaited.
    if (minigame == nullptr || kind == nullptr || name == nullptr)
        return 0;
    // Copies: the texts live on this thread's stack, which the yield below empties.
    const std::string kindText = kind;
    const std::string nameText = name;
    int durations[3];
    std::string texts[3];
    for (int pair = 0; pair < 3; ++pair)
    {
        // The three pairs occupy arguments 3 and 4, 5 and 6, 7 and 8. A duration left out becomes
        // -1, so a script may give fewer than three pairs.
        durations[pair] = ScriptArgs::Int(L, 3 + 2 * pair, -1);
        texts[pair] = ScriptArgs::String(L, 4 + 2 * pair, "");
    }
    minigame->start(kindText.c_str(), nameText.c_str(), durations[0], texts[0].c_str(), durations[1],
                    texts[1].c_str(), durations[2], texts[2].c_str());
    // The thread sleeps until the event that marks the end of the minigame. The script can then
    // ask IsMinigameSuccess and IsMinigameTimeout how it went.
    return YieldEvent(L, "MinigameEnd");
}

int MinigameButton(lua_State* L)
{
    CMinigameControls* minigame = CMinigameControls::Singleton;
    if (minigame == nullptr)
        return 0;
    // The third argument is optional and defaults to -1. The end is announced by the same event as
    // for RunMinigame, so the same two result functions serve both.
    minigame->startButton(ScriptArgs::Int(L, 1), ScriptArgs::Int(L, 2), ScriptArgs::Int(L, 3, -1));
    return YieldEvent(L, "MinigameEnd");
}

int IsMinigameSuccess(lua_State* L)
{
    // Returns no value without the controls. The script sees nil, which a Lua condition treats as
    // false.
    if (CMinigameControls::Singleton == nullptr)
        return 0;
    lua_pushboolean(L, CMinigameControls::Singleton->success());
    return 1;
}

int IsMinigameTimeout(lua_State* L)
{
    if (CMinigameControls::Singleton == nullptr)
        return 0;
    lua_pushboolean(L, CMinigameControls::Singleton->timeout());
    return 1;
}

int MinigameBadCopStart(lua_State* /*L*/)
{
    // Tells the trophy manager alone that an interrogation has begun; it starts no minigame.
    // MinigameBadCopEnd is the matching call.
    if (CTrophyManager* trophies = Trophies())
        trophies->OnInterrogationStart();
    return 0;
}

int MinigameBadCopEnd(lua_State* /*L*/)
{
    if (CTrophyManager* trophies = Trophies())
        trophies->OnInterrogationEnd();
    return 0;
}

// ---- Cinematics and threads ----

int StartCinematic(lua_State* L)
{
    if (ScriptArgs::SkipMode())
        return 0;
    Level()->StartCinematic(vector3df(0.0f, 0.0f, 0.0f), -1.0f, ScriptArgs::Bool(L, 1, true));
    return 0;
}

int EndCinematic(lua_State* L)
{
    // Runs even while the thread is being skipped. StartCinematic may have run before the skip
    // began, and its cinematic still has to be closed.
    Level()->EndCinematic(ScriptArgs::Bool(L, 1, true));
    return 0;
}

int StartCinematicObject(lua_State* L)
{
    if (ScriptArgs::SkipMode())
        return 0;
    auto* cinematic = ComponentOf<CCinematicComponent>(ScriptArgs::Object(L, 1), CCinematicComponent::Id);
    if (cinematic == nullptr)
        return 0;
    // Waiting is the default; a script passes false to go on while the object's cinematic plays.
    const bool wait = ScriptArgs::Bool(L, 2, true);
    cinematic->Enable(true, true);
    if (!wait)
        return 0;
    const CComponentCinematic* record = cinematic->GetRecord();
    // The record's length is used as milliseconds. Without a record the thread still yields, but
    // with a wait of 0.
    return YieldTime(L, record != nullptr ? record->m_length : 0);
}

int EndCinematicObject(lua_State* L)
{
    // Not skippable, for the same reason as EndCinematic: what was enabled before the skip must
    // still be disabled.
    if (auto* cinematic = ComponentOf<CCinematicComponent>(ScriptArgs::Object(L, 1), CCinematicComponent::Id))
        cinematic->Enable(false, true);
    return 0;
}

int StartInNewThread(lua_State* L)
{
    CLuaScriptManager* host = CLuaScriptManager::Singleton;
    if (host == nullptr || !ScriptArgs::Has(L, 1) || !lua_isfunction(L, 1))
        return 0;
    // luaL_ref takes the value on top of the stack, so any arguments after the function are
    // dropped first to leave the function there.
    lua_settop(L, 1);
    // The registry reference keeps the function from being garbage collected after the stack is
    // cleared, and gives the host a number by which to find it.
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_settop(L, 0);
    host->StartFunction(ref, 0, nullptr);
    // Each call makes its own reference; it goes once the thread that runs it (if any) is free.
    host->ReleaseFuncRef(ref);
    // There is no yield here, so the calling script continues without waiting for the new thread
    // to end.
    return 0;
}

// ---- Waits ----

int Wait(lua_State* L)
{
    if (ScriptArgs::SkipMode())
        return 0;
    // A time of 0 still goes through the yield, so the script is suspended even then.
    return YieldTime(L, ScriptArgs::Int(L, 1));
}

int WaitForEvent(lua_State* L)
{
    if (ScriptArgs::SkipMode())
        return 0;
    const char* name = ScriptArgs::String(L, 1);
    if (name == nullptr)
        return 0;
    // If no enemies are left when the script gets here, the event may already have passed and the
    // thread could wait for ever, so it goes on at once. A missing AI controller counts as no
    // enemies.
    if (std::string(name) == "AllEnemiesDead" &&
        (CAIController::Singleton == nullptr || CAIController::Singleton->GetEnemyCount() == 0))
        return 0;
    return YieldEvent(L, name);
}

int WaitForObjectEvent(lua_State* L)
{
    if (ScriptArgs::SkipMode())
        return 0;
    const char* name = ScriptArgs::String(L, 2);
    if (name == nullptr)
        return 0;
    // The object id is argument 1 and the event name argument 2. The id is not looked up, so the
    // wait can start before the object is loaded.
    return YieldObjectEvent(L, name, ScriptArgs::Int(L, 1));
}

int WaitForAnimationEvent(lua_State* L)
{
    // Events raised by animations are awaited like any other object event, with the same
    // arguments.
    return WaitForObjectEvent(L);
}

// The object of argument 1 needs the component of `type`; the wait then follows the object by id.
int WaitOnObject(lua_State* L, int type, Predicate predicate)
{
    if (ScriptArgs::SkipMode())
        return 0;
    // A missing object or component matters only at this point, where it means no wait at all.
    // Once the wait has begun, the same absence keeps the thread waiting.
    CGameObject* object = ScriptArgs::Object(L, 1);
    if (object == nullptr || object->GetComponent(type) == nullptr)
        return 0;
    // Argument 1 is read again, this time as a plain number, because the id is what the predicate
    // expects and not the object found above.
    return YieldPredicate(L, IdArgument(ScriptArgs::Int(L, 1)), predicate);
}

int WaitForAnimationEnd(lua_State* L)
{
    // The component type passed here has to be the one that the predicate looks up. Otherwise the
    // check at the start would say nothing about what is tested later.
    return WaitOnObject(L, CAnimationComponent::kType, &ObjectAnimationFinished);
}

int WaitObjectMotion(lua_State* L)
{
    return WaitOnObject(L, CMotionComponent::kType, &ObjectMotionFinished);
}

int WaitObjectRotation(lua_State* L)
{
    return WaitOnObject(L, CMotionComponent::kType, &ObjectRotationFinished);
}

int WaitObjectToDie(lua_State* L)
{
    // An object without a health component does not hold up the script, since it could never be
    // reported dead.
    return WaitOnObject(L, CHealthComponent::kType, &ObjectDead);
}

int WaitForMCNormalState(lua_State* L)
{
    if (ScriptArgs::SkipMode())
        return 0;
    // The predicate ignores its argument and finds the player itself, so null is enough.
    return YieldPredicate(L, nullptr, &IsInNormalState);
}

int WaitForButtonPress(lua_State* L)
{
    if (ScriptArgs::SkipMode())
        return 0;
    const int id = ScriptArgs::Int(L, 1);
    FlashEventManager* events = FlashManager::GetInstance()->GetEvManager();
    FlashEventableObject* widget = events != nullptr ? events->GetObject(id) : nullptr;
    // With the interface hidden or the widget missing, no press could come and the script would be
    // stuck, so it goes on at once.
    if (CLevel::s_bHideInterface || widget == nullptr)
        return 0;
    // The widget pointer itself is the argument here, not an id as in the object waits, so the
    // widget has to exist for the whole wait.
    return YieldPredicate(L, widget, &FlashButton::IsButtonPressed);
}

int WaitForLookAround(lua_State* L)
{
    if (ScriptArgs::SkipMode())
        return 0;
    PlayerComponent* player = Player();
    if (player == nullptr)
        return 0;
    // The threshold and the counting flag are set before the yield, because the predicate is given
    // only the player and has no other way to learn the script's value.
    player->lookAroundThreshold = ScriptArgs::Int(L, 1, kDefaultLookAroundAngle);
    player->lookAroundCounting = true;
    return YieldPredicate(L, player, &CPlayerControl::CheckForLookAround);
}

int WaitForHighwaySign(lua_State* L)
{
    auto* highway = ComponentOf<CHighwayComponent>(ScriptArgs::Object(L, 1), CHighwayComponent::Id);
    if (highway == nullptr)
        return 0;
    // The component is told which sign is meant before the thread is suspended; the event name
    // yielded below does not carry the sign's number.
    highway->WaitForSign(ScriptArgs::Int(L, 2));
    return YieldEvent(L, "HighwaySign");
}

int WaitDogFight(lua_State* L)
{
    // Takes no arguments and has no skip test, so it waits for the event even while a cinematic is
    // being skipped.
    return YieldEvent(L, "DogFightEnd");
}

} // namespace

void AddHudScriptFunctions(ScriptFunctionTable& table)
{
    // HUD, messages and Flash.
    table.Add("ShowMessage", &ShowMessage);
    // The strings are what scripts call and must stay as they are. The predicates are not
    // registered: they take a plain pointer instead of a Lua state and are reached only through
    // the waiting functions.
    table.Add("ShowMessageEx", &ShowMessageEx);
    table.Add("HideMessages", &HideMessages);
    table.Add("SetObjective", &SetObjective);
    table.Add("HideObjectiveText", &HideObjectiveText);
    table.Add("SetTargetObjective", &SetTargetObjective);
    table.Add("EnableObjectivePointer", &EnableObjectivePointer);
    table.Add("ShowHUDButton", &ShowHUDButton);
    table.Add("ShowStatusMessage", &ShowStatusMessage);
    table.Add("SetInterfaceTarget", &SetInterfaceTarget);
    table.Add("ShowQuickHint", &ShowQuickHint);
    table.Add("ShowUIHint", &ShowUIHint);
    table.Add("WaitForButtonPress", &WaitForButtonPress);
    table.Add("EnableSniperMode", &EnableSniperMode);
    table.Add("FlashSetVisible", &FlashSetVisible);
    table.Add("FlashGotoFrame", &FlashGotoFrame);
    table.Add("TypeWriterAddText", &TypeWriterAddText);
    table.Add("TextQueueAddText", &TextQueueAddText);
    table.Add("HideFingerSlideTrace", &HideFingerSlideTrace);
    table.Add("CheckMcVisibility", &CheckMcVisibility);
    table.Add("IsGyroOn", &IsGyroOn);
    table.Add("DebugVersion", &DebugVersion);
    // Minigames.
    table.Add("EnableMinigame", &EnableMinigame);
    table.Add("RunMinigame", &RunMinigame);
    table.Add("MinigameButton", &MinigameButton);
    table.Add("IsMinigameSuccess", &IsMinigameSuccess);
    table.Add("IsMinigameTimeout", &IsMinigameTimeout);
    table.Add("MinigameBadCopStart", &MinigameBadCopStart);
    table.Add("MinigameBadCopEnd", &MinigameBadCopEnd);
    // Cinematics and threads.
    table.Add("StartCinematic", &StartCinematic);
    table.Add("EndCinematic", &EndCinematic);
    table.Add("StartCinematicObject", &StartCinematicObject);
    table.Add("EndCinematicObject", &EndCinematicObject);
    table.Add("StartInNewThread", &StartInNewThread);
    // Waits.
    table.Add("Wait", &Wait);
    table.Add("WaitForEvent", &WaitForEvent);
    table.Add("WaitForObjectEvent", &WaitForObjectEvent);
    table.Add("WaitForAnimationEvent", &WaitForAnimationEvent);
    table.Add("WaitForAnimationEnd", &WaitForAnimationEnd);
    table.Add("WaitObjectMotion", &WaitObjectMotion);
    table.Add("WaitObjectRotation", &WaitObjectRotation);
    table.Add("WaitObjectToDie", &WaitObjectToDie);
    table.Add("WaitForMCNormalState", &WaitForMCNormalState);
    table.Add("WaitForLookAround", &WaitForLookAround);
    table.Add("WaitForHighwaySign", &WaitForHighwaySign);
    table.Add("WaitDogFight", &WaitDogFight);
}

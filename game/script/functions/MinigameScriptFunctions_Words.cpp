// Level script functions of the interrogation and crane minigames.
#include "game/script/functions/ScriptArgs.h"
#include "game/script/functions/ScriptFunctionLibrary.h"
#include "game/ui/hud/CMinigameControls.h"

#include <lua.hpp>

#include <string>

namespace
{

/// Waits for the global event of that name; the arguments are dropped by the yield.
int YieldMinigameEnd(lua_State* L)
{
    static const std::string kMinigameEnd = "MinigameEnd";
    // Clearing the stack first leaves exactly two values, the wait kind and the event name, which
    // lua_yield hands to whoever resumed the thread.
    lua_settop(L, 0);
    lua_pushinteger(L, 4);
    lua_pushlstring(L, kMinigameEnd.data(), kMinigameEnd.size());
    return lua_yield(L, 2);
}

// Returns without yielding, so the script runs on during the words game and can call
// SetInterrogationProgress, GetUsefulWordsCount and StopInterrogation in the meantime.
int StartInterrogation(lua_State* L)
{
    CMinigameControls* minigame = CMinigameControls::Singleton;
    if (minigame == nullptr)
        return 0;
    // The default covers a missing eighth argument and one that is neither text nor number, so the
    // std::string is never built from a null pointer.
    const std::string name = ScriptArgs::String(L, 8, "MINIGAME");
    minigame->startWords(ScriptArgs::Int(L, 1), ScriptArgs::Int(L, 2), ScriptArgs::Int(L, 3),
                         ScriptArgs::Int(L, 4), ScriptArgs::Int(L, 5), ScriptArgs::Int(L, 6),
                         ScriptArgs::Int(L, 7), name.c_str());
    return 0;
}

int StopInterrogation(lua_State* /*L*/)
{
    if (CMinigameControls::Singleton != nullptr)
        CMinigameControls::Singleton->stopWords();
    return 0;
}

int SetInterrogationProgress(lua_State* L)
{
    if (CMinigameControls::Singleton != nullptr)
        CMinigameControls::Singleton->setProgress(ScriptArgs::Int(L, 1), ScriptArgs::Int(L, 2));
    return 0;
}

int GetUsefulWordsCount(lua_State* L)
{
    const int count =
        CMinigameControls::Singleton != nullptr ? CMinigameControls::Singleton->getUsefulWordsCount() : 0;
    // Without the minigame the script still receives a number, 0, and can compare it without
    // testing for nil.
    lua_pushinteger(L, count);
    return 1;
}

int StartCrane(lua_State* L)
{
    CMinigameControls* minigame = CMinigameControls::Singleton;
    // Leaves before the yield: nothing was started, so the thread must not be suspended for an end
    // event.
    if (minigame == nullptr)
        return 0;
    // Copies: the texts live on this thread's stack, which the yield below empties.
    const std::string texts[3] = {ScriptArgs::String(L, 3, ""), ScriptArgs::String(L, 4, ""),
                                  ScriptArgs::String(L, 5, "")};
    minigame->startCrane(ScriptArgs::Int(L, 1), ScriptArgs::Int(L, 2), texts[0].c_str(), texts[1].c_str(),
                         texts[2].c_str());
    // A C function must return lua_yield's result directly, so it is passed straight up from the
    // helper.
    return YieldMinigameEnd(L);
}

} // namespace

void AddMinigameWordsScriptFunctions(ScriptFunctionTable& table)
{
    table.Add("StartInterrogation", &StartInterrogation);
    table.Add("StopInterrogation", &StopInterrogation);
    table.Add("SetInterrogationProgress", &SetInterrogationProgress);
    table.Add("GetUsefulWordsCount", &GetUsefulWordsCount);
    table.Add("StartCrane", &StartCrane);
}

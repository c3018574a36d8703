// Level script functions of the quick-tap minigame.

#include "game/script/functions/ScriptArgs.h"
#include "game/script/functions/ScriptFunctionLibrary.h"
#include "game/ui/hud/QuickTapMinigame.h"

#include <lua.hpp>

namespace
{

/// Suspends the calling thread until the named game event (wait kind 4).
int YieldEvent(lua_State* L, const char* name)
{
    lua_settop(L, 0);
    lua_pushinteger(L, 4);
    lua_pushstring(L, name);
    return lua_yield(L, 2);
}

// RunQuickTapMinigame(twoButtons, time, goal): starts the game and waits for its end. Without the
// HUD's game nothing starts and the script goes on at once rather than waiting for an end that
// never comes.
int RunQuickTapMinigame(lua_State* L)
{
    QuickTapMinigame* game = QuickTapMinigame::Singleton;
    if (game == nullptr)
        return 0;
    game->StartGame(ScriptArgs::Bool(L, 1), ScriptArgs::Int(L, 2), ScriptArgs::Int(L, 3));
    return YieldEvent(L, "MinigameEnd");
}

int IsQuickTapMinigameSuccess(lua_State* L)
{
    if (QuickTapMinigame::Singleton == nullptr)
        return 0;
    lua_pushboolean(L, QuickTapMinigame::Singleton->GetResult());
    return 1;
}

} // namespace

void AddMinigameScriptFunctions(ScriptFunctionTable& table)
{
    table.Add("RunQuickTapMinigame", &RunQuickTapMinigame);
    table.Add("IsQuickTapMinigameSuccess", &IsQuickTapMinigameSuccess);
}

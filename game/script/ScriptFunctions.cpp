#include "game/script/ScriptFunctions.h"

void RegisterScriptFunctions()
{
    // The script function library registers its host functions here, each with
    // CLuaScriptManager::RegisterCFunction under its own name.
}

// Level script functions on sounds and music.

#include "game/script/functions/ScriptArgs.h"
#include "game/script/functions/ScriptFunctionLibrary.h"

#include <lua.hpp>

void AddSoundScriptFunctions(ScriptFunctionTable& table)
{
    (void)table;
}

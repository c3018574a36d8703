// Level script functions on the camera and visual effects.

#include "game/script/functions/ScriptArgs.h"
#include "game/script/functions/ScriptFunctionLibrary.h"

#include <lua.hpp>

void AddCameraScriptFunctions(ScriptFunctionTable& table)
{
    (void)table;
}

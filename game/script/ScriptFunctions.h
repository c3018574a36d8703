#pragma once

/// Registers the game's script functions as Lua globals of the host (`CLuaScriptManager`).
void RegisterScriptFunctions();

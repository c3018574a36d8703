#pragma once

#include <map>
#include <string>

struct lua_State;
class CLuaScriptManager;

using ScriptHostFunction = int (*)(lua_State*);

/// The level script functions by Lua global name. Each group of the library adds its own functions;
/// registration then walks the names in their fixed order.
class ScriptFunctionTable
{
public:
    /// Adds `fn` under `name`; a second entry for one name replaces the first.
    void Add(const char* name, ScriptHostFunction fn) { m_functions[name] = fn; }
    /// The function added under `name`, or null.
    ScriptHostFunction Find(const char* name) const
    {
        auto it = m_functions.find(name);
        return it != m_functions.end() ? it->second : nullptr;
    }

private:
    std::map<std::string, ScriptHostFunction> m_functions;
};

/// The 201 script function names in registration order.
extern const char* const kScriptFunctionNames[];
extern const int kScriptFunctionCount;

/// Registers, in the order of `kScriptFunctionNames`, every function that a group provides.
void RegisterLibraryScriptFunctions(CLuaScriptManager& host);

/// Installs `RegisterLibraryScriptFunctions` as the Lua host's registrar. The program calls it once
/// at start-up; a test program that runs level scripts with the real functions calls it too.
void SCRIPTFUNCTIONS_Install();

/// The groups of the library, each in its own file.
void AddWorldScriptFunctions(ScriptFunctionTable& table);         ///< objects, doors, world, zones, level
void AddActorScriptFunctions(ScriptFunctionTable& table);         ///< AI, enemies and the player
void AddCameraScriptFunctions(ScriptFunctionTable& table);        ///< camera and effects
void AddSoundScriptFunctions(ScriptFunctionTable& table);         ///< sound and music
void AddHudScriptFunctions(ScriptFunctionTable& table);           ///< HUD, minigames, cinematics and waits
void AddMinigameScriptFunctions(ScriptFunctionTable& table);      ///< the quick-tap minigame
void AddMinigameWordsScriptFunctions(ScriptFunctionTable& table); ///< interrogation and crane minigames

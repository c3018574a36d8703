/*
 * Runs object scripts and finds and starts their handlers, fetching the script host anew on each
 * call.
 */
#include "game/level/ObjectScripts.h"

#include "game/objects/IScriptServices.h"

#include <cstdio>

namespace ObjectScripts
{

int Run(const vitrel::core::stringc& source, const char* chunkName)
{
    IScriptServices* scripts = IScriptServices::Get();
    if (!scripts)
        return -1;
    return scripts->LoadFromBuffer(source.c_str(), static_cast<int>(source.size()), chunkName, true);
}

int HandlerRef(int objectId, const char* event)
{
    IScriptServices* scripts = IScriptServices::Get();
    if (!scripts)
        return -1;
    char name[64];
    // Object 12 with event "Use" gives "Obj12_Use"; names over 63 characters are cut.
    std::snprintf(name, sizeof(name), "Obj%d_%s", objectId, event);
    return scripts->GetFuncRef(name);
}

int Start(int reference)
{
    IScriptServices* scripts = IScriptServices::Get();
    // HandlerRef's −1 may be passed in directly.
    if (!scripts || reference < 0)
        return 0;
    return scripts->StartFunction(reference, 0, nullptr);
}

} // namespace ObjectScripts

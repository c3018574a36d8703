#pragma once

#include "game/objects/IScriptServices.h"

/// A script host that compiles and starts nothing: a chunk loads with status 0, a string is handed
/// to `LoadFromBuffer` whole, no global has a reference (−1), a start answers 1 (no such function)
/// and the other calls do nothing. Test doubles derive from it and override what their test looks
/// at.
class CNullScriptServices : public IScriptServices
{
public:
    int LoadFromBuffer(const char* /*buffer*/, int /*size*/, const char* /*chunkName*/, bool /*run*/) override
    {
        return 0;
    }
    bool LoadFromString(const char* source) override
    {
        if (source == nullptr)
            return false;
        int size = 0;
        while (source[size] != '\0')
            ++size;
        return LoadFromBuffer(source, size, source, true) == 0;
    }
    int GetFuncRef(const char* /*name*/) override { return -1; }
    void ReleaseFuncRef(int /*funcRef*/) override {}
    void SetGlobal(const char* /*name*/, int /*value*/) override {}
    int StartFunction(int /*funcRef*/, int /*paramCount*/, ScriptParam* /*params*/) override { return 1; }
    void SetCurrentObject(void* /*object*/, int /*type*/) override {}
    void StartCinematic() override {}
    void EndCinematic() override {}
    void SkipCinematic() override {}
    void Init() override {}
    void Update(int /*step*/) override {}
};

#pragma once

#include "game/objects/IMinigameServices.h"

/// The minigame controls as a game without a HUD answers them: no minigame has started, its kind
/// is empty (−1), it never succeeds and the calls do nothing. Test doubles derive from it and
/// override what their test looks at.
class CNullMinigameServices : public IMinigameServices
{
public:
    bool IsStarted() override { return false; }
    void Reset() override {}
    const char* GetKindName() override { return ""; }
    void UpdateTime(int /*dt*/) override {}
    int GetKind() override { return -1; }
    void MoveCrane(float /*x*/, float /*y*/) override {}
    void Start(const char* /*kind*/, const char* /*parameter*/, int /*duration0*/, const char* /*text0*/,
               int /*duration1*/, const char* /*text1*/, int /*duration2*/, const char* /*text2*/) override
    {
    }
    void StartButton(int /*x*/, int /*y*/, int /*durationMs*/) override {}
    bool Success() override { return false; }
};

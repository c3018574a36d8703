#pragma once

#include "game/objects/IBulletTimeServices.h"

/// Bullet time as a level without it answers: the play clock reads 0, bullet time is never active,
/// the time factor is 1 and the switches, the frame and the checkpoint block do nothing. Test
/// doubles derive from it and override what their test looks at.
class CNullBulletTimeServices : public IBulletTimeServices
{
public:
    int GetPlayTime() override { return 0; }
    int GetTimeDelta() override { return 0; }
    bool IsActive() override { return false; }
    void Activate(bool /*drainCharge*/) override {}
    void Deactivate() override {}
    void Reset() override {}
    float GetTimeFactor() override { return 1.0f; }
    float GetSlowMotionFactor() override { return 0.5f; }
    void SetSlowMotionFactor(float /*factor*/) override {}
    void Prepare(bool /*multiplayer*/) override {}
    int Update(int realMs) override { return realMs; }
    void Destroy() override {}
    void SaveSave(CMemoryStream& /*stream*/) override {}
    bool SaveLoad(CMemoryStream& /*stream*/) override { return true; }
};

#include "game/combat/CBulletTime.h"

#include "game/objects/IBulletTimeServices.h"

#include <algorithm>

CBulletTime* CBulletTime::Singleton = nullptr;

namespace
{

/// Bullet time as the objects and the presentation below the combat library reach it: the level's
/// instance while there is one.
class CBulletTimeServices : public IBulletTimeServices
{
public:
    CBulletTimeServices() { IBulletTimeServices::Set(this); }
    ~CBulletTimeServices() override
    {
        if (IBulletTimeServices::Get() == this)
            IBulletTimeServices::Set(nullptr);
    }

    int GetPlayTime() override { return CBulletTime::Singleton ? CBulletTime::Singleton->GetPlayTime() : 0; }
    int GetTimeDelta() override
    {
        return CBulletTime::Singleton ? CBulletTime::Singleton->GetTimeDelta() : 0;
    }
    bool IsActive() override { return CBulletTime::Singleton && CBulletTime::Singleton->IsActive(); }
    void Activate(bool drainCharge) override
    {
        if (CBulletTime::Singleton)
            CBulletTime::Singleton->Activate(drainCharge);
    }
    void Deactivate() override
    {
        if (CBulletTime::Singleton)
            CBulletTime::Singleton->Deactivate();
    }
};

CBulletTimeServices s_bulletTimeServices;

} // namespace

// Nothing calls the services by name: they install themselves when constructed. The library's link
// options ask for this symbol, which keeps the file in every program that links it.
extern "C" const int game_bullet_time_services_anchor = 1;

CBulletTime::CBulletTime()
{
    Singleton = this;
}

CBulletTime::~CBulletTime()
{
    if (Singleton == this)
        Singleton = nullptr;
}

void CBulletTime::setState(BULLET_TIME_STATE s)
{
    if (s == state)
        return;
    stateTime = (s == BT_ENTERING && state == BT_LEAVING) ? 400 - stateTime : 0;
    state = s;
}

void CBulletTime::Activate(bool drain)
{
    if (!enabled || state == BT_ENTERING || state == BT_ACTIVE)
        return;
    setState(BT_ENTERING);
    drainCharge = drain;
}

void CBulletTime::Deactivate()
{
    if (state == BT_INACTIVE || state == BT_LEAVING)
        return;
    setState(BT_LEAVING);
}

void CBulletTime::SetEnabled(bool on)
{
    if (!on)
        Deactivate();
    enabled = on;
}

void CBulletTime::AddCharge(int ms)
{
    charge = std::min(std::max(charge + ms, 0), maximumCharge);
}

void CBulletTime::Update(float realMs)
{
    const float t = static_cast<float>(stateTime);
    switch (state)
    {
    case BT_INACTIVE:
        timeFactor = 1.0f;
        charge =
            std::min(maximumCharge, static_cast<int>(static_cast<float>(charge) +
                                                     static_cast<float>(rechargeSpeed) * realMs / 1000.0f));
        break;
    case BT_ENTERING:
        timeFactor = 1.0f + (t / 400.0f) * (slowFactor - 1.0f);
        if (drainCharge)
            charge = std::max(0, static_cast<int>(static_cast<float>(charge) - realMs));
        if (stateTime >= 400)
        {
            timeFactor = slowFactor;
            setState(BT_ACTIVE);
        }
        break;
    case BT_ACTIVE:
        timeFactor = slowFactor;
        if (drainCharge)
        {
            charge -= static_cast<int>(realMs);
            if (charge < 0)
                charge = 0;
            if (charge == 0)
                Deactivate();
        }
        break;
    case BT_LEAVING:
        timeFactor = slowFactor + (t / 400.0f) * (1.0f - slowFactor);
        if (stateTime >= 400)
        {
            timeFactor = 1.0f;
            setState(BT_INACTIVE);
        }
        break;
    }
    timeDelta = static_cast<int>(std::max(realMs * timeFactor, 1.0f));
    playTime += timeDelta;
    stateTime += static_cast<int>(realMs);
    displayedCharge += static_cast<int>(static_cast<float>(rechargeSpeed) * realMs / 1000.0f);
    displayedCharge = std::max(0, std::min(displayedCharge, charge));
}

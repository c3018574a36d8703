#include "game/combat/CBulletTime.h"

CBulletTime* CBulletTime::Singleton = nullptr;

CBulletTime::CBulletTime()
{
    Singleton = this;
}

CBulletTime::~CBulletTime()
{
    if (Singleton == this)
        Singleton = nullptr;
}

#include "app/GyroscopeIPhone.h"

GyroscopeIPhone* GyroscopeIPhone::Singleton = nullptr;

GyroscopeIPhone::GyroscopeIPhone()
{
    Singleton = this;
}

GyroscopeIPhone::~GyroscopeIPhone()
{
    if (Singleton == this)
        Singleton = nullptr;
}

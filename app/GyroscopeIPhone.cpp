#include "app/GyroscopeIPhone.h"

GyroscopeIPhone* GyroscopeIPhone::Singleton = nullptr;

GyroscopeIPhone::GyroscopeIPhone()
{
    Singleton = this;
    // Controls in the game reach the gyroscope through the service interface.
    IGyroscopeServices::Set(this);
}

GyroscopeIPhone::~GyroscopeIPhone()
{
    if (Singleton == this)
        Singleton = nullptr;
    if (IGyroscopeServices::Get() == this)
        IGyroscopeServices::Set(nullptr);
}

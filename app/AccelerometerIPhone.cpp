/*
 * Negates each reading for the base class; the static pointer follows the newest instance, even
 * when an older one is destroyed.
 */
#include "app/AccelerometerIPhone.h"

AccelerometerIPhone* AccelerometerIPhone::Singleton = nullptr;

AccelerometerIPhone::AccelerometerIPhone()
{
    Singleton = this;
}

AccelerometerIPhone::~AccelerometerIPhone()
{
    if (Singleton == this)
        Singleton = nullptr;
}

void AccelerometerIPhone::moved(float x, float y, float z)
{
    AccelerometerBase::moved(-x, -y, -z);
}

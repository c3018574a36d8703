/*
 * Makes one control the gyroscope's listener or removes it, and sends out a zero motion event at
 * each switch so that no old tilt stays in effect.
 */
#include "app/GyroscopeControl.h"

#include "app/GyroscopeIPhone.h"
#include "game/objects/EvAcceleration.h"
#include "game/objects/GlobalEventManager.h"

GyroscopeControl::~GyroscopeControl()
{
    // The gyroscope holds a bare pointer to its listener, which must not outlive this object.
    if (GyroscopeIPhone::Singleton)
        GyroscopeIPhone::Singleton->RegisterForEvents(nullptr);
}

void GyroscopeControl::UseGyroscope(bool on)
{
    if (!GyroscopeIPhone::Singleton)
        return;
    GyroscopeIPhone::Singleton->RegisterForEvents(on ? this : nullptr);
    // Resets the gyroscope look of whoever listens for motion.
    if (GlobalEventManager::Singleton)
        GlobalEventManager::Singleton->raiseAsync(EvAcceleration(0.f, 0.f, 0.f, 0.f, 0.f, 0.f));
}

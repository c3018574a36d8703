/*
 * Connects a control to the gyroscope as its listener and disconnects it again, at the latest on
 * destruction.
 */
#include "game/objects/GyroscopeControl.h"

#include "game/objects/EvAcceleration.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/IGyroscopeServices.h"

GyroscopeControl::~GyroscopeControl()
{
    // The gyroscope would otherwise be left with a pointer to a destroyed control.
    if (IGyroscopeServices* gyroscope = IGyroscopeServices::Get())
        gyroscope->RegisterForEvents(nullptr);
}

void GyroscopeControl::UseGyroscope(bool on)
{
    IGyroscopeServices* gyroscope = IGyroscopeServices::Get();
    // Leaving here also skips the zero event below.
    if (!gyroscope)
        return;
    gyroscope->RegisterForEvents(on ? this : nullptr);
    // Resets the gyroscope look of whoever listens for motion.
    if (GlobalEventManager::Singleton)
        GlobalEventManager::Singleton->raiseAsync(EvAcceleration(0.f, 0.f, 0.f, 0.f, 0.f, 0.f));
}

/*
 * Passes the public calls for buses, routing, presets and external generators on to the engine's
 * internal object. Each method gives QORO_FORWARD its own name, a fallback result and the call to
 * make. No state is kept here, and apart from null generators the arguments are handed on
 * unchecked.
 */
#include "extern/qoro/src/QoroEngine.h"

#include "extern/qoro/src/QoroEngineInternal.h"
#include "extern/qoro/src/QoroEngineForward.h"

namespace qoro
{

void QoroEngine::SetDSPGeneralParameter(const QoroDSPGeneralParameters& parameters)
{
    // The middle argument is empty because a void method has no fallback result to give.
    QORO_FORWARD("SetDSPGeneralParameter", , SetDSPGeneralParameter(parameters));
}

void QoroEngine::GetDSPGeneralParameter(QoroDSPGeneralParameters& parameters)
{
    QORO_FORWARD("GetDSPGeneralParameter", , GetDSPGeneralParameter(parameters));
}

void QoroEngine::SetDSPGeneralParameterf(const char* bus, int id, float value)
{
    QORO_FORWARD("SetDSPGeneralParameterf", , SetDSPGeneralParameterf(bus, id, value));
}

void QoroEngine::SetDSPGeneralParameteri(const char* bus, int id, int value)
{
    QORO_FORWARD("SetDSPGeneralParameteri", , SetDSPGeneralParameteri(bus, id, value));
}

void QoroEngine::GetDSPGeneralParameterf(const char* bus, int id, float& value)
{
    // Nothing here writes value itself, so a caller that needs a defined result should initialise
    // it first.
    QORO_FORWARD("GetDSPGeneralParameterf", , GetDSPGeneralParameterf(bus, id, value));
}

void QoroEngine::GetDSPGeneralParameteri(const char* bus, int id, int& value)
{
    QORO_FORWARD("GetDSPGeneralParameteri", , GetDSPGeneralParameteri(bus, id, value));
}

void QoroEngine::SetStaticBusRouting(char* routing)
{
    QORO_FORWARD("SetStaticBusRouting", , SetStaticBusRouting(routing));
}

void QoroEngine::SetDynamicBusRouting(char* routing)
{
    QORO_FORWARD("SetDynamicBusRouting", , SetDynamicBusRouting(routing));
}

void QoroEngine::SetRoutingVolume(char* bus, char* secondName, QoroDSPGeneralParameter::BusRoutingType type,
                                  float dryVolume, float wetVolume, float fadeTime)
{
    QORO_FORWARD("SetRoutingVolume", ,
                 SetRoutingVolume(bus, secondName, type, dryVolume, wetVolume, fadeTime));
}

void QoroEngine::SetSFXPresetActive(int preset, bool active, float time)
{
    QORO_FORWARD("SetSFXPresetActive", , SetSFXPresetActive(preset, active, time));
}

int QoroEngine::RegisterExternalDataGenerator(MinibusDataGeneratorInterface* generator, const char* bus)
{
    // A null generator is turned away with 0, the same value as the fallback, so the caller cannot
    // tell the two apart.
    if (!generator)
        return 0;
    QORO_FORWARD("RegisterExternalDataGenerator", 0, RegisterExternalDataGenerator(generator, bus));
}

void QoroEngine::UnregisterExternalDataGenerator(MinibusDataGeneratorInterface* generator)
{
    // Null is ignored before the forward, so it prints nothing here.
    if (!generator)
        return;
    QORO_FORWARD("UnregisterExternalDataGenerator", , UnregisterExternalDataGenerator(generator));
}

} // namespace qoro

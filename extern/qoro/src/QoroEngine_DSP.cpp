#include "extern/qoro/src/QoroEngine.h"

#include "extern/qoro/src/QoroEngineInternal.h"
#include "extern/qoro/src/QoroLog.h"

namespace qoro
{

// Without internals a forwarder prints the assertion line with its own name and does nothing.
#define QORO_FORWARD_DSP(name, fallback, call)                                                               \
    do                                                                                                       \
    {                                                                                                        \
        if (!m_internal)                                                                                     \
        {                                                                                                    \
            QORO_ASSERT_FAILED(name, "QoroInternal doesn't exist\n\n");                                      \
            return fallback;                                                                                 \
        }                                                                                                    \
        return m_internal->call;                                                                             \
    } while (0)

void QoroEngine::SetDSPGeneralParameter(const QoroDSPGeneralParameters& parameters)
{
    QORO_FORWARD_DSP("SetDSPGeneralParameter", , SetDSPGeneralParameter(parameters));
}

void QoroEngine::GetDSPGeneralParameter(QoroDSPGeneralParameters& parameters)
{
    QORO_FORWARD_DSP("GetDSPGeneralParameter", , GetDSPGeneralParameter(parameters));
}

void QoroEngine::SetDSPGeneralParameterf(const char* bus, int id, float value)
{
    QORO_FORWARD_DSP("SetDSPGeneralParameterf", , SetDSPGeneralParameterf(bus, id, value));
}

void QoroEngine::SetDSPGeneralParameteri(const char* bus, int id, int value)
{
    QORO_FORWARD_DSP("SetDSPGeneralParameteri", , SetDSPGeneralParameteri(bus, id, value));
}

void QoroEngine::GetDSPGeneralParameterf(const char* bus, int id, float& value)
{
    QORO_FORWARD_DSP("GetDSPGeneralParameterf", , GetDSPGeneralParameterf(bus, id, value));
}

void QoroEngine::GetDSPGeneralParameteri(const char* bus, int id, int& value)
{
    QORO_FORWARD_DSP("GetDSPGeneralParameteri", , GetDSPGeneralParameteri(bus, id, value));
}

void QoroEngine::SetStaticBusRouting(char* routing)
{
    QORO_FORWARD_DSP("SetStaticBusRouting", , SetStaticBusRouting(routing));
}

void QoroEngine::SetDynamicBusRouting(char* routing)
{
    QORO_FORWARD_DSP("SetDynamicBusRouting", , SetDynamicBusRouting(routing));
}

void QoroEngine::SetRoutingVolume(char* bus, char* secondName, QoroDSPGeneralParameter::BusRoutingType type,
                                  float dryVolume, float wetVolume, float fadeTime)
{
    QORO_FORWARD_DSP("SetRoutingVolume", ,
                     SetRoutingVolume(bus, secondName, type, dryVolume, wetVolume, fadeTime));
}

void QoroEngine::SetSFXPresetActive(int preset, bool active, float time)
{
    QORO_FORWARD_DSP("SetSFXPresetActive", , SetSFXPresetActive(preset, active, time));
}

int QoroEngine::RegisterExternalDataGenerator(MinibusDataGeneratorInterface* generator, const char* bus)
{
    if (!generator)
        return 0;
    QORO_FORWARD_DSP("RegisterExternalDataGenerator", 0, RegisterExternalDataGenerator(generator, bus));
}

void QoroEngine::UnregisterExternalDataGenerator(MinibusDataGeneratorInterface* generator)
{
    if (!generator)
        return;
    QORO_FORWARD_DSP("UnregisterExternalDataGenerator", , UnregisterExternalDataGenerator(generator));
}

#undef QORO_FORWARD_DSP

} // namespace qoro

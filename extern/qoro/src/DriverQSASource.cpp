/*
 * Passes the constructor arguments to the base class, then runs Init during construction.
 */
#include "extern/qoro/src/DriverQSASource.h"

namespace qoro
{

DriverQSASource::DriverQSASource(void* trackParams, void* driverData, unsigned voiceId)
    : DriverCallbackSourceInterface(trackParams, driverData, voiceId)
{
    Init();
}

} // namespace qoro

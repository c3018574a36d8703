#pragma once

#include "extern/qoro/src/DriverCallbackSourceInterface.h"

namespace qoro
{

/// The concrete mixer voice of this build; ready to use once constructed.
class DriverQSASource : public DriverCallbackSourceInterface
{
public:
    DriverQSASource(void* trackParams, void* driverData, unsigned voiceId);
    void PrintDebug() override {}
};

} // namespace qoro

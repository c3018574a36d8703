#pragma once

namespace qoro
{

class DriverSourceInterface;

/// Output mode of the driver; −1 means there is no driver.
typedef int QoroOutputMode;

/// One output driver, created once by the engine and destroyed with it.
class DriverInterface
{
public:
    virtual ~DriverInterface() = default;
    virtual int Init(void* data) = 0;
    virtual void Shutdown() = 0;
    virtual void Suspend() = 0;
    virtual void Resume() = 0;
    virtual void RampOut() {}
    virtual void RampIn() {}
    virtual void Update(float) {}
    virtual void Set3DParameter(int id, void* value) = 0;
    virtual void SetDSPParameter(int, void*) {}
    virtual void SetStaticBusRouting(char*) {}
    virtual void SetDynamicBusRouting(char*) {}
    virtual void SetSFXPresetActive(int, bool, float) {}
    virtual void SetOutputMode(QoroOutputMode) {}
    virtual QoroOutputMode GetOutputMode() { return 1; }
    virtual void PrintDebug() = 0;
    /// One voice for an emitter; null on failure. Owned by the caller, destroyed through the driver.
    virtual DriverSourceInterface* CreateDriverSource(void* trackParams, void* driverData, int priority) = 0;
    virtual void DestroyDriverSource(DriverSourceInterface* source) = 0;
};

/// Creates the output driver of this build; null when none can be made.
DriverInterface* CreateDriver();

} // namespace qoro

#pragma once

#include "extern/qoro/src/Mutex.h"
#include "extern/qoro/src/SAllocator.h"

#include <cstdint>
#include <vector>

namespace qoro
{

class MiniAuxBus;
class MiniMasterBus;
class MinibusDataGeneratorInterface;
struct BusRoutingChange;
struct QoroDSPGeneralParameters;

/// Owner of the fixed bus graph: the master bus and the auxiliary buses "AUX1" and "AUX2" (entries
/// 0 and 1; null when a bus could not be made). Bus names are compared without regard to case.
/// The manager lock guards the graph, generator attachment, DSP parameters and routing fades.
class MiniBusManager
{
public:
    /// The singleton, created on first use; null (with a level-2 line) when it cannot be made.
    static MiniBusManager* GetInstance();

    MiniBusManager();
    /// Unregisters, destroys and frees the buses (installed effects are not released) and clears the
    /// singleton pointer, so a later engine can create a new manager.
    virtual ~MiniBusManager();
    MiniBusManager(const MiniBusManager&) = delete;
    MiniBusManager& operator=(const MiniBusManager&) = delete;

    MiniMasterBus* GetMasterBus() const { return m_masterBus; }
    /// "AUX1" for 1, "AUX2" for 2, else null.
    MiniAuxBus* GetAuxBus(int bus) const;
    void SetDriverSampleRate(int rate);
    /// Advances the routing-volume fades of both auxiliary buses.
    void Update(float dt);
    /// Moves `generator` to "AUX1" (1), "AUX2" (2) or, for any other value or a missing bus, the
    /// master bus, detaching it first from whichever bus holds it.
    void AttachDataGeneratorToBus(int bus, MinibusDataGeneratorInterface* generator);
    void DetachDataGeneratorFromBus(MinibusDataGeneratorInterface* generator);
    /// Applies one routing-volume change; the record stays the caller's.
    void SetBusRoutingVolumeChange(BusRoutingChange* change);
    void SetDSPGeneralParameter(const QoroDSPGeneralParameters& parameters);
    void GetDSPGeneralParameter(QoroDSPGeneralParameters& parameters);
    /// Id 0 with value 0 requests removal of the bus's effect.
    void SetDSPGeneralParameteri(const char* bus, int id, int value);
    /// Id 0: 1 when the bus has an effect, else 0.
    void GetDSPGeneralParameteri(const char* bus, int id, int& out);
    /// Id 0: current dry volume; id 1: current wet volume.
    void GetDSPGeneralParameterf(const char* bus, int id, float& out);
    /// Does nothing.
    void SetDSPGeneralParameterf(const char*, int, float) {}

    /// 1 for "AUX1", 2 for "AUX2" (any letter case), 0 for anything else, null included.
    static int BusIndexFromName(const char* name);

    static bool s_isActive;

private:
    void _DetachDataGeneratorFromBus(MinibusDataGeneratorInterface* generator);
    /// The auxiliary bus a name selects, or null.
    MiniAuxBus* AuxBusByName(const char* name) const;

    static MiniBusManager* s_pInstance;
    static Mutex s_busManagerMutex;

    MiniMasterBus* m_masterBus = nullptr;
    std::vector<MiniAuxBus*, SAllocator<MiniAuxBus*>> m_auxBuses;
};

} // namespace qoro

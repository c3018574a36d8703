/*
 * Builds the graph of one master and two auxiliary buses, and routes generators, volume changes
 * and effect settings to the bus that a number or name selects. Calls that change routing, volumes
 * or effects take the manager lock first, and a bus's own lock may then be taken inside it. The
 * shared manager comes from GetInstance, which makes it on first use. Volume calls only start
 * fades, so Update has to run regularly for them to take effect.
 */
#include "extern/qoro/src/MiniBusManager.h"

#include "extern/qoro/src/BusRoutingChange.h"
#include "extern/qoro/src/MiniAuxBus.h"
#include "extern/qoro/src/MiniMasterBus.h"
#include "extern/qoro/src/QoroDSPGeneralParameters.h"
#include "extern/qoro/src/QoroLog.h"
#include "extern/qoro/src/QoroMemory.h"

#include <new>
#include <strings.h>

namespace qoro
{

MiniBusManager* MiniBusManager::s_pInstance = nullptr;
Mutex MiniBusManager::s_busManagerMutex;
bool MiniBusManager::s_isActive = false;

MiniBusManager* MiniBusManager::GetInstance()
{
    MiniBusManager* failed = nullptr;
    {
        ScopedLock lock(s_busManagerMutex);
        if (s_pInstance)
            return s_pInstance;
        void* block = QoroAlloc(static_cast<unsigned>(sizeof(MiniBusManager)), QORO_MEM_DEFAULT);
        if (block)
        {
            // The constructor can't return a result, so it reports through s_isActive: cleared
            // here and set only by the constructor's last statement. An early return leaves it
            // false, and the half-built manager is discarded.
            s_isActive = false;
            MiniBusManager* manager = new (block) MiniBusManager();
            if (s_isActive)
            {
                s_pInstance = manager;
                return manager;
            }
            failed = manager;
        }
    }
    // Destroyed outside the manager lock: the destructor takes it.
    QoroDelete(failed);
    QORO_PRINT(2, "%s\n", "Could not create minibus manager");
    return nullptr;
}

MiniBusManager::MiniBusManager()
{
    m_masterBus = QoroNew<MiniMasterBus>();
    if (!m_masterBus)
        return;
    m_masterBus->SetId(0);
    try
    {
        // Reserving both slots up front means the push_back calls below never reallocate, so they
        // can't throw and need no handler.
        m_auxBuses.reserve(2);
    }
    catch (const std::bad_alloc&)
    {
        return;
    }
    for (int id = 1; id <= 2; ++id)
    {
        MiniAuxBus* bus = QoroNew<MiniAuxBus>();
        if (bus)
        {
            bus->SetId(id);
            m_masterBus->RegisterInputBus(bus);
        }
        else
        {
            QORO_PRINT(2, "%s\n",
                       id == 1 ? "Could not create auxiliary bus 1" : "Could not create auxiliary bus 2");
        }
        // A null is stored for a bus that couldn't be made, so AUX2 keeps index 1 even without
        // AUX1. Code that walks the list therefore tests each entry.
        m_auxBuses.push_back(bus);
    }
    s_isActive = true;
}

MiniBusManager::~MiniBusManager()
{
    ScopedLock lock(s_busManagerMutex);
    for (MiniAuxBus*& bus : m_auxBuses)
    {
        if (!bus)
            continue;
        // Unlinking comes before deletion so that the master's input list is not left pointing at
        // a freed bus. The call waits for the master's bus lock, which its FillBuffer holds for
        // the whole block.
        if (m_masterBus)
            m_masterBus->UnregisterInputBus(bus);
        QoroDelete(bus);
        bus = nullptr;
    }
    QoroDelete(m_masterBus);
    m_masterBus = nullptr;
    // A manager that GetInstance discards was never published, so it leaves the shared pointer and
    // flag as they are.
    if (s_pInstance == this)
    {
        s_pInstance = nullptr;
        s_isActive = false;
    }
}

int MiniBusManager::BusIndexFromName(const char* name)
{
    if (!name)
        return 0;
    if (strcasecmp(name, "AUX1") == 0)
        return 1;
    if (strcasecmp(name, "AUX2") == 0)
        return 2;
    return 0;
}

MiniAuxBus* MiniBusManager::GetAuxBus(int bus) const
{
    // Bus numbers start at 1, so 2 reads index 1. The size test also covers a list left empty by a
    // failed reserve, and the entry returned may itself be null.
    if (bus < 1 || bus > static_cast<int>(m_auxBuses.size()))
        return nullptr;
    return m_auxBuses[static_cast<size_t>(bus - 1)];
}

MiniAuxBus* MiniBusManager::AuxBusByName(const char* name) const
{
    return GetAuxBus(BusIndexFromName(name));
}

void MiniBusManager::SetDriverSampleRate(int rate)
{
    MiniBus::s_driverSampleRate = rate;
}

void MiniBusManager::Update(float dt)
{
    ScopedLock lock(s_busManagerMutex);
    for (MiniAuxBus* bus : m_auxBuses)
    {
        if (bus)
            bus->Update(dt);
    }
}

void MiniBusManager::AttachDataGeneratorToBus(int bus, MinibusDataGeneratorInterface* generator)
{
    if (!generator)
        return;
    ScopedLock lock(s_busManagerMutex);
    // Registration doesn't check for duplicates, so without this step a second attach would have
    // the generator mixed twice per block. The manager lock is already held, hence the underscore
    // variant.
    _DetachDataGeneratorFromBus(generator);
    if (MiniAuxBus* aux = GetAuxBus(bus))
        aux->RegisterDataGenerator(generator);
    else if (m_masterBus)
        m_masterBus->RegisterDataGenerator(generator);
}

void MiniBusManager::DetachDataGeneratorFromBus(MinibusDataGeneratorInterface* generator)
{
    if (!generator)
        return;
    ScopedLock lock(s_busManagerMutex);
    _DetachDataGeneratorFromBus(generator);
}

void MiniBusManager::_DetachDataGeneratorFromBus(MinibusDataGeneratorInterface* generator)
{
    // A generator sits on at most one bus, so the search ends at the first bus that reports a
    // removal.
    if (m_masterBus && m_masterBus->UnregisterDataGenerator(generator))
        return;
    for (MiniAuxBus* bus : m_auxBuses)
    {
        if (bus && bus->UnregisterDataGenerator(generator))
            return;
    }
}

void MiniBusManager::SetBusRoutingVolumeChange(BusRoutingChange* change)
{
    if (!change)
        return;
    ScopedLock lock(s_busManagerMutex);
    const int32_t type = change->m_routingType;
    // Rejecting other values here lets the two tests below work by exclusion: dry passes the
    // first, wet the second, and dry-and-wet both, with one fade time shared.
    if (type < QoroDSPGeneralParameter::BUS_ROUTING_DRY ||
        type > QoroDSPGeneralParameter::BUS_ROUTING_DRY_AND_WET)
    {
        QORO_PRINT(4, "Minibus system doesn't support property %d\n", type);
        return;
    }
    MiniAuxBus* bus = AuxBusByName(change->m_busName);
    if (!bus)
    {
        QORO_PRINT(4, "%s\n", "Trying to set routing volume to invalid or unused bus");
        return;
    }
    if (type != QoroDSPGeneralParameter::BUS_ROUTING_WET)
        bus->SetVolume(QoroDSPGeneralParameter::BUS_ROUTING_DRY, change->m_dryVolume, change->m_fadeTime);
    if (type != QoroDSPGeneralParameter::BUS_ROUTING_DRY)
        bus->SetVolume(QoroDSPGeneralParameter::BUS_ROUTING_WET, change->m_wetVolume, change->m_fadeTime);
}

void MiniBusManager::SetDSPGeneralParameter(const QoroDSPGeneralParameters& parameters)
{
    ScopedLock lock(s_busManagerMutex);
    const struct
    {
        CustomDSP* effect;
        float dry;
        float wet;
    } settings[2] = {{parameters.m_aux1Effect, parameters.m_aux1DryVolume, parameters.m_aux1WetVolume},
                     {parameters.m_aux2Effect, parameters.m_aux2DryVolume, parameters.m_aux2WetVolume}};
    for (int i = 0; i < 2; ++i)
    {
        MiniAuxBus* bus = GetAuxBus(i + 1);
        if (!bus)
            continue;
        // A null effect leaves the installed one in place, while the volumes below still change.
        // Their fade time of 0 replaces any fade in progress, and the value is stored at the next
        // Update.
        bus->SetDSP(settings[i].effect);
        bus->SetVolume(QoroDSPGeneralParameter::BUS_ROUTING_DRY, settings[i].dry, 0.0f);
        bus->SetVolume(QoroDSPGeneralParameter::BUS_ROUTING_WET, settings[i].wet, 0.0f);
    }
}

// The volumes are the applied ones: in mid-fade they give the current level, and right after
// SetDSPGeneralParameter they still show the old level until Update runs. A missing bus reads as
// no effect and 0.0.
void MiniBusManager::GetDSPGeneralParameter(QoroDSPGeneralParameters& parameters)
{
    ScopedLock lock(s_busManagerMutex);
    MiniAuxBus* aux1 = GetAuxBus(1);
    MiniAuxBus* aux2 = GetAuxBus(2);
    parameters.m_aux1Effect = aux1 ? aux1->GetDSP() : nullptr;
    parameters.m_aux1DryVolume = aux1 ? aux1->GetVolume(QoroDSPGeneralParameter::BUS_ROUTING_DRY) : 0.0f;
    parameters.m_aux1WetVolume = aux1 ? aux1->GetVolume(QoroDSPGeneralParameter::BUS_ROUTING_WET) : 0.0f;
    parameters.m_aux2Effect = aux2 ? aux2->GetDSP() : nullptr;
    parameters.m_aux2DryVolume = aux2 ? aux2->GetVolume(QoroDSPGeneralParameter::BUS_ROUTING_DRY) : 0.0f;
    parameters.m_aux2WetVolume = aux2 ? aux2->GetVolume(QoroDSPGeneralParameter::BUS_ROUTING_WET) : 0.0f;
}

void MiniBusManager::SetDSPGeneralParameteri(const char* bus, int id, int value)
{
    ScopedLock lock(s_busManagerMutex);
    MiniAuxBus* aux = AuxBusByName(bus);
    if (!aux)
    {
        QORO_PRINT(4, "%s\n", "Trying to set parameter to invalid or unused bus");
        return;
    }
    if (id == 0 && value == 0)
        aux->RemoveDSP();
    else
        QORO_PRINT(4, "Bus parameter %d doesn't exist\n", id);
}

// `out` keeps its old value when the bus or id is unknown, so callers should initialise it.
void MiniBusManager::GetDSPGeneralParameteri(const char* bus, int id, int& out)
{
    ScopedLock lock(s_busManagerMutex);
    MiniAuxBus* aux = AuxBusByName(bus);
    if (!aux)
    {
        QORO_PRINT(4, "%s\n", "Trying to get parameter from invalid or unused bus.");
        return;
    }
    if (id == 0)
        out = aux->GetDSPPresence() ? 1 : 0;
    else
        QORO_PRINT(4, "Bus parameter %d doesn't exist\n", id);
}

// As with the integer form, `out` is written only for a known bus and id.
void MiniBusManager::GetDSPGeneralParameterf(const char* bus, int id, float& out)
{
    ScopedLock lock(s_busManagerMutex);
    MiniAuxBus* aux = AuxBusByName(bus);
    if (!aux)
    {
        QORO_PRINT(4, "%s\n", "Trying to get parameter from invalid or unused bus.");
        return;
    }
    if (id == 0)
        out = aux->GetVolume(QoroDSPGeneralParameter::BUS_ROUTING_DRY);
    else if (id == 1)
        out = aux->GetVolume(QoroDSPGeneralParameter::BUS_ROUTING_WET);
    else
        QORO_PRINT(4, "Bus parameter %d doesn't exist\n", id);
}

} // namespace qoro

/*
 * Forwards bus and effect settings to the MiniBusManager singleton or to the driver, each public
 * setter and getter holding m_mutex for the call. Routing volume changes take a slower path:
 * SetRoutingVolume copies its arguments into a heap record and queues it, and UpdateDSP later
 * hands the records to the driver and frees them. UpdateDSP and DiscardBusRoutingChanges take no
 * lock themselves, so whoever calls them must keep other threads off the queue.
 */
#include "extern/qoro/src/QoroEngineInternal.h"

#include "extern/qoro/src/MiniBusManager.h"
#include "extern/qoro/src/QoroDSPGeneralParameters.h"
#include "extern/qoro/src/QoroLog.h"
#include "extern/qoro/src/QoroMemory.h"

#include <cstring>
#include <new>

namespace qoro
{

namespace
{

// An owned copy of `text`; null for an empty text or when the allocation fails.
char* CopyName(const char* text)
{
    // `text` must not be null here; SetRoutingVolume rejects null names before it calls.
    const size_t length = std::strlen(text);
    if (length == 0)
        return nullptr;
    // The extra byte holds the terminator, which the copy below includes: "Music" has length 5 and
    // takes 6 bytes.
    char* copy = static_cast<char*>(QoroAlloc(static_cast<unsigned>(length + 1), QORO_MEM_DEFAULT));
    if (copy)
        std::memcpy(copy, text, length + 1);
    return copy;
}

// The names belong to the record and are reached through it, so they have to be freed before the
// record itself.
void FreeChange(BusRoutingChange* change)
{
    QoroFree(change->m_busName);
    QoroFree(change->m_secondName);
    QoroFree(change);
}

} // namespace

void QoroEngineInternal::SetDSPGeneralParameter(const QoroDSPGeneralParameters& parameters)
{
    ScopedLock lock(m_mutex);
    if (MiniBusManager* manager = MiniBusManager::GetInstance())
        manager->SetDSPGeneralParameter(parameters);
}

// Without a manager `parameters` is left as the caller passed it, so fill it with defaults
// beforehand.
void QoroEngineInternal::GetDSPGeneralParameter(QoroDSPGeneralParameters& parameters)
{
    ScopedLock lock(m_mutex);
    if (MiniBusManager* manager = MiniBusManager::GetInstance())
        manager->GetDSPGeneralParameter(parameters);
}

void QoroEngineInternal::SetDSPGeneralParameteri(const char* bus, int id, int value)
{
    ScopedLock lock(m_mutex);
    if (MiniBusManager* manager = MiniBusManager::GetInstance())
        manager->SetDSPGeneralParameteri(bus, id, value);
}

void QoroEngineInternal::SetDSPGeneralParameterf(const char* bus, int id, float value)
{
    ScopedLock lock(m_mutex);
    if (MiniBusManager* manager = MiniBusManager::GetInstance())
        manager->SetDSPGeneralParameterf(bus, id, value);
}

// `value` is written only through the manager; with none it keeps its old content and nothing
// reports the failure.
void QoroEngineInternal::GetDSPGeneralParameteri(const char* bus, int id, int& value)
{
    ScopedLock lock(m_mutex);
    if (MiniBusManager* manager = MiniBusManager::GetInstance())
        manager->GetDSPGeneralParameteri(bus, id, value);
}

void QoroEngineInternal::GetDSPGeneralParameterf(const char* bus, int id, float& value)
{
    ScopedLock lock(m_mutex);
    if (MiniBusManager* manager = MiniBusManager::GetInstance())
        manager->GetDSPGeneralParameterf(bus, id, value);
}

void QoroEngineInternal::SetSFXPresetActive(int preset, bool active, float time)
{
    ScopedLock lock(m_mutex);
    if (m_driver)
        m_driver->SetSFXPresetActive(preset, active, time);
}

void QoroEngineInternal::SetDynamicBusRouting(char* routing)
{
    ScopedLock lock(m_mutex);
    if (m_driver)
        m_driver->SetDynamicBusRouting(routing);
}

void QoroEngineInternal::SetStaticBusRouting(char* routing)
{
    ScopedLock lock(m_mutex);
    if (m_driver)
        m_driver->SetStaticBusRouting(routing);
}

// Returns 1 once the generator has been passed on to the manager, and 0, with a log line, for a
// null generator or a missing manager.
int QoroEngineInternal::RegisterExternalDataGenerator(MinibusDataGeneratorInterface* generator,
                                                      const char* bus)
{
    ScopedLock lock(m_mutex);
    if (!generator)
    {
        QORO_PRINT(2, "%s\n", "Could not register null plugin upon minibus manager.\n");
        return 0;
    }
    MiniBusManager* manager = MiniBusManager::GetInstance();
    if (!manager)
    {
        QORO_PRINT(2, "%s\n", "Could not register plugin on null minibus manager.\n");
        return 0;
    }
    manager->AttachDataGeneratorToBus(MiniBusManager::BusIndexFromName(bus), generator);
    return 1;
}

void QoroEngineInternal::UnregisterExternalDataGenerator(MinibusDataGeneratorInterface* generator)
{
    ScopedLock lock(m_mutex);
    if (!generator)
    {
        QORO_PRINT(2, "%s\n", "Could not unregister null plugin upon minibus manager.\n");
        return;
    }
    MiniBusManager* manager = MiniBusManager::GetInstance();
    if (!manager)
    {
        QORO_PRINT(2, "%s\n", "Could not unregister plugin on null minibus manager.\n");
        return;
    }
    manager->DetachDataGeneratorFromBus(generator);
}

// Queues the change instead of applying it; the driver sees it at the next UpdateDSP. A null name
// drops the request, whereas an empty one is queued as a null pointer because of CopyName.
void QoroEngineInternal::SetRoutingVolume(char* bus, char* secondName,
                                          QoroDSPGeneralParameter::BusRoutingType type, float dryVolume,
                                          float wetVolume, float fadeTime)
{
    if (!bus || !secondName)
        return;
    ScopedLock lock(m_mutex);
    // This is raw memory and no constructor runs, so the fields have to be filled in by hand
    // before the record is queued.
    BusRoutingChange* change = static_cast<BusRoutingChange*>(
        QoroAlloc(static_cast<unsigned>(sizeof(BusRoutingChange)), QORO_MEM_DEFAULT));
    if (!change)
        return;
    // The caller's strings may be gone by the time UpdateDSP runs, hence the owned copies.
    change->m_busName = CopyName(bus);
    change->m_secondName = CopyName(secondName);
    change->m_routingType = type;
    change->m_dryVolume = dryVolume;
    change->m_wetVolume = wetVolume;
    change->m_fadeTime = fadeTime;
    try
    {
        // Growing the queue can throw. The record is then in no container, so the handler has to
        // free it or it would leak.
        m_busRoutingChanges.push_back(change);
    }
    catch (const std::bad_alloc&)
    {
        QORO_PRINT(1, "%s\n", "Could not queue a routing volume change: out of memory");
        FreeChange(change);
    }
}

// Call with m_mutex held, as UpdateEmitters does; SetRoutingVolume pushes to the same queue under
// that mutex.
void QoroEngineInternal::UpdateDSP(float dt)
{
    // Records leave in the order they came, so of two changes to one bus the later is applied
    // last.
    while (!m_busRoutingChanges.empty())
    {
        BusRoutingChange* change = m_busRoutingChanges.front();
        m_busRoutingChanges.pop_front();
        if (m_driver)
            m_driver->SetDSPParameter(0, change);
        // The record dies right after the driver call, so the driver must not keep the pointer.
        // With no driver the change is simply dropped.
        FreeChange(change);
    }
    // Runs after the queue is drained, so this step already has the new routing volumes.
    if (m_driver)
        m_driver->Update(dt);
}

// Frees the waiting changes without applying them.
void QoroEngineInternal::DiscardBusRoutingChanges()
{
    while (!m_busRoutingChanges.empty())
    {
        FreeChange(m_busRoutingChanges.front());
        m_busRoutingChanges.pop_front();
    }
}

} // namespace qoro

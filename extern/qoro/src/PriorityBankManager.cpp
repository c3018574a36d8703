/*
 * Keeps a fixed set of banks that cap how many emitters play at once and decides whether a
 * newcomer gets in, is refused, or takes the place of one already listed. An admission goes
 * through a quick test on recorded priorities, then, when the bank is full, a victim search on
 * current ones. Listed emitters are held as raw pointers and leave by being stolen, removed by
 * hand, or swept out by the periodic pass once they no longer play. The manager mutex is taken
 * first and emitter mutexes are taken briefly inside it.
 */
#include "extern/qoro/src/PriorityBankManager.h"

#include "extern/qoro/src/EmitterObj.h"
#include "extern/qoro/src/QoroLog.h"

namespace qoro
{

namespace
{

// The largest limit whose element storage can be reserved.
constexpr int32_t kMaxReservedLimit = 536870911;

} // namespace

// A negative count gives zero banks, so every later bank id is treated as out of range.
PriorityBankManager::PriorityBankManager(int count) : m_bankCount(count > 0 ? count : 0)
{
    m_banks.resize(static_cast<size_t>(m_bankCount));
}

bool PriorityBankManager::SetPriorityBank(int bankId, int minPriority, int playbackLimit,
                                          PriorityBankBehavior behaviour)
{
    ScopedLock lock(m_mutex);
    if (bankId < 0)
    {
        QORO_PRINT(2, "%s : Invalid priority bank id : %d\n", "SetPriorityBank", bankId);
        return false;
    }
    if (bankId >= m_bankCount)
    {
        QORO_PRINT(2, "%s : Priority bank %d not defined\n", "SetPriorityBank", bankId);
        return false;
    }
    // Lowering the limit evicts nothing. With 5 elements and a new limit of 3, each steal swaps
    // one for one, so the bank stays at 5 until Update drops finished emitters.
    PriorityBank& bank = m_banks[static_cast<size_t>(bankId)];
    bank.minPriority = minPriority;
    bank.playbackLimit = playbackLimit;
    bank.behaviour = behaviour;
    // The limit keeps its meaning whatever its value; only a sensible one reserves storage.
    if (playbackLimit > 0 && playbackLimit <= kMaxReservedLimit && playbackLimit <= 4096)
        bank.elements.reserve(static_cast<size_t>(playbackLimit));
    return true;
}

bool PriorityBankManager::_CanAddEmitter(int bankId, int priority)
{
    if (bankId < 0 || bankId >= m_bankCount)
        return false;
    const PriorityBank& bank = m_banks[static_cast<size_t>(bankId)];
    // The minimum applies even when the bank has room.
    if (priority < bank.minPriority)
        return false;
    // Comparing as signed 64-bit keeps a negative limit from turning into a huge unsigned number.
    if (static_cast<int64_t>(bank.elements.size()) < bank.playbackLimit)
        return true;
    switch (bank.behaviour)
    {
    case PRIORITY_BANK_STEAL_OLDEST:
        return true;
    // Both priority cases look at the values recorded at admission. Against recorded priorities 5
    // and 7, a newcomer of 5 fails here but passes under the next case. A pass is provisional,
    // because _AddEmitter searches again with current priorities.
    case PRIORITY_BANK_STEAL_LOWEST:
        for (const PriorityBankElement& e : bank.elements)
            if (e.priority < priority)
                return true;
        return false;
    case PRIORITY_BANK_STEAL_LOWEST_OR_EQUAL:
        for (const PriorityBankElement& e : bank.elements)
            if (e.priority <= priority)
                return true;
        return false;
    default:
        return false;
    }
}

bool PriorityBankManager::AddEmitter(int bankId, EmitterObj* emitter)
{
    ScopedLock lock(m_mutex);
    return _AddEmitter(bankId, emitter);
}

// True means listed, not started. The m_inPriorityBank flag is not set here, and Update drops a
// listed emitter that is neither playing nor paused, so the caller has to start and flag it before
// letting go of the manager mutex.
bool PriorityBankManager::_AddEmitter(int bankId, EmitterObj* emitter)
{
    if (!emitter || bankId < 0 || bankId >= m_bankCount)
        return false;
    int32_t priority;
    {
        // This lock covers only the two reads and is gone before another emitter's lock is taken
        // below.
        ScopedLock emitterLock(emitter->m_mutex);
        if (emitter->m_inPriorityBank)
        {
            QORO_PRINT(3, "Failed to add emitter to bank %d, emitter already in a bank\n", bankId);
            return false;
        }
        priority = emitter->m_priority;
    }
    if (!_CanAddEmitter(bankId, priority))
        return false;
    PriorityBank& bank = m_banks[static_cast<size_t>(bankId)];
    // A refusing bank gets this far only with room left, since _CanAddEmitter turns newcomers away
    // once it is full.
    if (bank.behaviour == PRIORITY_BANK_REFUSE ||
        static_cast<int64_t>(bank.elements.size()) < bank.playbackLimit)
    {
        bank.elements.push_back({emitter, priority});
        return true;
    }
    int victim = -1;
    if (bank.behaviour == PRIORITY_BANK_STEAL_OLDEST)
    {
        victim = 0;
    }
    else
    {
        // The victim search reads the emitters' current priorities (they may have changed since
        // admission); the oldest of the lowest wins.
        int32_t lowest = priority;
        // With a newcomer of 5 and current priorities 4, 3, 3, lowest falls to 4 and then 3, and
        // the victim ends at index 1 because the second 3 is not lower. An element without an
        // emitter counts as equal to lowest, so it can be picked only in the equal case.
        for (size_t i = 0; i < bank.elements.size(); ++i)
        {
            const int32_t p = bank.elements[i].emitter ? bank.elements[i].emitter->GetPriority() : lowest;
            if (p < lowest)
            {
                lowest = p;
                victim = static_cast<int>(i);
            }
            else if (p == lowest && victim < 0 && bank.behaviour == PRIORITY_BANK_STEAL_LOWEST_OR_EQUAL)
            {
                victim = static_cast<int>(i);
            }
        }
        // Reached when listed priorities rose after admission. Nothing has been changed yet, so
        // the bank stays as it was.
        if (victim < 0)
            return false;
    }
    if (EmitterObj* stolen = bank.elements[static_cast<size_t>(victim)].emitter)
    {
        {
            // Clearing the flag lets the stolen emitter be admitted to a bank again. The lock is
            // released before Stop is called.
            ScopedLock emitterLock(stolen->m_mutex);
            stolen->m_inPriorityBank = false;
        }
        stolen->Stop(0.0f);
    }
    // One leaves and one is appended, so the size is unchanged and the order stays oldest first.
    bank.elements.erase(bank.elements.begin() + victim);
    bank.elements.push_back({emitter, priority});
    return true;
}

// The pointer is only compared, not dereferenced.
bool PriorityBankManager::RemoveEmitter(int bankId, EmitterObj* emitter)
{
    ScopedLock lock(m_mutex);
    if (!emitter || bankId < 0 || bankId >= m_bankCount)
        return false;
    auto& elements = m_banks[static_cast<size_t>(bankId)].elements;
    for (auto it = elements.begin(); it != elements.end(); ++it)
    {
        if (it->emitter == emitter)
        {
            elements.erase(it);
            return true;
        }
    }
    return false;
}

// Listed pointers are dereferenced here, so an emitter has to be removed from its bank before it
// is destroyed.
void PriorityBankManager::Update()
{
    ScopedLock lock(m_mutex);
    for (PriorityBank& bank : m_banks)
    {
        for (size_t i = 0; i < bank.elements.size();)
        {
            EmitterObj* emitter = bank.elements[i].emitter;
            if (emitter && (emitter->IsPlaying() || emitter->GetState() == EmitterObj::STATE_PAUSED))
            {
                ++i;
                continue;
            }
            if (emitter)
            {
                ScopedLock emitterLock(emitter->m_mutex);
                emitter->m_inPriorityBank = false;
            }
            // The index stays put after an erase because the next element slides into it. Elements
            // without an emitter are dropped here as well.
            bank.elements.erase(bank.elements.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

// Returns a copy of the list, but the pointers in it are good only while the emitters live. An
// unknown bank id looks the same as an empty bank.
std::vector<EmitterObj*> PriorityBankManager::GetEmitters(int bankId)
{
    ScopedLock lock(m_mutex);
    std::vector<EmitterObj*> out;
    if (bankId >= 0 && bankId < m_bankCount)
        for (const PriorityBankElement& e : m_banks[static_cast<size_t>(bankId)].elements)
            out.push_back(e.emitter);
    return out;
}

} // namespace qoro

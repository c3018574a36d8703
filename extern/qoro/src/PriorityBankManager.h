#pragma once

#include "extern/qoro/src/Mutex.h"
#include "extern/qoro/src/SAllocator.h"

#include <cstdint>
#include <vector>

namespace qoro
{

class EmitterObj;

/// What a full bank does with a newcomer.
enum PriorityBankBehavior
{
    /// Stop the emitter admitted first, whatever the priorities.
    PRIORITY_BANK_STEAL_OLDEST = 0,
    /// Stop the lowest priority when it is strictly below the newcomer's.
    PRIORITY_BANK_STEAL_LOWEST = 1,
    /// As 1, but an equal priority may be stopped too (the oldest among equals).
    PRIORITY_BANK_STEAL_LOWEST_OR_EQUAL = 2,
    /// Admit nothing.
    PRIORITY_BANK_REFUSE = 3
};

/// One admitted emitter and its priority at admission.
struct PriorityBankElement
{
    EmitterObj* emitter;
    int32_t priority;
};

/// A limit on how many emitters of a kind play at once; elements oldest first.
struct PriorityBank
{
    int32_t minPriority = -2147483647;
    int32_t playbackLimit = 2147483647;
    PriorityBankBehavior behaviour = PRIORITY_BANK_REFUSE;
    std::vector<PriorityBankElement, SAllocator<PriorityBankElement>> elements;
};

/// The engine's priority banks. Every operation holds the manager mutex for its whole run and may
/// take emitter mutexes inside it (lock order: manager, then emitter).
class PriorityBankManager
{
public:
    /// `count` banks that admit every priority above −2147483648.
    explicit PriorityBankManager(int count);

    /// Configures a bank; level-2 line and false for an id out of range.
    bool SetPriorityBank(int bankId, int minPriority, int playbackLimit, PriorityBankBehavior behaviour);
    /// Admits `emitter` (stopping a victim when its bank is full) or refuses it.
    bool AddEmitter(int bankId, EmitterObj* emitter);
    /// `AddEmitter` for a caller that holds `GetMutex()`, so that it can start the emitter and flag
    /// it as listed before any pass or other admission sees it.
    bool _AddEmitter(int bankId, EmitterObj* emitter);
    /// The lock of every bank; taken before any emitter's own lock.
    Mutex& GetMutex() { return m_mutex; }
    /// Removes the first element naming `emitter`; false when absent or out of range.
    bool RemoveEmitter(int bankId, EmitterObj* emitter);
    /// Forgets emitters that are neither playing, asked to play, nor paused.
    void Update();
    /// The admission test; the caller holds the mutex.
    bool _CanAddEmitter(int bankId, int priority);

    int32_t GetBankCount() const { return m_bankCount; }
    /// Emitters listed in a bank, oldest first (for checks and debugging).
    std::vector<EmitterObj*> GetEmitters(int bankId);

private:
    int32_t m_bankCount;
    std::vector<PriorityBank, SAllocator<PriorityBank>> m_banks;
    Mutex m_mutex;
};

} // namespace qoro

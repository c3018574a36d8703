#pragma once

#include "engine/core/SAllocator.h"
#include "engine/core/vitrelTypes.h"
#include "game/fx/SFpsParticle.h"

#include <bitset>
#include <vector>

/// One particle system's slots in the process-wide pool of game particles. Every game particle
/// system of the program draws its records from the same 300 static slots, so at most 300 game
/// particles exist at a time; a slot belongs to at most one list. Freeing a particle moves the
/// list's last slot number into its position, so list positions are not stable across `erase`.
/// Main thread only: the pool has no lock.
class CParticleArray
{
public:
    static constexpr vitrel::u32 POOL_SIZE = 300;

    /// The pool's records. Every vector field is (0, 0, 0) at program start; a freed record keeps
    /// its contents until its next owner fills it.
    static SFpsParticle s_particlesArray[POOL_SIZE];
    /// Bit i is set while slot i belongs to some list.
    static std::bitset<POOL_SIZE> s_particlesMap;
    /// The number of set bits of `s_particlesMap`.
    static vitrel::s32 s_particlesUsed;

    CParticleArray() = default;
    /// Frees every slot of the list.
    ~CParticleArray();

    CParticleArray(const CParticleArray&) = delete;
    CParticleArray& operator=(const CParticleArray&) = delete;

    /// The number of slots in the list.
    vitrel::u32 size() const { return static_cast<vitrel::u32>(m_slots.size()); }

    /// The number of free slots in the pool.
    static vitrel::u32 getAvailable() { return POOL_SIZE - static_cast<vitrel::u32>(s_particlesUsed); }

    /// Takes the lowest free slot, appends it to the list and returns its record with whatever its
    /// previous owner left in it. On a full pool nothing changes and the result is null.
    SFpsParticle* addNew();

    /// Frees the slot at list position `position`; the last slot number of the list takes its
    /// place. A position past the end is ignored.
    void erase(vitrel::u32 position);

    /// Frees every slot of the list.
    void clear();

    /// The record of the slot at list position `position` (below `size()`).
    SFpsParticle& operator[](vitrel::u32 position) { return s_particlesArray[m_slots[position]]; }
    const SFpsParticle& operator[](vitrel::u32 position) const { return s_particlesArray[m_slots[position]]; }

    /// The pool slot number at list position `position` (below `size()`).
    vitrel::s32 getSlot(vitrel::u32 position) const { return m_slots[position]; }

private:
    std::vector<vitrel::s32, vitrel::core::SAllocator<vitrel::s32, 0>> m_slots;
};

/*
 * Lends out records of one static pool to many lists; the map bit, the used count and the list
 * entry change together, so they stay in step.
 */
#include "game/fx/CParticleArray.h"

using vitrel::s32;
using vitrel::u32;

SFpsParticle CParticleArray::s_particlesArray[CParticleArray::POOL_SIZE];
std::bitset<CParticleArray::POOL_SIZE> CParticleArray::s_particlesMap;
s32 CParticleArray::s_particlesUsed = 0;

CParticleArray::~CParticleArray()
{
    clear();
}

SFpsParticle* CParticleArray::addNew()
{
    // Scanning from slot 0 reuses low gaps first: with slots 0 and 2 taken, the next is 1.
    for (u32 slot = 0; slot < POOL_SIZE; ++slot)
    {
        if (s_particlesMap.test(slot))
            continue;
        m_slots.push_back(static_cast<s32>(slot));
        s_particlesMap.set(slot);
        ++s_particlesUsed;
        return &s_particlesArray[slot];
    }
    return nullptr;
}

void CParticleArray::erase(u32 position)
{
    if (position >= m_slots.size())
        return;
    s_particlesMap.reset(static_cast<std::size_t>(m_slots[position]));
    --s_particlesUsed;
    // The bit is reset first, since this overwrites the slot number: erasing position 0 of {4, 7,
    // 9} leaves {9, 7}.
    m_slots[position] = m_slots.back();
    m_slots.pop_back();
}

void CParticleArray::clear()
{
    while (!m_slots.empty())
        erase(0);
}

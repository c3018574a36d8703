#include "game/combat/CArmorManager.h"

#include "engine/io/CMemoryStream.h"

#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "saves store these counts as they lie in memory, which must be little-endian");

CArmorManager::CArmorManager()
{
    Reset();
}

int CArmorManager::GetArmorCount(int type) const
{
    return type >= 0 && type < ARMOR_TYPES ? m_counts[type] : 0;
}

void CArmorManager::SetArmorCount(int type, int count)
{
    if (type >= 0 && type < ARMOR_TYPES)
        m_counts[type] = count;
}

void CArmorManager::Reset()
{
    std::memset(m_counts, 0, sizeof m_counts);
    m_activeArmor = ARMOR_NONE;
}

bool CArmorManager::Save(CMemoryStream& stream) const
{
    return stream.WriteData(m_counts, sizeof m_counts);
}

bool CArmorManager::Load(CMemoryStream& stream)
{
    int counts[ARMOR_TYPES];
    if (!stream.ReadData(counts, sizeof counts))
        return false;
    std::memcpy(m_counts, counts, sizeof counts);
    return true;
}

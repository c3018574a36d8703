/*
 * Looks sprites up by a linear scan over slots that start out empty, and frees the names and
 * sprites they hold on destruction.
 */
#include "game/ui/flash/CSpriteManager.h"

#include "game/ui/flash/CSprite.h"

#include <cstring>

CSpriteManager* CSpriteManager::Singleton = nullptr;

CSpriteManager::CSpriteManager() : m_entries(32)
{
    Singleton = this;
}

CSpriteManager::~CSpriteManager()
{
    for (SpriteEntry& entry : m_entries)
    {
        delete[] entry.name;
        delete entry.sprite;
    }
    // A manager built later may have taken over the pointer, so only its present holder clears it.
    if (Singleton == this)
        Singleton = nullptr;
}

int CSpriteManager::GetIndexByName(const char* name) const
{
    if (name == nullptr)
        return -1;
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].name != nullptr && std::strcmp(m_entries[i].name, name) == 0)
            return static_cast<int>(i);
    return -1;
}

CSprite* CSpriteManager::GetSprite(const char* name) const
{
    const int index = GetIndexByName(name);
    return index < 0 ? nullptr : m_entries[static_cast<std::size_t>(index)].sprite;
}

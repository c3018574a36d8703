#pragma once

#include <vector>

class CSprite;

/// One slot of the sprite registry: a heap copy of the name and the sprite, both owned; a free
/// slot has both null.
struct SpriteEntry
{
    char* name = nullptr;
    CSprite* sprite = nullptr;
};

/// The process-wide registry of named 2D sprites, made once at start-up and kept until exit. The
/// game registers no sprite, so every lookup answers null.
class CSpriteManager
{
public:
    /// Becomes `Singleton`, with 32 free entries.
    CSpriteManager();
    ~CSpriteManager();
    CSpriteManager(const CSpriteManager&) = delete;
    CSpriteManager& operator=(const CSpriteManager&) = delete;

    /// Index of the first entry named `name` (byte for byte); -1 for null or none.
    int GetIndexByName(const char* name) const;
    /// The sprite named `name`, or null.
    CSprite* GetSprite(const char* name) const;

    static CSpriteManager* Singleton;

private:
    std::vector<SpriteEntry> m_entries;
};

/*
 * Shares animation blocks between animators that play the same clip, and keeps loaded segment data
 * in memory up to a byte limit. A lookup tries the caller's present block, then a binary search of
 * the sorted registry, and makes a new block only when both fail. The registry holds plain
 * pointers, so a block has to be unregistered before it is destroyed. Cache entries hold a
 * reference on their data, and a count of 1, meaning a single holder, decides both what gets
 * cached and what may be evicted.
 */
#include "engine/collada/CAnimationStreamingManager.h"

#include "engine/collada/CAnimationBlock.h"
#include "engine/collada/RecordCheck.h"
#include "engine/collada/SCollada.h"
#include "engine/os/Printer.h"

#include <algorithm>
#include <functional>

namespace vitrel
{
namespace collada
{

CAnimationStreamingManager* CAnimationStreamingManager::Instance = nullptr;

namespace
{

/// Registry order of two blocks: without a database first, then by clip address, then by start.
bool blockLess(const CAnimationBlock* a, const CAnimationBlock* b)
{
    if (a->hasDatabase() != b->hasDatabase())
        return !a->hasDatabase();
    // std::less gives pointers to unrelated clips one consistent order, which a plain < does not
    // promise.
    if (a->getClip() != b->getClip())
        return std::less<const SAnimationClip*>()(a->getClip(), b->getClip());
    const int sa = a->getSegment() ? a->getSegment()->Start : 0;
    const int sb = b->getSegment() ? b->getSegment()->Start : 0;
    return sa < sb;
}

/// Whether a registered block comes before the key.
bool blockBeforeKey(const CAnimationBlock* block, const SAnimationBlockSearchKey& key)
{
    // Has to agree with blockLess, or the binary search breaks. Within one clip it passes the
    // blocks that end before the key's time: with segments 0 to 99 and 100 to 199 and time 150,
    // the first is passed and the search stops at the second.
    if (!block->hasDatabase())
        return true;
    if (block->getClip() != key.Clip)
        return std::less<const SAnimationClip*>()(block->getClip(), key.Clip);
    return block->getSegment() && block->getSegment()->End < key.Time;
}

} // namespace

CAnimationStreamingManager::CAnimationStreamingManager()
{
    Instance = this;
}

CAnimationStreamingManager::~CAnimationStreamingManager()
{
    m_cache.clear();
    m_currentUsage = 0;
    // Blocks still held by animators unregister from nothing once the manager is gone.
    m_registry.clear();
    if (Instance == this)
        Instance = nullptr;
}

void CAnimationStreamingManager::getAnimationBlock(SAnimationBlockSearchKey& key,
                                                   boost::intrusive_ptr<CAnimationBlock>& held)
{
    // Filled in first so that the held block, which is asked before the registry, already sees the
    // clip.
    if (SCollada* root = key.Database.getRoot(); root && !key.Clip)
        key.Clip = &root->DefaultClip;
    CAnimationBlock* found = nullptr;
    if (CAnimationBlock* current = held.get())
        found = current->getBlock(key);
    if (!found)
        found = getAnimationBlock(key);
    if (!found)
        return;
    // Grabs the new block, then drops the old one: the same block twice cancels out.
    held.reset(found);
}

CAnimationBlock* CAnimationStreamingManager::getAnimationBlock(SAnimationBlockSearchKey& key)
{
    SCollada* root = key.Database.getRoot();
    if (!root || root->Animations.Count == 0 || !key.Database.getAnimationSegment(key.Time))
        return nullptr;
    if (!key.Clip)
        key.Clip = &root->DefaultClip;
    // Lands on the first block of the clip that ends at or after the time. The result may still
    // belong to another clip or begin after the time, hence the checks below.
    auto it = std::lower_bound(m_registry.begin(), m_registry.end(), key, blockBeforeKey);
    if (it != m_registry.end())
    {
        CAnimationBlock* block = *it;
        if (block->hasDatabase() && block->getClip() == key.Clip && block->getSegment())
        {
            const SAnimationSegment* segment = block->getSegment();
            if (key.Time >= segment->Start && key.Time <= segment->End)
                return block;
            // A time outside the clip reuses the block although its segment does not cover it: for
            // a clip from 100 to 500 and time 50, the clip's first registered block is returned.
            if (key.Time < key.Clip->Start || key.Time > key.Clip->End)
                return block;
        }
    }
    return new CAnimationBlock(key.Database, key.Clip, key.Time);
}

void CAnimationStreamingManager::registerAnimationBlock(CAnimationBlock* block)
{
    auto it = std::lower_bound(m_registry.begin(), m_registry.end(), block, blockLess);
    m_registry.insert(it, block);
    // The count goes up here and down in unregisterAnimationBlock. On reaching 2 the following
    // block is prepared, unless one is linked already.
    if (++block->m_count == 2 && !block->m_next)
        block->prepareNextBlock();
    // With a count of 1 only this block holds the data; data that a cache entry holds as well is
    // not entered twice.
    if (block->m_data && block->m_data.cells()->RefCount == 1)
        cache(block);
}

void CAnimationStreamingManager::unregisterAnimationBlock(CAnimationBlock* block)
{
    auto it = std::lower_bound(m_registry.begin(), m_registry.end(), block, blockLess);
    // Blocks that compare equal sit side by side, so the search can stop at a neighbour and has to
    // walk on to this very pointer.
    while (it != m_registry.end() && *it != block)
        ++it;
    // Catches a block that stands before the place its present clip and segment point to.
    if (it == m_registry.end())
        it = std::find(m_registry.begin(), m_registry.end(), block);
    if (it == m_registry.end())
        return;
    m_registry.erase(it);
    --block->m_count;
}

// Goes from the oldest entry to the newest and stops as soon as the usage fits. With sizes 40, 30
// and 50, a maximum of 100 and the first entry in use, the 40 stays, the 30 goes, and 90 ends the
// loop.
void CAnimationStreamingManager::evict()
{
    for (std::size_t i = 0; i < m_cache.size() && m_currentUsage > m_maximumCacheSize;)
    {
        // Erasing moves the next entry to index i, so i advances only past an entry that stays.
        SegmentCacheEntry& entry = m_cache[i];
        if (entry.Data.cells() && entry.Data.cells()->RefCount == 1)
        {
            m_currentUsage -= entry.Size;
            m_cache.erase(m_cache.begin() + static_cast<std::ptrdiff_t>(i));
        }
        else
            ++i;
    }
    // Entries in use cannot go, so the usage may stay above the maximum; this is logged and the
    // caller carries on.
    if (m_currentUsage > m_maximumCacheSize)
        os::Printer::log("AnimationStreamingManager : Memory usage exceed maximum cache size", ELL_WARNING);
}

void CAnimationStreamingManager::cache(CAnimationBlock* block)
{
    if (m_maximumCacheSize <= 0 || !block->m_data)
        return;
    if (m_currentUsage > m_maximumCacheSize)
        evict();
    const int size = static_cast<int>(block->m_data.cells()->Size);
    // Counted before the entry joins the list, so eviction makes room for it but cannot pick it:
    // with a maximum of 100, 80 in use and 30 coming, older entries go until the total is at most
    // 100.
    m_currentUsage += size;
    if (m_currentUsage > m_maximumCacheSize)
        evict();
    SegmentCacheEntry entry;
    entry.Size = size;
    entry.Data = block->m_data;
    entry.ResourceName = block->m_database.getFileName();
    m_cache.push_back(entry);
}

// setMaximumCacheSize evicts nothing by itself, so a lowered maximum needs this call to take
// effect at once.
void CAnimationStreamingManager::checkMemoryUsage()
{
    if (m_currentUsage > m_maximumCacheSize)
        evict();
}

void CAnimationStreamingManager::release(CColladaDatabase* database)
{
    if (database)
        release(database->getFileName());
}

// Unlike evict, this looks neither at the reference count nor at the maximum. Pass the pointer
// that getFileName returns: equal text at another address matches no entry.
void CAnimationStreamingManager::release(const char* resourceName)
{
    if (!resourceName)
        return;
    for (std::size_t i = 0; i < m_cache.size();)
    {
        if (m_cache[i].ResourceName == resourceName)
        {
            m_currentUsage -= m_cache[i].Size;
            m_cache.erase(m_cache.begin() + static_cast<std::ptrdiff_t>(i));
        }
        else
            ++i;
    }
}

} // namespace collada
} // namespace vitrel

#pragma once

#include "engine/collada/SAnimation.h"
#include "engine/collada/onDemandPointer.h"

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vitrel
{
namespace collada
{

class CAnimationBlock;
class CColladaDatabase;
struct SAnimationBlockSearchKey;

/// The registry of live animation blocks (sorted: blocks without a database first, then by clip
/// address, then by segment start) and an optional size-limited first-in first-out cache of loaded
/// segment data. One per device, reached through `Instance`. Main thread only.
class CAnimationStreamingManager
{
public:
    /// One cached segment.
    struct SegmentCacheEntry
    {
        int Size = 0;
        res::onDemandPointer<SAnimationData> Data;
        /// The database's resource name, compared by address.
        const char* ResourceName = nullptr;
    };

    /// Registers itself as `Instance`; the cache is off (maximum 0).
    CAnimationStreamingManager();
    /// Releases the cached data and clears `Instance` when it is this manager.
    ~CAnimationStreamingManager();
    CAnimationStreamingManager(const CAnimationStreamingManager&) = delete;
    CAnimationStreamingManager& operator=(const CAnimationStreamingManager&) = delete;

    /// Finds or makes the block covering `key`, counts a reference on it for the caller, stores it
    /// into `held` and releases the block held before. `held` stays as it is when no block can be
    /// had (no animations or no segments).
    void getAnimationBlock(SAnimationBlockSearchKey& key, boost::intrusive_ptr<CAnimationBlock>& held);
    /// The registered block covering `key`, or a new one; nothing counted for the caller. Null when
    /// the database has no animations or no segments.
    CAnimationBlock* getAnimationBlock(SAnimationBlockSearchKey& key);
    void registerAnimationBlock(CAnimationBlock* block);
    void unregisterAnimationBlock(CAnimationBlock* block);
    /// Keeps a freshly loaded segment of `block` in the cache (only with a maximum above 0).
    void cache(CAnimationBlock* block);
    /// Evicts cached segments nobody else uses until the usage fits the maximum.
    void checkMemoryUsage();
    /// Drops every cache entry of the database's resource file (blocks keep their own references).
    void release(CColladaDatabase* database);
    void release(const char* resourceName);

    /// Bytes the cache may hold; 0 or less turns it off.
    void setMaximumCacheSize(int bytes) { m_maximumCacheSize = bytes; }
    int getMaximumCacheSize() const { return m_maximumCacheSize; }
    int getCurrentUsage() const { return m_currentUsage; }
    std::size_t getBlockCount() const { return m_registry.size(); }
    std::size_t getCacheEntryCount() const { return m_cache.size(); }

    static CAnimationStreamingManager* Instance;

private:
    void evict();

    std::vector<CAnimationBlock*> m_registry;
    std::vector<SegmentCacheEntry> m_cache;
    int m_maximumCacheSize = 0;
    int m_currentUsage = 0;
};

} // namespace collada
} // namespace vitrel

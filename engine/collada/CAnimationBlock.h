#pragma once

#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/SAnimation.h"
#include "engine/collada/onDemandPointer.h"

namespace vitrel
{
namespace collada
{

/// What a caller asks the streaming for: the block of `Database`'s clip `Clip` that holds `Time`
/// (ms; callers clamp it into the clip).
struct SAnimationBlockSearchKey
{
    CColladaDatabase Database;
    const SAnimationClip* Clip = nullptr;
    int Time = 0;
};

/// One database, one clip and the segment of its animation library that holds a time of that
/// clip, with a counted reference on the segment's loaded key data. Blocks are chained in play
/// order (`next`, `previous`, not counted); the registry of the streaming manager holds one count,
/// each user one more. Main thread only.
class CAnimationBlock
{
public:
    /// The block for the segment holding `time` (a null clip stands for the library's default
    /// clip); loads the segment's data from the stream file when nothing holds it yet, then
    /// registers itself (count 1).
    CAnimationBlock(const CColladaDatabase& database, const SAnimationClip* clip, int time);
    ~CAnimationBlock();
    CAnimationBlock(const CAnimationBlock&) = delete;
    CAnimationBlock& operator=(const CAnimationBlock&) = delete;

    /// From this block, the block of the chain that covers the key; null when the clip or the
    /// presence of a database differs, or the chain has no such block.
    CAnimationBlock* getBlock(const SAnimationBlockSearchKey& key);
    /// Links the block that follows in play order (itself when the clip lies in one segment).
    void prepareNextBlock();
    void grab();
    void drop();
    /// Unregisters, destroys and deletes the block.
    void free();

    /// The segment's prepared key data; null when it could not be loaded.
    const SAnimationData* getData() const { return m_data.get(); }
    int getCount() const { return m_count; }
    bool hasDatabase() const { return m_database.getResFile() != nullptr; }
    const CColladaDatabase& getDatabase() const { return m_database; }
    const SAnimationClip* getClip() const { return m_clip; }
    SAnimationSegment* getSegment() const { return m_segment; }
    CAnimationBlock* getNext() const { return m_next; }
    CAnimationBlock* getPrevious() const { return m_previous; }

private:
    friend class CAnimationStreamingManager;

    int m_count = 0;
    CColladaDatabase m_database;
    const SAnimationClip* m_clip;
    SAnimationSegment* m_segment = nullptr;
    res::onDemandPointer<SAnimationData> m_data;
    CAnimationBlock* m_next = nullptr;
    CAnimationBlock* m_previous = nullptr;
    /// Set while the block is being freed, so that the chain does not free it twice.
    bool m_freeing = false;
};

inline void intrusive_ptr_add_ref(CAnimationBlock* block)
{
    block->grab();
}
inline void intrusive_ptr_release(CAnimationBlock* block)
{
    block->drop();
}

} // namespace collada
} // namespace vitrel

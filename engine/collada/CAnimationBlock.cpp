/*
 * Keeps one segment of a clip's key data loaded while it is played and links it to the segment
 * that plays next. The constructor finds the segment, acquires its data and registers the block;
 * the first user beyond the registry's count makes grab link the following block ahead of need.
 * When users leave, drop decides which blocks of the chain can go, and the destructor carries that
 * on along m_next. The links are not counted, so each block clears its neighbours' pointers to it
 * before it disappears.
 */
#include "engine/collada/CAnimationBlock.h"

#include "engine/collada/CAnimationStreamingManager.h"
#include "engine/collada/COnDemandReader.h"
#include "engine/collada/CResFile.h"
#include "engine/collada/CResFileManager.h"
#include "engine/collada/SCollada.h"
#include "engine/core/IDevice.h"
#include "engine/io/IFileSystem.h"
#include "engine/io/IReadFile.h"
#include "engine/os/Printer.h"

#include <algorithm>

namespace vitrel
{
namespace collada
{

namespace
{

/// The stream file of the database's animations, opened; null when it names none or it is missing
/// (logged).
io::IReadFile* openStreamFile(const CColladaDatabase& database)
{
    CResFile* file = database.getResFile();
    SCollada* root = database.getRoot();
    const core::stringc* path = (file && root) ? file->getFile().getObject(root->FullPath) : nullptr;
    if (!path)
        return nullptr;
    CResFileManager* manager = CResFileManager::Inst;
    IDevice* device = manager ? manager->getDevice() : nullptr;
    io::IFileSystem* fileSystem = device ? device->getFileSystem().get() : nullptr;
    // The caller owns the returned file and must drop it.
    io::IReadFile* read = fileSystem ? fileSystem->createAndOpenFile(path->c_str()) : nullptr;
    if (!read)
        os::Printer::logf(ELL_ERROR, "Animation stream file \"%s\" cannot be opened", path->c_str());
    return read;
}

} // namespace

CAnimationBlock::CAnimationBlock(const CColladaDatabase& database, const SAnimationClip* clip, int time)
    : m_database(database), m_clip(clip)
{
    SCollada* root = m_database.getRoot();
    if (!m_clip && root)
        m_clip = &root->DefaultClip;
    m_segment = m_database.getAnimationSegment(time);
    if (m_segment)
    {
        // The stream file is opened only when the segment has no data in memory yet.
        io::IReadFile* streamFile = m_segment->Data.Data ? nullptr : openStreamFile(m_database);
        COnDemandReader reader(streamFile);
        const char* name = m_database.getFileName();
        m_data.acquire(&m_segment->Data, streamFile ? &reader : nullptr, name ? name : "");
        if (streamFile)
            streamFile->drop();
    }
    // Registering comes last, so the registry receives a block whose segment and data are already
    // set.
    if (CAnimationStreamingManager* manager = CAnimationStreamingManager::Instance)
        manager->registerAnimationBlock(this);
}

CAnimationBlock::~CAnimationBlock()
{
    m_freeing = true;
    if (CAnimationBlock* next = m_next)
    {
        m_next = nullptr;
        if (next != this)
        {
            if (next->m_previous == this)
                next->m_previous = nullptr;
            // A count of 1 means only the registry still holds the next block, so it goes too, and
            // its own destructor continues down the chain.
            if (next->m_count == 1 && !next->m_freeing)
                next->free();
        }
    }
    // Read only now, because in a looped chain the cascade above may have deleted the previous
    // block, which then cleared this pointer.
    if (CAnimationBlock* previous = m_previous)
    {
        m_previous = nullptr;
        if (previous != this && previous->m_next == this)
            previous->m_next = nullptr;
    }
    m_data.release();
}

CAnimationBlock* CAnimationBlock::getBlock(const SAnimationBlockSearchKey& key)
{
    // Clips are compared by address. A block made with a null clip holds the root's default clip,
    // so a key with a null clip does not match it.
    if (key.Clip != m_clip || hasDatabase() != (key.Database.getResFile() != nullptr))
        return nullptr;
    CAnimationBlock* block = this;
    // A chain never holds more blocks than the registry; the bound keeps a damaged chain finite.
    std::size_t steps =
        CAnimationStreamingManager::Instance ? CAnimationStreamingManager::Instance->getBlockCount() : 1;
    do
    {
        const SAnimationSegment* segment = block->m_segment;
        if (!segment)
            return nullptr;
        if (key.Time < segment->Start)
            block = block->m_previous;
        else if (key.Time > segment->End)
            block = block->m_next;
        else
            return block;
    } while (block && block != this && steps-- > 0);
    return nullptr;
}

void CAnimationBlock::prepareNextBlock()
{
    CAnimationStreamingManager* manager = CAnimationStreamingManager::Instance;
    if (!m_clip || !m_segment || !manager)
        return;
    // For a clip 0 to 250 over segments 0-99, 100-199 and 200-299, the first block looks up time
    // 100, while the last wraps round to time 0.
    int nextTime;
    if (m_clip->End > m_segment->End)
        nextTime = m_segment->End + 1;
    else if (m_segment->Start <= m_clip->Start)
    {
        m_next = this;
        return;
    }
    else
        nextTime = m_clip->Start;
    // A segment that ends before the clip starts would give a time outside it: with segment 0-99
    // and clip 500 to 800, 100 becomes 500.
    nextTime = std::max(m_clip->Start, std::min(nextTime, m_clip->End));
    SAnimationBlockSearchKey key{m_database, m_clip, nextTime};
    if (CAnimationBlock* next = manager->getAnimationBlock(key))
    {
        m_next = next;
        next->m_previous = this;
    }
}

void CAnimationBlock::grab()
{
    // The registry holds the first count, so 2 means the first user has arrived.
    if (++m_count == 2 && !m_next)
        prepareNextBlock();
}

void CAnimationBlock::drop()
{
    if (--m_count != 1)
    {
        if (m_count <= 0 && !m_freeing)
            delete this; // not registered (no manager): the last holder goes
        return;
    }
    // An idle block stays while the block before it is in use, as that one will play into it; only
    // the idle block after it is freed. With A in use and B and C idle, B stays and C goes.
    // Otherwise this block is deleted here, so nothing may touch it afterwards.
    if (!m_previous || m_previous->m_count == 1)
        free();
    else if (m_next && m_next != this && m_next->m_count == 1 && !m_next->m_freeing)
        m_next->free();
}

void CAnimationBlock::free()
{
    if (m_freeing)
        return;
    // Set before unregistering, so that a drop arriving meanwhile does not delete the block a
    // second time.
    m_freeing = true;
    if (CAnimationStreamingManager* manager = CAnimationStreamingManager::Instance)
        manager->unregisterAnimationBlock(this);
    delete this;
}

} // namespace collada
} // namespace vitrel

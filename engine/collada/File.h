#pragma once

#include "engine/collada/ObjectSlot.h"
#include "engine/core/IReferenceCounted.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace vitrel
{
namespace collada
{
struct SCollada;
}

namespace res
{

class FileReader;

/// One loaded resource image ("BRES"): the header and data in one arena range, the on-demand
/// blocks in arena ranges of their own, every listed reference relocated to an arena offset.
/// Owns the image, the blocks and the side table of run-time objects; `release` (or the
/// destructor) frees them. Main thread only: the slot registry is process-wide.
class File
{
public:
    /// Loads the external file a main file names (its external-name record) and registers it in
    /// its slot; true when that file is loaded. Installed by the resource-file cache.
    using ExternalFileLoader = bool (*)(const char* name, void* user);

    /// The image last registered in each slot (arena offsets; 0 none). Slot 0 is the lower half
    /// of the file address space (files of base 0), slot 1 the upper half (base 2^31).
    static std::uint32_t ExternalFilePtr[2];
    /// Each slot's relocation-table end: the file offset where its image data begins.
    static std::uint32_t ExternalFileOffsetTableSize[2];
    /// Each slot's string-table end; equal to the table end, strings stay in the image.
    static std::uint32_t ExternalFileStringTableSize[2];
    /// Header size of the file being relocated.
    static std::uint32_t SizeOfHeader;

    /// The loaded file whose image is registered in `slot` (0 or 1); null when none.
    static const File* getSlotFile(std::uint32_t slot) { return slot < 2 ? SlotFiles[slot] : nullptr; }

    /// Sets the loader of external files (null: a main file naming one cannot load).
    static void setExternalFileLoader(ExternalFileLoader loader, void* user);

    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    /// The streamed load through `reader`: header, external file (base 0), block descriptors,
    /// relocation table, data (each cell relocated as soon as it is read) and blocks. 0 when
    /// loaded, 1 when not (logged; nothing is kept, the slot registry is as before).
    int Init(FileReader* reader);
    /// The in-place load of a whole file lying in memory (`size` readable bytes): the file is
    /// copied into the arena and relocated there. Serves files of base 0 without on-demand
    /// blocks. 0 when loaded, 1 when not (logged; nothing is kept).
    int Init(const void* memory, std::size_t size);
    /// Relocates the image already set: 0 when relocated now or before, −1 for a wrong magic,
    /// 1 when a check fails (logged). An in-place image is then untouched; a streamed one may be
    /// partly relocated, which is why the loading forms free it.
    int Init();

    /// Frees the image, the blocks and the run-time objects; the image leaves its slot.
    void release();
    /// Registers the loaded image in its slot again (the cache does so when it hands it out).
    void registerAgain();

    /// The name used in log lines (the reader's name, or the one set here).
    void setName(const char* name) { m_name = name ? name : ""; }
    const char* getName() const { return m_name.c_str(); }

    bool isLoaded() const { return m_loaded; }
    /// The root record; null unless loaded with the header's root field relocated.
    collada::SCollada* getRoot() const;
    /// The image (header first); null when none.
    char* getImage() const;
    std::uint32_t getImageOffset() const { return m_image; }
    std::uint32_t getImageSize() const { return m_imageSize; }

    std::uint32_t getSize() const { return m_size; }
    std::uint32_t getBase() const { return m_base; }
    std::uint32_t getRelocationCount() const { return m_relocationCount; }
    std::uint32_t getOnDemandSize() const { return m_onDemandSize; }
    std::uint32_t getOnDemandStart() const { return m_onDemandStart; }
    std::uint32_t getTrailingSize() const { return m_trailingSize; }
    bool areBlocksSeparate() const { return m_blocksSeparate; }
    bool isInPlace() const { return m_inPlace; }

    /// On-demand blocks held now (0 when the file has none or they were released).
    std::uint32_t getBlockCount() const { return static_cast<std::uint32_t>(m_blocks.size()); }
    /// Block `k` from its flag word on (arena offset; 0 once released).
    std::uint32_t getBlockOffset(std::uint32_t k) const { return k < m_blocks.size() ? m_blocks[k] : 0; }
    void* getBlock(std::uint32_t k) const;
    /// Frees block `k` (blocks in buffers of their own only).
    void releaseBlock(std::uint32_t k);
    /// Frees every block buffer and the block list.
    void releaseBlocks();

    /// The run-time object stored in `slot` through this file; null when none.
    template <class T>
    T* getObject(const ObjectSlot<T>& slot) const
    {
        return static_cast<T*>(lookupObject(slot.raw(), &slot));
    }
    /// Stores `object` in `slot`, replacing what this file stored there before. Reference-counted
    /// objects are grabbed and dropped with the file; other objects are not owned (singletons).
    template <class T>
    void setObject(ObjectSlot<T>& slot, T* object)
    {
        if constexpr (std::is_base_of<IReferenceCountedBase, T>::value)
        {
            if (object)
                object->grab();
        }
        storeObject(slot, object, object ? releaseFor<T>() : nullptr);
    }
    /// Stores an object the file owns and deletes with it.
    template <class T>
    void setObject(ObjectSlot<T>& slot, std::unique_ptr<T> object)
    {
        void (*destroy)(void*) = [](void* p) { delete static_cast<T*>(p); };
        T* raw = object.release();
        storeObject(slot, raw, raw ? destroy : nullptr);
    }

private:
    struct SBlockDescriptor
    {
        std::uint32_t Size;
        std::uint32_t Offset;
    };
    struct SSideObject
    {
        const void* Cell;
        void* Object;
        void (*Release)(void*);
    };

    template <class T>
    static void (*releaseFor())(void*)
    {
        if constexpr (std::is_base_of<IReferenceCountedBase, T>::value)
        {
            return [](void* p) { static_cast<T*>(p)->drop(); };
        }
        return nullptr;
    }
    template <class T>
    void storeObject(ObjectSlot<T>& slot, T* object, void (*release)(void*))
    {
        std::uint32_t entry = slot.raw();
        storeEntry(entry, &slot, object, release);
        slot.setRaw(entry);
    }
    void* lookupObject(std::uint32_t entry, const void* cell) const;
    void storeEntry(std::uint32_t& entry, const void* cell, void* object, void (*release)(void*));

    friend class FileRelocator;

    bool readHeader(const char* header, std::uint64_t available, bool inPlace);
    bool loadExternalFile(FileReader* reader);
    bool readDescriptors(FileReader* reader);
    bool readBlocks(FileReader* reader);
    const char* checkInPlace(std::uint32_t* references);
    void registerSlot();
    void restoreSlot();
    void finishRelocation();
    void releaseTable();
    std::uint32_t* getTable() const;
    int refuse(const char* check);

    /// The file whose image each slot holds, for the checks of references into it.
    static File* SlotFiles[2];

    // Fields of the loaded file.
    std::uint32_t m_image = 0; ///< arena offset of the image
    bool m_loaded = false;
    std::uint32_t m_table = 0; ///< arena offset of the streamed form's table, only while loading
    std::uint32_t m_size = 0;
    std::uint32_t m_onDemandSize = 0;
    std::uint32_t m_blockCountInFile = 0;
    std::uint32_t m_onDemandStart = 0;
    std::vector<SBlockDescriptor> m_descriptors; ///< only while loading
    std::vector<std::uint32_t> m_blocks;         ///< arena offsets of the blocks' flag words
    bool m_blocksSeparate = false;
    std::uint32_t m_trailingSize = 0;

    // What the checks and the other files' references need.
    std::uint32_t m_base = 0;
    std::uint32_t m_relocationCount = 0;
    std::uint32_t m_imageSize = 0;
    std::uint32_t m_tableEnd = 0;    ///< as registered: where image data begins in file offsets
    std::uint32_t m_dataEnd = 0;     ///< file offset where the data ends
    std::uint32_t m_blockBuffer = 0; ///< the shared buffer when blocks are not separate
    bool m_inPlace = false;
    bool m_rootRelocated = false;
    /// While a relocation has registered the image: what its slot held before.
    bool m_slotRegistered = false;
    std::uint32_t m_savedSlot[4] = {0, 0, 0, 0};
    File* m_savedSlotFile = nullptr;
    std::string m_name;
    std::vector<SSideObject> m_objects;
};

} // namespace res
} // namespace vitrel

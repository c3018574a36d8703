/*
 * Manages a buffer's client memory block alongside storage kept by a derived class, which is
 * reached through mapImpl, unmapImpl, unbindImpl and cloneImpl. Flags records who owns the block
 * and which side holds the newer content, and the map functions use it to pick the pointer they
 * return. MapState packs the access mode above a count of open maps, so each successful map needs
 * its own unmap.
 */
#include "engine/video/IBuffer.h"

#include "engine/os/Printer.h"

#include <cstring>

namespace vitrel
{
namespace video
{

namespace
{
const char* const BufferTypeNames[] = {"Vertex", "Index", "Pixel Pack", "Pixel Unpack", "Texture Reference",
                                       nullptr};
const char* const BufferUsageNames[] = {"Static", "Dynamic", "Stream", "System", nullptr};

// The cast matters because deleting through a void pointer is undefined; any block whose ownership
// is handed over must therefore come from new std::uint8_t[].
void freeBlock(void* block)
{
    delete[] static_cast<std::uint8_t*>(block);
}
} // namespace

const char* const* getStringsInternal(E_BUFFER_TYPE*)
{
    return BufferTypeNames;
}

const char* const* getStringsInternal(E_BUFFER_USAGE*)
{
    return BufferUsageNames;
}

IBuffer::IBuffer(E_BUFFER_TYPE type, E_BUFFER_USAGE usage, std::uint32_t size, void* data, std::uint8_t flags)
    : IReferenceCounted(0), Data(data), Size(size), Type(type), Usage(usage), Flags(flags), MapState(0)
{
    if (size != 0 && usage != EBU_CLIENT_MEMORY && data != nullptr)
        Flags |= EBF_DIRTY;
}

IBuffer::~IBuffer()
{
    freeData();
    Data = nullptr;
    Size = 0;
}

// Data is left dangling here, so callers must overwrite it straight afterwards.
void IBuffer::freeData()
{
    if ((Flags & EBF_OWNS_DATA) != 0 && Data != nullptr)
        freeBlock(Data);
}

bool IBuffer::nestMap() const
{
    if ((MapState & MapCountMask) == MapCountMask)
    {
        // One more would carry into the access bits and lose the record of the open maps.
        os::Printer::log("buffer map nesting too deep", "the map is refused", ELL_ERROR);
        return false;
    }
    ++MapState;
    return true;
}

void* IBuffer::map(E_BUFFER_MAP_ACCESS access)
{
    // A nested map ignores its access argument and returns the pointer of the map already open.
    if (isMapped())
    {
        if (!nestMap())
            return nullptr;
        return (Flags & EBF_MAPPED_BY_IMPL) != 0 ? getMappedPtr() : Data;
    }
    // Bit 1 is always set for this writable map and bit 0 is kept from the access: access 1 passes
    // 3, access 4 passes 2. The const overload passes 0.
    if ((Flags & EBF_HAS_STORAGE) != 0 && (access <= EBMA_READ_WRITE_DISCARD || Data == nullptr))
        return mapImpl((access & 1u) | 2u);
    if (Data == nullptr)
        return nullptr;
    // The access goes into the top three bits and the count starts at one, so access 4 gives 0x81.
    // The dirty bit is set now because later writes through the raw pointer cannot be observed.
    MapState = static_cast<std::uint8_t>(((access & 7u) << 5) | 1u);
    if (Usage != EBU_CLIENT_MEMORY)
        Flags |= EBF_DIRTY;
    return Data;
}

const void* IBuffer::map(E_BUFFER_READ_MAP_ACCESS access) const
{
    if (isMapped())
    {
        if (!nestMap())
            return nullptr;
        return (Flags & EBF_MAPPED_BY_IMPL) != 0 ? getMappedPtr() : Data;
    }
    if (access == EBRMA_CLIENT && Data != nullptr)
    {
        if ((Flags & EBF_STALE) != 0)
        {
            const void* storage = mapImpl(0);
            // Storage may map to the client block itself, and memcpy must not be given overlapping
            // ranges.
            if (storage != nullptr && storage != Data)
                std::memcpy(Data, storage, Size);
            Flags &= static_cast<std::uint8_t>(~EBF_STALE);
            // Ends the temporary storage map; as unmap zeroes MapState, the client map's state has
            // to be written after it.
            unmap();
        }
        MapState = 0x21;
        return Data;
    }
    // Storage is read only while the client block holds no newer, dirty content.
    if ((Flags & EBF_DIRTY) == 0 && (Flags & EBF_HAS_STORAGE) != 0)
        return mapImpl(0);
    if (Data == nullptr)
        return nullptr;
    MapState = static_cast<std::uint8_t>(((access & 7u) << 5) | 1u);
    return Data;
}

void IBuffer::unmap() const
{
    // Inner unmaps just lower the count; the derived class is told only when the last open map
    // closes.
    if ((MapState & MapCountMask) > 1)
    {
        --MapState;
        return;
    }
    if ((Flags & EBF_MAPPED_BY_IMPL) != 0)
        unmapImpl();
    MapState = 0;
}

void IBuffer::reset(std::uint32_t size, void* data, bool takeOwnership)
{
    // With size zero both other arguments are ignored, and the buffer ends up without a block.
    if (size == 0)
    {
        if ((Flags & EBF_OWNS_DATA) != 0 && Data != nullptr)
        {
            freeBlock(Data);
            if (Usage != EBU_CLIENT_MEMORY)
                Flags |= EBF_DIRTY;
        }
        Data = nullptr;
        Size = 0;
        Flags = static_cast<std::uint8_t>((Flags | EBF_OWNS_DATA) & ~EBF_STALE);
        return;
    }
    // Handing in the current block changes only its size and ownership; going on would free the
    // block that is being kept.
    if (data == Data)
    {
        Size = size;
        Flags = static_cast<std::uint8_t>(takeOwnership ? (Flags | EBF_OWNS_DATA) : (Flags & ~EBF_OWNS_DATA));
        return;
    }
    freeData();
    const bool sizeChanged = size != Size;
    Data = data;
    Size = size;
    if (Usage != EBU_CLIENT_MEMORY && (data != nullptr || sizeChanged))
        Flags |= EBF_DIRTY;
    if (data != nullptr)
        Flags = static_cast<std::uint8_t>(takeOwnership ? (Flags | EBF_OWNS_DATA) : (Flags & ~EBF_OWNS_DATA));
    else
        Flags = static_cast<std::uint8_t>((Flags | EBF_OWNS_DATA) & ~EBF_STALE);
}

void IBuffer::setUsage(E_BUFFER_USAGE usage)
{
    if (usage == Usage)
        return;
    // Runs before Usage changes, so the derived class still sees the old usage while unbinding.
    if ((Flags & EBF_HAS_STORAGE) != 0)
        unbindImpl();
    Usage = usage;
    if (usage != EBU_CLIENT_MEMORY && Data != nullptr)
        Flags |= EBF_DIRTY;
    else
        Flags &= static_cast<std::uint8_t>(~EBF_DIRTY);
}

bool IBuffer::copy()
{
    // Only a borrowed or absent block is replaced, so the old pointer needs no freeing. With Size
    // 16 and no data, the result is 16 zero bytes and true.
    if (((Flags & EBF_OWNS_DATA) != 0 && Data != nullptr) || Size == 0)
        return false;
    std::uint8_t* block = new std::uint8_t[Size];
    // A buffer given a size but no data yet copies nothing: the new block starts zeroed.
    if (Data != nullptr)
        std::memcpy(block, Data, Size);
    else
        std::memset(block, 0, Size);
    Data = block;
    Flags |= EBF_OWNS_DATA;
    return true;
}

boost::intrusive_ptr<IBuffer> IBuffer::clone() const
{
    boost::intrusive_ptr<IBuffer> result = cloneImpl();
    // Two buffers must not both free one owned block, so a clone sharing it gets its own below. A
    // clone of borrowed data is returned as cloneImpl made it.
    if (!result || (Flags & EBF_OWNS_DATA) == 0 || Data == nullptr || result->Data != Data)
        return result;
    if (result->Size == 0)
    {
        // Nothing to copy, but the clone must not hold (or free) this buffer's block.
        result->Data = nullptr;
        result->Flags |= EBF_OWNS_DATA;
        return result;
    }
    std::uint8_t* block = new std::uint8_t[result->Size];
    std::memcpy(block, Data, result->Size < Size ? result->Size : Size);
    result->Data = block;
    result->Flags |= EBF_OWNS_DATA;
    return result;
}

} // namespace video
} // namespace vitrel

#pragma once

#include "engine/core/IReferenceCounted.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace vitrel
{
namespace video
{

/// What a buffer holds.
enum E_BUFFER_TYPE : std::uint8_t
{
    EBT_VERTEX = 0,
    EBT_INDEX,
    EBT_PIXEL_PACK,
    EBT_PIXEL_UNPACK,
    EBT_TEXTURE_REFERENCE,
    EBT_COUNT
};

/// How a buffer's graphics-library storage is used. `EBU_CLIENT_MEMORY` (no name) means the
/// buffer has no storage: its data is used in place and never marked dirty.
enum E_BUFFER_USAGE : std::uint8_t
{
    EBU_STATIC = 0,
    EBU_DYNAMIC,
    EBU_STREAM,
    EBU_SYSTEM,
    EBU_CLIENT_MEMORY
};

/// Access of a map for writing: values below `EBMA_CLIENT_WRITE` map the graphics-library storage
/// when it exists, the others use the client copy when there is one. Bit 0 asks for reading too.
enum E_BUFFER_MAP_ACCESS : std::uint8_t
{
    EBMA_WRITE = 0,
    EBMA_READ_WRITE,
    EBMA_WRITE_DISCARD,
    EBMA_READ_WRITE_DISCARD,
    EBMA_CLIENT_WRITE,
    EBMA_CLIENT_READ_WRITE
};

/// Access of a map for reading: `EBRMA_CLIENT` reads the client copy (refreshed first when the
/// storage is newer); `EBRMA_STORAGE` reads the storage directly when the client copy is not dirty.
enum E_BUFFER_READ_MAP_ACCESS : std::uint8_t
{
    EBRMA_STORAGE = 0,
    EBRMA_CLIENT = 1
};

/// Name tables; the argument only selects the overload.
const char* const* getStringsInternal(E_BUFFER_TYPE*);
const char* const* getStringsInternal(E_BUFFER_USAGE*);

/// The engine's data buffer (vertices, indices, pixel transfers) with an optional client-side copy,
/// dirty and stale tracking against the graphics library's copy, and nested mapping. The driver
/// creates buffers; the graphics-library side is the six `…Impl` operations. Main thread only.
class IBuffer : public IReferenceCounted
{
public:
    /// Flag bits.
    enum : std::uint8_t
    {
        /// The buffer owns its data and frees it with array delete.
        EBF_OWNS_DATA = 0x01,
        /// The client copy is newer than the graphics library's and must be uploaded.
        EBF_DIRTY = 0x02,
        /// The graphics library's copy is newer than the client copy.
        EBF_STALE = 0x04,
        /// The graphics-library storage exists.
        EBF_HAS_STORAGE = 0x08,
        /// The current mapping goes through the implementation; the last unmap calls `unmapImpl`.
        EBF_MAPPED_BY_IMPL = 0x20
    };

    /// Bits 0-4 of the map state count the nested maps; bits 5-7 hold the access of the first.
    static constexpr std::uint8_t MapCountMask = 0x1F;

    /// Takes `data` as the client copy (owned when `flags` has `EBF_OWNS_DATA`, in which case it
    /// must come from `new std::uint8_t[]`). Data of a non-empty buffer that is not client memory
    /// starts dirty.
    IBuffer(E_BUFFER_TYPE type, E_BUFFER_USAGE usage, std::uint32_t size, void* data, std::uint8_t flags);
    ~IBuffer() override;

    IBuffer(const IBuffer&) = delete;
    IBuffer& operator=(const IBuffer&) = delete;

    /// Maps for writing. Null when there is nothing to map, or when 31 maps are already open.
    void* map(E_BUFFER_MAP_ACCESS access);
    /// Maps for reading. Null when there is nothing to map, or when 31 maps are already open.
    const void* map(E_BUFFER_READ_MAP_ACCESS access) const;
    /// Ends one map; the last one ends the implementation's mapping when there is one.
    void unmap() const;

    /// Replaces the client copy: size 0 empties the buffer; the current pointer changes only size and
    /// ownership; another pointer frees the old owned data, takes the new one (owned when
    /// `takeOwnership`) and marks the buffer dirty unless it is client memory.
    void reset(std::uint32_t size, void* data, bool takeOwnership);
    /// Turns borrowed data into an owned copy; false when the data is owned already or empty.
    bool copy();
    /// Changes the usage: storage the buffer has is released first; a buffer that is not client
    /// memory and still has client data is then marked dirty, so the next bind uploads it again.
    void setUsage(E_BUFFER_USAGE usage);
    /// A buffer of the same driver, type, usage and size; it never shares ownership of a block.
    boost::intrusive_ptr<IBuffer> clone() const;

    void* getData() const { return Data; }
    std::uint32_t getSize() const { return Size; }
    E_BUFFER_TYPE getType() const { return static_cast<E_BUFFER_TYPE>(Type); }
    E_BUFFER_USAGE getUsage() const { return static_cast<E_BUFFER_USAGE>(Usage); }
    std::uint8_t getFlags() const { return Flags; }
    std::uint8_t getMapState() const { return MapState; }
    bool isMapped() const { return (MapState & MapCountMask) != 0; }

    virtual bool bindImpl(bool dropClientData) = 0;
    virtual void unbindImpl() = 0;

protected:
    virtual void* mapImpl(std::uint32_t mode) const = 0;
    virtual void unmapImpl() const = 0;
    virtual void* getMappedPtr() const = 0;
    virtual boost::intrusive_ptr<IBuffer> cloneImpl() const = 0;

    /// Frees the client copy when owned.
    void freeData();
    /// Adds one level to an open map; false (nothing changed) when the count is full.
    bool nestMap() const;

    void* Data;
    std::uint32_t Size;
    std::uint8_t Type;
    std::uint8_t Usage;
    mutable std::uint8_t Flags;
    mutable std::uint8_t MapState;
};

/// Holds a buffer mapped for reading; unmaps once (when the map succeeded) on destruction.
struct SMapBufferRead
{
    SMapBufferRead(const boost::intrusive_ptr<IBuffer>& buffer, E_BUFFER_READ_MAP_ACCESS access)
        : Buffer(buffer), Pointer(buffer ? static_cast<const IBuffer&>(*buffer).map(access) : nullptr)
    {
    }
    ~SMapBufferRead()
    {
        if (Pointer != nullptr)
            Buffer->unmap();
    }
    SMapBufferRead(const SMapBufferRead&) = delete;
    SMapBufferRead& operator=(const SMapBufferRead&) = delete;

    boost::intrusive_ptr<IBuffer> Buffer;
    const void* Pointer;
};

/// Holds a buffer mapped for writing; unmaps once (when the map succeeded) on destruction.
struct SMapBufferWrite
{
    SMapBufferWrite(const boost::intrusive_ptr<IBuffer>& buffer, E_BUFFER_MAP_ACCESS access)
        : Buffer(buffer), Pointer(buffer ? buffer->map(access) : nullptr)
    {
    }
    ~SMapBufferWrite()
    {
        if (Pointer != nullptr)
            Buffer->unmap();
    }
    SMapBufferWrite(const SMapBufferWrite&) = delete;
    SMapBufferWrite& operator=(const SMapBufferWrite&) = delete;

    boost::intrusive_ptr<IBuffer> Buffer;
    void* Pointer;
};

} // namespace video
} // namespace vitrel

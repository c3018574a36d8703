#pragma once

#include <cstdint>

namespace vitrel
{

/// The reference count at the start of an object that lives in one memory block with the arrays
/// it owns (`new std::uint8_t[]` of the whole size, the object constructed at its start). Counted
/// pointers add one when they take the object and subtract one when they let it go; when the count
/// reaches 0 the object's destructor runs and the block is freed. Objects built in other memory
/// (the process-buffer heap) keep count 0 and are destroyed by their owner. Main thread only.
template <class T>
class ISharedMemoryBlockHeader
{
public:
    std::uint32_t getReferenceCount() const { return ReferenceCount; }

protected:
    ISharedMemoryBlockHeader() = default;
    ~ISharedMemoryBlockHeader() = default;
    ISharedMemoryBlockHeader(const ISharedMemoryBlockHeader&) = delete;
    ISharedMemoryBlockHeader& operator=(const ISharedMemoryBlockHeader&) = delete;

private:
    template <class U>
    friend void intrusive_ptr_add_ref(const ISharedMemoryBlockHeader<U>* header);
    template <class U>
    friend void intrusive_ptr_release(const ISharedMemoryBlockHeader<U>* header);

    mutable std::uint32_t ReferenceCount = 0;
};

template <class T>
void intrusive_ptr_add_ref(const ISharedMemoryBlockHeader<T>* header)
{
    ++header->ReferenceCount;
}

template <class T>
void intrusive_ptr_release(const ISharedMemoryBlockHeader<T>* header)
{
    if (--header->ReferenceCount != 0)
        return;
    T* object = const_cast<T*>(static_cast<const T*>(header));
    object->~T();
    delete[] reinterpret_cast<std::uint8_t*>(object);
}

} // namespace vitrel

#pragma once

#include "engine/core/vector2d.h"
#include "engine/core/vector3d.h"
#include "engine/video/EVertexAttributes.h"
#include "engine/video/IBuffer.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <type_traits>

namespace vitrel
{
namespace core
{
template <class T>
class vector4d;
} // namespace core

namespace video
{

namespace detail
{
template <typename T>
struct SIsValidComponentType
    : std::integral_constant<bool,
                             std::is_same<T, signed char>::value || std::is_same<T, unsigned char>::value ||
                                 std::is_same<T, short>::value || std::is_same<T, unsigned short>::value ||
                                 std::is_same<T, int>::value || std::is_same<T, unsigned int>::value ||
                                 std::is_same<T, float>::value>
{
};

/// The vector types a stream may be read as.
template <typename T>
struct SIsValidValueType : std::false_type
{
};
template <typename C>
struct SIsValidValueType<core::vector2d<C>> : SIsValidComponentType<C>
{
};
template <typename C>
struct SIsValidValueType<core::vector3d<C>> : SIsValidComponentType<C>
{
};
template <typename C>
struct SIsValidValueType<core::vector4d<C>> : SIsValidComponentType<C>
{
};
} // namespace detail

/// Where the values of one vertex attribute lie: vertex v's value starts at
/// buffer data + `Offset` + v × `Stride`.
struct SVertexStream
{
    boost::intrusive_ptr<IBuffer> Buffer;
    std::uint32_t Offset = 0;
    std::uint16_t Attribute = 0;
    std::uint16_t ValueType = EVAVT_NONE;
    std::uint16_t ComponentCount = 0;
    std::uint16_t Stride = 0;

    /// Bytes of one vertex's value (components × value size).
    std::uint32_t getValueBytes() const
    {
        return ComponentCount * detail::SVertexAttributeTypeInspection::valueSize(ValueType);
    }

    /// Bytes from one vertex's value to the next: `Stride`, or the value's own size when the
    /// stream is tightly packed (a stride of 0, as the file readers read it).
    std::uint32_t getEffectiveStride() const { return Stride != 0 ? Stride : getValueBytes(); }

    /// True when vertices [first, end) of this stream lie inside its buffer.
    bool covers(std::uint32_t first, std::uint32_t end) const;

    /// Drops the buffer and resets the description (the attribute stays).
    void clear();

    /// Copies the values of vertices [first, end) of `source` to this stream from vertex
    /// `destinationFirst` on (value bytes of this stream's type), stepping by each stream's
    /// `Stride` as it is (a stride of 0 reads or writes the one value at the offset). False,
    /// copying nothing, when either stream has no mappable buffer or the range does not fit
    /// either buffer.
    bool copyStream(const SVertexStream& source, std::uint32_t first, std::uint32_t end,
                    int destinationFirst);
    /// The same as `copyStream`.
    bool append(const SVertexStream& source, std::uint32_t first, std::uint32_t end, int destinationFirst)
    {
        return copyStream(source, first, end, destinationFirst);
    }

    /// The buffer mapped for reading plus the stream offset, as `T`; null when nothing is mapped.
    /// Each successful call needs one `unmapBuffer`.
    template <typename T>
    const T* mapBuffer(E_BUFFER_READ_MAP_ACCESS access) const
    {
        static_assert(detail::SIsValidValueType<T>::value, "not a vertex value type");
        if (!Buffer)
            return nullptr;
        const void* data = static_cast<const IBuffer&>(*Buffer).map(access);
        if (data == nullptr)
            return nullptr;
        return reinterpret_cast<const T*>(static_cast<const std::uint8_t*>(data) + Offset);
    }
    void unmapBuffer() const
    {
        if (Buffer)
            Buffer->unmap();
    }

    /// Holds a stream mapped for reading; unmaps once when the map succeeded.
    template <typename T>
    struct SMapBuffer
    {
        SMapBuffer(const SVertexStream* stream, E_BUFFER_READ_MAP_ACCESS access)
            : Stream(stream), Pointer(stream != nullptr ? stream->mapBuffer<T>(access) : nullptr)
        {
        }
        ~SMapBuffer()
        {
            if (Pointer != nullptr)
                Stream->unmapBuffer();
        }
        SMapBuffer(const SMapBuffer&) = delete;
        SMapBuffer& operator=(const SMapBuffer&) = delete;

        const SVertexStream* Stream;
        const T* Pointer;
    };
};

/// The description `setupStreams` takes for one stream.
struct SVertexStreamData
{
    boost::intrusive_ptr<IBuffer> Buffer;
    std::uint32_t Offset = 0;
    std::uint16_t ValueType = EVAVT_NONE;
    std::uint16_t ComponentCount = 0;
    std::uint16_t Stride = 0;
};

} // namespace video
} // namespace vitrel

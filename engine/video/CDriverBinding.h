#pragma once

#include "engine/core/IReferenceCounted.h"
#include "engine/video/IVideoDriver.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace vitrel
{
namespace video
{

class CVertexStreams;
class IBuffer;

namespace detail
{
/// Hands a binding the buffer it fills: its own when it has one, else a new empty one.
template <class TDriver>
struct SNewBufferAllocator
{
    boost::intrusive_ptr<IBuffer> Buffer;
};
} // namespace detail

/// A process buffer kept from frame to frame by its caller (type 1): the buffer, the range and
/// attributes it was made for, and compile data when static batching moved the mesh. Made by
/// `IVideoDriver::createBinding`; its owner deletes it, which gives the buffer back.
class CDriverBinding : public IReferenceCounted
{
public:
    explicit CDriverBinding(IVideoDriver* driver) : Driver(driver) {}
    /// Releases the binding's buffer through the driver first.
    ~CDriverBinding() override;

    CDriverBinding(const CDriverBinding&) = delete;
    CDriverBinding& operator=(const CDriverBinding&) = delete;

    /// Serves a type 1 request from the binding: 4 when the buffer is attached, 9 when it holds
    /// another range or mask and `allocate` is false, 16 when it has no data afterwards.
    template <class TDriver>
    E_DRIVER_ALLOCATION_RESULT
    getProcessBuffer(TDriver* driver, std::uint32_t start, std::uint32_t end, std::uint32_t mask,
                     const boost::intrusive_ptr<CVertexStreams>& streams, bool allocate);
    /// The binding's buffer, or a new empty vertex buffer of `driver`.
    template <class TDriver>
    detail::SNewBufferAllocator<TDriver> getNewAllocator(TDriver* driver) const;

    /// True when the binding holds a buffer with data.
    bool hasData() const;

    boost::intrusive_ptr<IBuffer> ProcessBuffer;
    std::uint32_t Start = 0;
    std::uint32_t End = 0;
    std::uint32_t Mask = 0;
    std::uint16_t Stride = 0;
    /// Set by static-geometry batching; not owned.
    IVideoDriver::ICompileData* CompileData = nullptr;
    std::uint32_t Index = 0;
    IVideoDriver* Driver;
};

} // namespace video
} // namespace vitrel

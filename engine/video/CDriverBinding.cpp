/*
 * Keeps one vertex buffer across frames and decides whether it can serve the next request.
 * `getProcessBuffer` compares the requested range and mask with those stored: a match with data
 * just points the streams at the buffer again, while a mismatch either returns untouched or
 * refills the buffer and records the new range. The buffer to fill comes from `getNewAllocator`,
 * and `hasData` judges the outcome. The destructor hands the buffer back through the driver.
 */
#include "engine/video/CDriverBinding.h"

#include "engine/video/CVertexStreams.h"
#include "engine/video/IBuffer.h"
#include "engine/video/ProcessBufferStreams.h"

namespace vitrel
{
namespace video
{

CDriverBinding::~CDriverBinding()
{
    if (ProcessBuffer)
    {
        // The driver is given this binding itself, so the call has to come while `ProcessBuffer`
        // is still set; resetting first would leave it nothing to find here.
        if (Driver)
            Driver->releaseProcessBuffer(EPBT_BINDING, nullptr, 0, 0, this);
        ProcessBuffer.reset();
    }
}

bool CDriverBinding::hasData() const
{
    return ProcessBuffer && ProcessBuffer->getData() != nullptr;
}

template <class TDriver>
detail::SNewBufferAllocator<TDriver> CDriverBinding::getNewAllocator(TDriver* driver) const
{
    detail::SNewBufferAllocator<TDriver> allocator;
    allocator.Buffer = ProcessBuffer;
    if (!allocator.Buffer)
        allocator.Buffer = driver->createBuffer(EBT_VERTEX, m_zor_UseVBOs ? EBU_DYNAMIC : EBU_CLIENT_MEMORY,
                                                0, nullptr, true);
    return allocator;
}

template <class TDriver>
E_DRIVER_ALLOCATION_RESULT
CDriverBinding::getProcessBuffer(TDriver* driver, std::uint32_t start, std::uint32_t end, std::uint32_t mask,
                                 const boost::intrusive_ptr<CVertexStreams>& streams, bool allocate)
{
    const bool same = start == Start && end == End && mask == Mask;
    // An end below the start is an empty range, like start = end.
    const bool wanted = end > start && mask != 0;
    if (hasData() && same)
    {
        if (wanted)
        {
            Stride = detail::getStrides(mask, streams);
            // The negative offset places vertex `start` at byte 0 of the buffer, which holds just
            // the range. With start 10 and stride 24 the offset is -240, so vertex 10 lands at
            // -240 + 10 * 24 = 0.
            detail::assignBuffer(ProcessBuffer, Stride, -static_cast<std::int32_t>(start * Stride), mask,
                                 streams);
        }
        return EDAR_SUCCESS;
    }
    // Nothing has been changed at this point, so a refused request leaves the old range, mask and
    // data usable.
    if (!allocate)
        return hasData() ? EDAR_MISMATCH : EDAR_FAILED;

    boost::intrusive_ptr<IBuffer> buffer = getNewAllocator(driver).Buffer;
    if (wanted)
    {
        Stride = detail::getStrides(mask, streams);
        const std::uint32_t size = (end - start) * Stride;
        buffer->reset(size, new std::uint8_t[size](), true);
        detail::assignBuffer(buffer, Stride, -static_cast<std::int32_t>(start * Stride), mask, streams);
        ProcessBuffer = buffer;
    }
    else
    {
        // An empty range or zero mask drops the buffer but still records the range, so `hasData`
        // is false below and the result is `EDAR_FAILED`.
        ProcessBuffer.reset();
    }
    Start = start;
    End = end;
    Mask = mask;
    return hasData() ? EDAR_SUCCESS : EDAR_FAILED;
}

template detail::SNewBufferAllocator<IVideoDriver>
CDriverBinding::getNewAllocator<IVideoDriver>(IVideoDriver*) const;
template E_DRIVER_ALLOCATION_RESULT
CDriverBinding::getProcessBuffer<IVideoDriver>(IVideoDriver*, std::uint32_t, std::uint32_t, std::uint32_t,
                                               const boost::intrusive_ptr<CVertexStreams>&, bool);

} // namespace video
} // namespace vitrel

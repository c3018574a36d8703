// Process buffers and driver bindings of the driver.
#include "engine/core/ProcessBuffer.h"
#include "engine/os/Printer.h"
#include "engine/video/CDriverBinding.h"
#include "engine/video/CVertexStreams.h"
#include "engine/video/IVideoDriver.h"
#include "engine/video/ProcessBufferStreams.h"

namespace vitrel
{
namespace video
{

// Lends vertex memory to streams and takes it back. getProcessBuffer attaches either scratch
// memory, wrapped in an IBuffer from the ProcessBuffers pool, or memory reached through a
// CDriverBinding, which may belong to a compiled batch. releaseProcessBuffer undoes the attachment
// and needs the same type, start, mask and streams. Offsets are shifted so that callers keep using
// their original vertex numbers.
CDriverBinding* IVideoDriver::createBinding()
{
    return new CDriverBinding(this);
}

// Creates the binding on first use and stores it in the caller's slot, so later calls find the
// same one. The slot pointer itself must not be null.
CDriverBinding* IVideoDriver::ensureBinding(CDriverBinding** binding)
{
    if (!*binding)
        *binding = createBinding();
    return *binding;
}

E_DRIVER_ALLOCATION_RESULT IVideoDriver::getProcessBuffer(E_PROCESS_BUFFER_TYPE type, std::uint32_t start,
                                                          std::uint32_t end, std::uint32_t mask,
                                                          const boost::intrusive_ptr<CVertexStreams>& streams,
                                                          CDriverBinding** binding, bool allocate)
{
    if (type == EPBT_SCRATCH)
    {
        // Scratch memory is refused once the binding holds data or compile data of its own.
        if (binding && *binding && ((*binding)->hasData() || (*binding)->CompileData))
            return EDAR_FAILED;
        if (ProcessBuffers.empty())
            ProcessBuffers.push_back(createBuffer(EBT_VERTEX, EBU_CLIENT_MEMORY, 0, nullptr, true));
        // An end below the start is an empty range, like start = end.
        if (end <= start || mask == 0)
            return EDAR_EMPTY;
        boost::intrusive_ptr<IBuffer> buffer = ProcessBuffers.back();
        const std::uint16_t stride = detail::getStrides(mask, streams);
        // For vertices 100 to 160 at stride 32 this is 1920 bytes, and the offset passed below is
        // -3200, which puts vertex 100 at byte 0 of the block.
        const std::uint32_t size = (end - start) * stride;
        char* block = core::allocProcessBuffer(static_cast<int>(size));
        if (!block && size != 0)
        {
            os::Printer::logf(ELL_ERROR, "getProcessBuffer: no scratch memory for %u bytes", size);
            return EDAR_FAILED;
        }
        buffer->reset(size, block, false);
        detail::assignBuffer(buffer, stride, -static_cast<std::int32_t>(start * stride), mask, streams);
        // Taken from the pool only on success, so a failed allocation leaves the wrapper for the
        // next call.
        ProcessBuffers.pop_back();
        return EDAR_SUCCESS;
    }
    if (type != EPBT_BINDING)
        return EDAR_SUCCESS;

    CDriverBinding* own = ensureBinding(binding);
    if (!own->CompileData)
        return own->getProcessBuffer<IVideoDriver>(this, start, end, mask, streams, allocate);

    // Compiled vertices replace the binding's own buffer, so its old range is cleared with it.
    own->ProcessBuffer.reset();
    own->Start = own->End = own->Mask = 0;
    own->Stride = 0;
    boost::intrusive_ptr<CVertexStreams> batch;
    std::uint32_t firstVertex = 0;
    if (!own->CompileData->getBatchVertices(own->Index, batch, firstVertex) || !batch ||
        batch->getStreams() == batch->getStreamsEnd())
    {
        os::Printer::logf(ELL_ERROR, "getProcessBuffer: compiled mesh %u has no batch", own->Index);
        return EDAR_FAILED;
    }
    // Signed, since the batch position may lie below start. With stride 32, firstVertex 500 and
    // start 100 the delta is 12800, so vertex 100 reads byte 16000, which is batch vertex 500.
    const std::int32_t delta = static_cast<std::int32_t>(batch->getStreams()->Stride) *
                               (static_cast<std::int32_t>(firstVertex) - static_cast<std::int32_t>(start));
    streams->setStreams(batch, mask, delta, true);
    return EDAR_COMPILED;
}

void IVideoDriver::releaseProcessBuffer(E_PROCESS_BUFFER_TYPE type,
                                        const boost::intrusive_ptr<CVertexStreams>& streams,
                                        std::uint32_t start, std::uint32_t mask, CDriverBinding* binding)
{
    // The streams were given offsets moved by −start × stride: clearing takes off first × stride,
    // so first = −start gives them back their places inside one vertex.
    const std::uint32_t first = 0u - start;
    if (type == EPBT_SCRATCH)
    {
        if (mask == 0 || !streams)
            return;
        boost::intrusive_ptr<IBuffer> buffer = detail::clearBuffer(first, mask, streams);
        if (!buffer)
            return;
        // Mapping is how the block's address is recovered. The block goes back to its allocator,
        // and the reset below drops the pointer before the wrapper returns to the pool for reuse.
        void* block = buffer->map(EBMA_CLIENT_WRITE);
        core::releaseProcessBuffer(block);
        buffer->unmap();
        buffer->reset(0, nullptr, true);
        ProcessBuffers.push_back(buffer);
        return;
    }
    if (type != EPBT_BINDING)
        return;
    if (streams)
    {
        if (mask == 0)
            return;
        boost::intrusive_ptr<IBuffer> buffer = detail::clearBuffer(first, mask, streams);
        if (buffer)
            buffer->reset(0, nullptr, true);
        return;
    }
    // Without streams the buffer can only be reached through the binding, which keeps the emptied
    // buffer object.
    if (binding && binding->ProcessBuffer)
        binding->ProcessBuffer->reset(0, nullptr, true);
}

} // namespace video
} // namespace vitrel

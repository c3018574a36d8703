#pragma once

#include "engine/video/IBuffer.h"

#include <boost/intrusive_ptr.hpp>

#include <vector>

namespace vitrel
{
namespace test
{

using video::E_BUFFER_USAGE;
using video::EBU_CLIENT_MEMORY;
using video::IBuffer;

// A buffer whose graphics-library side is a byte vector, recording the calls it receives.
class CFakeBuffer : public IBuffer
{
public:
    CFakeBuffer(E_BUFFER_USAGE usage, std::uint32_t size, void* data, std::uint8_t flags)
        : IBuffer(video::EBT_VERTEX, usage, size, data, flags)
    {
    }

    void giveStorage(const std::vector<std::uint8_t>& contents, bool stale)
    {
        storage = contents;
        Flags |= EBF_HAS_STORAGE;
        if (stale)
            Flags |= EBF_STALE;
    }

    bool bindImpl(bool) override { return true; }
    void unbindImpl() override {}

    mutable std::vector<std::uint32_t> mapModes;
    mutable int unmapCalls = 0;
    mutable std::vector<std::uint8_t> storage;

protected:
    void* mapImpl(std::uint32_t mode) const override
    {
        mapModes.push_back(mode);
        Flags |= EBF_MAPPED_BY_IMPL;
        MapState = 0x21;
        return storage.data();
    }
    void unmapImpl() const override
    {
        ++unmapCalls;
        Flags &= static_cast<std::uint8_t>(~EBF_MAPPED_BY_IMPL);
    }
    void* getMappedPtr() const override { return storage.data(); }
    boost::intrusive_ptr<IBuffer> cloneImpl() const override
    {
        // Same data block, same ownership: the case the base class must untangle.
        return boost::intrusive_ptr<IBuffer>(
            new CFakeBuffer(getUsage(), getSize(), getData(), getFlags() & EBF_OWNS_DATA));
    }
};

} // namespace test
} // namespace vitrel

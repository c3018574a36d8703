#pragma once

#include "engine/collada/IObject.h"
#include "engine/scene/IMesh.h"

#include <bitset>
#include <cstdint>

namespace vitrel
{
namespace core
{
template <class T>
class CMatrix4;
}
namespace video
{
class IVideoDriver;
}

namespace collada
{

/// When a mesh is asked to prepare a buffer.
enum E_PREPARE_BUFFER_STEP : std::uint32_t
{
    /// While nodes register for rendering.
    EPBS_REGISTRATION = 0,
    /// Just before the buffer is drawn.
    EPBS_DRAWING = 1
};

/// A mesh built from a resource file: the engine's mesh plus a per-buffer preparation protocol
/// through which meshes that compute vertices per frame ask the driver for process buffers. The
/// database handle of its `IObject` part keeps the file loaded while the mesh lives. The count
/// starts at 0 for the first intrusive pointer.
class IMesh : public scene::IMesh, public IObject
{
public:
    /// Results of `onPrepareBufferForRendering` that callers test.
    enum : int
    {
        /// Nothing to fill: register or draw the buffer with the data it has.
        EPR_READY = 16,
        /// A fresh process buffer was filled; release it after the draw.
        EPR_FILLED = 4,
        /// A driver-side binding took the request over: the node does not register the buffer.
        EPR_TAKEN_OVER = 5,
        /// No process buffer could be had: not drawn this time.
        EPR_NO_BUFFER = 8
    };

    /// Buffers the ready set addresses (indices 0 to 31).
    static constexpr std::uint32_t ReadySetSize = 32;

    /// 0 static, 1 morphing, 2 skinned, 3 modular skinned.
    virtual int getType() const = 0;
    /// Animation time for meshes that change with it; nothing here.
    virtual void onAnimate(unsigned int timeMs) {}
    /// One of the results above; a static mesh needs no preparation and answers `EPR_READY`.
    virtual int onPrepareBufferForRendering(E_PREPARE_BUFFER_STEP step, video::IVideoDriver* driver,
                                            unsigned int buffer)
    {
        return EPR_READY;
    }
    /// Hands back the process buffer a draw used; nothing here.
    virtual void releaseProcessBuffer(video::IVideoDriver* driver, unsigned int buffer) {}
    virtual void init(video::IVideoDriver* driver, bool flag) {}
    /// Sets the driver's world transformation to `matrix`.
    virtual void setTransform(video::IVideoDriver* driver, const core::CMatrix4<float>& matrix);

    /// Whether buffer `index` needs no preparation before a draw. Indices the set cannot address
    /// (32 and above) are never ready: they are prepared for every draw.
    bool isBufferReady(std::uint32_t index) const
    {
        return index < ReadySetSize && m_readyBuffers.test(index);
    }
    /// Marks buffer `index` ready or not; nothing for an index the set cannot address.
    void setBufferReady(std::uint32_t index, bool ready)
    {
        if (index < ReadySetSize)
            m_readyBuffers.set(index, ready);
    }

protected:
    /// Count 0, an empty id, a copy of `database`, no buffer ready.
    explicit IMesh(const CColladaDatabase& database) : scene::IMesh(0), IObject(database, nullptr) {}
    ~IMesh() override = default;

    std::bitset<ReadySetSize> m_readyBuffers;
};

} // namespace collada
} // namespace vitrel

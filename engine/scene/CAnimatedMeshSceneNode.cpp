/*
 * Plays an animated mesh by turning elapsed time into a frame number and drawing that frame's
 * buffers. onAnimate stores the frame that buildFrameNr derives from the begin time, loop range
 * and speed; onRegisterSceneNode asks the scene manager for the passes the materials need, and
 * render picks the buffers that belong to the current pass. Setting a mesh resets the loop, which
 * resets the current frame and, unless the speed is zero, the begin time, so another range or
 * frame has to be set after the mesh. Speed is kept in frames per millisecond.
 */
#include "engine/scene/CAnimatedMeshSceneNode.h"

#include "engine/io/IAttributes.h"
#include "engine/os/Timer.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/IAnimatedMesh.h"
#include "engine/scene/IAnimationEndCallBack.h"
#include "engine/scene/IMeshCache.h"
#include "engine/scene/SceneManagerMaterialOrder.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialVertexAttributeMap.h"
#include "engine/video/CMeshBuffer.h"
#include "engine/video/IVideoDriver.h"

#include <climits>
#include <cmath>

namespace vitrel
{
namespace scene
{

namespace
{

const char* cachedName(const CSceneManager* manager, const boost::intrusive_ptr<IAnimatedMesh>& mesh)
{
    IMeshCache* cache = manager ? manager->getMeshCache() : nullptr;
    const char* name = cache && mesh ? cache->getMeshFilename(mesh) : nullptr;
    return name ? name : "";
}

/// Truncates toward zero, saturating at the 32-bit range (NaN gives 0): a tiny speed makes huge
/// quotients that a plain conversion could not represent.
std::int32_t truncateToInt32(float value)
{
    if (!(value == value))
        return 0;
    // The float 2147483647.0f is really 2147483648, the nearest value single precision has, so >=
    // already catches the first quotient an int32 cannot hold. The cast below is undefined for
    // values outside the range.
    if (value >= 2147483647.0f)
        return INT_MAX;
    if (value <= -2147483648.0f)
        return INT_MIN;
    return static_cast<std::int32_t>(value);
}

// Applies the lower bound first, so high wins when the bounds cross: a mesh of 0 frames makes high
// -1, and the result is -1.
std::int32_t clampFrame(std::int32_t value, std::int32_t low, std::int32_t high)
{
    const std::int32_t raised = value < low ? low : value;
    return raised > high ? high : raised;
}

} // namespace

CAnimatedMeshSceneNode::CAnimatedMeshSceneNode(const boost::intrusive_ptr<IAnimatedMesh>& mesh, int id,
                                               const core::vector3d<float>& position,
                                               const core::quaternion& rotation,
                                               const core::vector3d<float>& scale)
    : IAnimatedMeshSceneNode(id, position, rotation, scale), m_beginFrameTime(os::Timer::getTime())
{
    setMesh(mesh);
}

CAnimatedMeshSceneNode::~CAnimatedMeshSceneNode()
{
    if (m_endCallback)
        m_endCallback->drop();
    m_endCallback = nullptr;
    m_mesh.reset();
}

void CAnimatedMeshSceneNode::setMesh(const boost::intrusive_ptr<IAnimatedMesh>& mesh)
{
    if (!mesh)
        return;
    m_mesh = mesh;
    // The count is one past the last frame, and setFrameLoop clamps it: 30 frames give the loop 0
    // to 29.
    setFrameLoop(0, static_cast<std::int32_t>(mesh->getFrameCount()));
}

bool CAnimatedMeshSceneNode::setFrameLoop(std::int32_t begin, std::int32_t end)
{
    // The frame count comes from the mesh: without one the loop stays as it is.
    if (!m_mesh)
        return true;
    const std::int32_t last = static_cast<std::int32_t>(m_mesh->getFrameCount()) - 1;
    if (end < begin)
    {
        // A reversed pair is swapped: with 30 frames, begin 20 and end 5 give the loop 5 to 20.
        m_startFrame = clampFrame(end, 0, last);
        m_endFrame = clampFrame(begin, m_startFrame, last);
    }
    else
    {
        m_startFrame = clampFrame(begin, 0, last);
        m_endFrame = clampFrame(end, m_startFrame, last);
    }
    setCurrentFrame(static_cast<float>(m_startFrame));
    return true;
}

// The begin time is set back by the time a forward animation needs to reach the frame. From start
// 10 at 0.025 frames per millisecond, frame 20 puts it 400 ms into the past, and buildFrameNr then
// computes 10 + 400 * 0.025 = 20.
void CAnimatedMeshSceneNode::setCurrentFrame(float frame)
{
    float current = frame < static_cast<float>(m_startFrame) ? static_cast<float>(m_startFrame) : frame;
    current = current > static_cast<float>(m_endFrame) ? static_cast<float>(m_endFrame) : current;
    m_currentFrame = current;
    // Without speed the animation stands still: the begin time has no meaning to move to.
    if (m_speed != 0.0f)
        m_beginFrameTime = os::Timer::getTime() -
                           static_cast<std::uint32_t>(truncateToInt32((current - m_startFrame) / m_speed));
}

void CAnimatedMeshSceneNode::setAnimationSpeed(float framesPerSecond)
{
    m_speed = framesPerSecond * 0.001f;
}

void CAnimatedMeshSceneNode::setAnimationEndCallback(IAnimationEndCallBack* callback)
{
    // The new callback is grabbed before the old one is dropped, so setting the same object again
    // cannot release its last reference in between. Null just releases the old one.
    if (callback)
        callback->grab();
    if (m_endCallback)
        m_endCallback->drop();
    m_endCallback = callback;
}

// Forward play counts up from the start frame, backward play down from the end frame. A looping
// animation first reduces the elapsed time to one loop length; a non-looping one stops at the
// boundary it runs into.
float CAnimatedMeshSceneNode::buildFrameNr(std::uint32_t timeMs)
{
    const float start = static_cast<float>(m_startFrame);
    const float end = static_cast<float>(m_endFrame);
    // A NaN speed (a scene file can give one) stands still like speed 0.
    if (m_startFrame == m_endFrame || m_speed == 0.0f || std::isnan(m_speed))
        return start;
    // Unsigned subtraction stays right when the timer wraps: begin 0xFFFFFFF0 and time 0x10 give
    // 32 ms.
    const std::uint32_t elapsed = timeMs - m_beginFrameTime;
    if (m_looping)
    {
        // The loop length in milliseconds: 0 to 29 at 0.025 gives 1160, so 1200 ms elapsed leave a
        // remainder of 40 and show frame 1; at -0.025 the same 40 ms show frame 28. The sign is
        // removed in unsigned arithmetic because INT_MIN has no positive int32 counterpart.
        const std::int32_t quotient = truncateToInt32((end - start) / m_speed);
        const std::uint32_t length =
            quotient < 0 ? 0u - static_cast<std::uint32_t>(quotient) : static_cast<std::uint32_t>(quotient);
        // A loop shorter than a millisecond has no remainder to take: it shows its start.
        if (length == 0)
            return start;
        const float r = static_cast<float>(elapsed % length);
        return m_speed > 0.0f ? start + r * m_speed : end + r * m_speed;
    }
    const float d = static_cast<float>(elapsed);
    // Nothing has run yet at the begin time; an infinite speed times 0 would be NaN.
    const float advance = elapsed == 0 ? 0.0f : d * m_speed;
    if (m_speed > 0.0f)
    {
        const float frame = start + advance;
        if (frame > end)
        {
            // Each further call past the end notifies again, since nothing here records that the
            // end was reached. The callback runs before onAnimate stores the result, so the end
            // frame returned here replaces a frame the callback sets.
            if (m_endCallback)
                m_endCallback->notifyAnimationEnd(this);
            return end;
        }
        return frame;
    }
    const float frame = end + advance;
    if (frame < start)
    {
        if (m_endCallback)
            m_endCallback->notifyAnimationEnd(this);
        return start;
    }
    return frame;
}

void CAnimatedMeshSceneNode::onAnimate(unsigned int timeMs)
{
    m_currentFrame = buildFrameNr(timeMs);
    IAnimatedMeshSceneNode::onAnimate(timeMs);
}

bool CAnimatedMeshSceneNode::onRegisterSceneNode()
{
    m_renderCount = 0;
    if (!m_sceneManager)
        return true;
    bool solid = false;
    bool transparent = false;
    const unsigned int count = getMaterialCount();
    for (unsigned int i = 0; i < count && !(solid && transparent); ++i)
    {
        const boost::intrusive_ptr<video::CMaterial> material = getMaterial(i);
        if (!material)
            continue;
        if (detail::blendsInFirstPass(*material))
            transparent = true;
        else
            solid = true;
    }
    if (solid)
        m_sceneManager->registerNodeForRendering(this, nullptr, nullptr, ESNRP_SOLID, nullptr, INT_MAX);
    if (transparent)
        m_sceneManager->registerNodeForRendering(this, nullptr, nullptr, ESNRP_TRANSPARENT, nullptr, INT_MAX);
    if (m_mesh && (m_flags & ESNF_SHADOW_CASTER) != 0)
        m_sceneManager->registerNodeForRendering(this, nullptr, nullptr, ESNRP_SHADOW_CASTER, nullptr,
                                                 INT_MAX);
    return true;
}

void CAnimatedMeshSceneNode::render(void*)
{
    video::IVideoDriver* driver = m_sceneManager ? m_sceneManager->getCurrentDriver() : nullptr;
    if (!m_mesh || !driver)
        return;
    ++m_renderCount;
    const boost::intrusive_ptr<IMesh> frame =
        m_mesh->getMesh(static_cast<std::int32_t>(getFrameNr()), 255, m_startFrame, m_endFrame);
    if (!frame)
        return;
    driver->setTransform(video::ETS_WORLD, getAbsoluteTransformation());
    const bool transparentPass = m_sceneManager->getSceneNodeRenderPass() == ESNRP_TRANSPARENT;
    const core::CMatrix4<float> identity;
    for (std::uint32_t i = 0; i < frame->getMeshBufferCount(); ++i)
    {
        const boost::intrusive_ptr<video::CMaterial> material = m_mesh->getMaterial(i);
        const boost::intrusive_ptr<CMeshBuffer> buffer = frame->getMeshBuffer(i);
        if (!material || !buffer)
            continue;
        // Gives each buffer to one side only, although render may run once per registered pass.
        // The shadow pass counts as not transparent, so it draws the buffers that do not blend.
        if (detail::blendsInFirstPass(*material) != transparentPass)
            continue;
        if (m_renderFromIdentity)
            driver->setTransform(video::ETS_WORLD, identity);
        const std::uint8_t technique = material->getTechnique();
        const boost::intrusive_ptr<video::CMaterialVertexAttributeMap> map =
            m_mesh->getMaterialVertexAttributeMap(i);
        driver->setMaterial(material, technique, map ? map->getMaps(technique) : nullptr);
        driver->draw(buffer->getVertexStreams(), buffer->getPrimitiveStream(), buffer->getDriverBindingSlot(),
                     buffer.get());
    }
}

const core::aabbox3d<float>& CAnimatedMeshSceneNode::getBoundingBox() const
{
    // The method returns a reference, so the box for a missing mesh has to outlive the call.
    static const core::aabbox3d<float> empty(0, 0, 0, 0, 0, 0);
    return m_mesh ? m_mesh->getBoundingBox() : empty;
}

boost::intrusive_ptr<video::CMaterial> CAnimatedMeshSceneNode::getMaterial(unsigned int index) const
{
    return m_mesh && index < getMaterialCount() ? m_mesh->getMaterial(index) : nullptr;
}

unsigned int CAnimatedMeshSceneNode::getMaterialCount() const
{
    return m_mesh ? m_mesh->getMeshBufferCount() : 0;
}

ISceneNode* CAnimatedMeshSceneNode::clone()
{
    // The constructor sets the full loop and a begin time of now, so the animation state is copied
    // after it. The end callback goes through its setter, which takes the reference that the
    // copy's destructor drops.
    auto* copy = new CAnimatedMeshSceneNode(m_mesh, m_id, m_position, m_rotation, m_scale);
    copy->cloneMembers(this);
    copy->m_beginFrameTime = m_beginFrameTime;
    copy->m_startFrame = m_startFrame;
    copy->m_endFrame = m_endFrame;
    copy->m_speed = m_speed;
    copy->m_currentFrame = m_currentFrame;
    copy->m_looping = m_looping;
    copy->m_renderCount = m_renderCount;
    copy->m_renderFromIdentity = m_renderFromIdentity;
    copy->setAnimationEndCallback(m_endCallback);
    return copy;
}

void CAnimatedMeshSceneNode::serializeAttributes(io::IAttributes* out,
                                                 io::SAttributeReadWriteOptions* options) const
{
    if (!out)
        return;
    IAnimatedMeshSceneNode::serializeAttributes(out, options);
    out->addString("Mesh", cachedName(m_sceneManager, m_mesh), false);
    out->addBool("Looping", m_looping, false);
    out->addFloat("FramesPerSecond", m_speed, false);
}

void CAnimatedMeshSceneNode::deserializeAttributes(io::IAttributes* in,
                                                   io::SAttributeReadWriteOptions* options)
{
    if (!in)
        return;
    IAnimatedMeshSceneNode::deserializeAttributes(in, options);
    const core::stringc current = cachedName(m_sceneManager, m_mesh);
    const core::stringc name = in->getString("Mesh");
    // Looping and speed are read before setMesh, whose reset of the begin time depends on the
    // speed. The speed is taken unscaled, as serializeAttributes writes it; going through
    // setAnimationSpeed would divide it by 1000 again.
    m_looping = in->getBool("Looping");
    m_speed = in->getFloat("FramesPerSecond");
    if (!name.empty() && name != current && m_sceneManager)
        if (const boost::intrusive_ptr<IAnimatedMesh> loaded = m_sceneManager->getMesh(name.c_str()))
            setMesh(loaded);
}

} // namespace scene
} // namespace vitrel

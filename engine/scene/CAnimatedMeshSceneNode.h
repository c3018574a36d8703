#pragma once

#include "engine/scene/IAnimatedMeshSceneNode.h"

namespace vitrel
{
namespace scene
{

/// The engine's animated mesh node ("amsh"): picks the frame to show from the engine timer's time,
/// its frame range, speed and loop flag, and draws that frame's buffers, the opaque ones in the
/// solid pass and the blending ones in the transparent pass. Buffers without a material are
/// neither registered nor drawn.
class CAnimatedMeshSceneNode : public IAnimatedMeshSceneNode
{
public:
    /// Begins at the timer's current time, 25 frames per second, looping; with a mesh the loop is
    /// its whole frame range.
    CAnimatedMeshSceneNode(const boost::intrusive_ptr<IAnimatedMesh>& mesh, int id,
                           const core::vector3d<float>& position, const core::quaternion& rotation,
                           const core::vector3d<float>& scale);

    /// The base attributes, "Mesh" (the mesh cache's name of the mesh, "" when none), "Looping" and
    /// "FramesPerSecond" (the speed as stored, frames per millisecond).
    void serializeAttributes(io::IAttributes* out,
                             io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in,
                               io::SAttributeReadWriteOptions* options = nullptr) override;
    /// Releases the end callback and the mesh.
    ~CAnimatedMeshSceneNode() override;

    bool onRegisterSceneNode() override;
    /// Computes the current frame for `timeMs`, then animates as every node does.
    void onAnimate(unsigned int timeMs) override;
    void render(void* data) override;
    /// The mesh's box; an empty box at the origin without mesh.
    const core::aabbox3d<float>& getBoundingBox() const override;
    boost::intrusive_ptr<video::CMaterial> getMaterial(unsigned int index) const override;
    unsigned int getMaterialCount() const override;
    E_SCENE_NODE_TYPE getType() const override { return ESNT_ANIMATED_MESH; }
    /// A node on the same mesh with this node's members and animation state.
    ISceneNode* clone() override;

    /// Clamped to the loop; the begin time moves so that the animation continues from there.
    void setCurrentFrame(float frame) override;
    /// Clamps both ends to the mesh's frames (swapped when reversed) and starts at the first.
    /// Without a mesh nothing changes. Always true.
    bool setFrameLoop(std::int32_t begin, std::int32_t end) override;
    void setAnimationSpeed(float framesPerSecond) override;
    float getFrameNr() const override { return m_currentFrame; }
    std::int32_t getStartFrame() const override { return m_startFrame; }
    std::int32_t getEndFrame() const override { return m_endFrame; }
    void setLoopMode(bool playAnimationLooped) override { m_looping = playAnimationLooped; }
    void setAnimationEndCallback(IAnimationEndCallBack* callback) override;
    /// Nothing for null; otherwise the loop becomes the new mesh's whole range.
    void setMesh(const boost::intrusive_ptr<IAnimatedMesh>& mesh) override;
    boost::intrusive_ptr<IAnimatedMesh> getMesh() override { return m_mesh; }
    void setRenderFromIdentity(bool on) override { m_renderFromIdentity = on; }

    /// Frames per millisecond, as stored.
    float getAnimationSpeed() const { return m_speed; }
    bool isLooping() const { return m_looping; }
    /// `render` calls since the last registration.
    std::int32_t getRenderCount() const { return m_renderCount; }

private:
    /// The frame to show at `timeMs`; calls the end callback when a non-looping animation is past
    /// its end.
    float buildFrameNr(std::uint32_t timeMs);

    boost::intrusive_ptr<IAnimatedMesh> m_mesh;
    std::uint32_t m_beginFrameTime;
    std::int32_t m_startFrame = 0;
    std::int32_t m_endFrame = 0;
    float m_speed = 0.025f;
    float m_currentFrame = 0.0f;
    bool m_looping = true;
    IAnimationEndCallBack* m_endCallback = nullptr;
    std::int32_t m_renderCount = 0;
    bool m_renderFromIdentity = false;
};

} // namespace scene
} // namespace vitrel

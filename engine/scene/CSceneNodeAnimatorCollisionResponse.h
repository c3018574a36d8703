#pragma once

#include "engine/scene/ISceneNodeAnimatorCollisionResponse.h"

namespace vitrel
{
namespace scene
{

class CSceneManager;

/// The collision response animator. Each step takes what the node moved since the previous step,
/// adds the gravity step (gravity, growing with the time already spent falling), and lets the scene
/// manager's collision manager slide the ellipsoid through the world from the last position. A
/// camera's target moves by the correction the collision added. Attributes "Radius", "Gravity" (per
/// millisecond), "Translation", "AnimateCameraTarget".
class CSceneNodeAnimatorCollisionResponse : public ISceneNodeAnimatorCollisionResponse
{
public:
    /// Stores `gravityPerSecond` × 0.001 as the gravity; holds a reference on `world` when given;
    /// binds `node` (not held). `manager` is not held.
    CSceneNodeAnimatorCollisionResponse(CSceneManager* manager, ITriangleSelector* world, ISceneNode* node,
                                        const core::vector3d<float>& ellipsoidRadius,
                                        const core::vector3d<float>& gravityPerSecond,
                                        const core::vector3d<float>& ellipsoidTranslation,
                                        float slidingSpeed);
    ~CSceneNodeAnimatorCollisionResponse() override;

    void serializeAttributes(io::IAttributes* out,
                             io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in,
                               io::SAttributeReadWriteOptions* options = nullptr) override;
    /// A step; for a node other than the bound one it only binds that node.
    void animateNode(ISceneNode* node, unsigned int timeMs) override;
    CSceneNodeAnimatorCollisionResponse* createClone() override;
    E_SCENE_NODE_ANIMATOR_TYPE getType() const override { return ESNAT_COLLISION_RESPONSE; }

    bool isFalling() const override { return m_falling; }
    void setEllipsoidRadius(const core::vector3d<float>& radius) override { m_radius = radius; }
    core::vector3d<float> getEllipsoidRadius() const override { return m_radius; }
    void setGravity(const core::vector3d<float>& gravity) override { m_gravity = gravity; }
    core::vector3d<float> getGravity() const override { return m_gravity; }
    void setEllipsoidTranslation(const core::vector3d<float>& translation) override
    {
        m_translation = translation;
    }
    core::vector3d<float> getEllipsoidTranslation() const override { return m_translation; }
    void setWorld(ITriangleSelector* world) override;
    ITriangleSelector* getWorld() const override { return m_world; }
    virtual void setSlidingSpeed(float speed) { m_slidingSpeed = speed; }
    virtual float getSlidingSpeed() const { return m_slidingSpeed; }

    /// Binds `node` without holding it: its position becomes the last position; both clocks restart
    /// from the timer.
    void setNode(ISceneNode* node);
    void setAnimateCameraTarget(bool on) { m_animateCameraTarget = on; }
    bool getAnimateCameraTarget() const { return m_animateCameraTarget; }

private:
    core::vector3d<float> m_lastPosition;
    core::vector3d<float> m_radius;
    core::vector3d<float> m_gravity;
    core::vector3d<float> m_translation;
    ITriangleSelector* m_world = nullptr;
    ISceneNode* m_node = nullptr;
    CSceneManager* m_sceneManager;
    unsigned int m_lastTime = 0;
    unsigned int m_fallStartTime = 0;
    float m_slidingSpeed;
    bool m_falling = false;
    bool m_isCamera = false;
    bool m_animateCameraTarget = true;
};

} // namespace scene
} // namespace vitrel

#pragma once

#include "engine/scene/ISceneNode.h"
#include "engine/video/CLight.h"

#include <boost/intrusive_ptr.hpp>

namespace vitrel
{
namespace scene
{

/// Places a dynamic light in the scene: the light reads the node's absolute transformation
/// directly, the node registers in the light pass each frame and, drawn there, adds the light to
/// the driver. Its box follows the light's type and radius.
class CLightSceneNode : public ISceneNode
{
public:
    /// A new light bound to the node: radius `radius`, diffuse `color`, specular 0.3 + 0.7 ·
    /// `color` per channel; box and culling from the light.
    CLightSceneNode(int id, const core::vector3d<float>& position, const video::SColorf& color, float radius);
    /// A default light (unbounded point light) at the origin, id −1; the flag has no effect.
    explicit CLightSceneNode(bool unused = false);
    /// Unbinds the light first when someone else still holds it, so that it keeps the node's last
    /// world transform.
    ~CLightSceneNode() override;

    /// Box and culling from the light's type: point and spot lights get (−r, −r, −r)–(r, r, r)
    /// with r = radius² / 2 and box culling, or culling off when unbounded; directional lights the
    /// zero box and culling off; others keep both.
    void doLightRecalc();
    /// Recalculates first when the light's type changed since the last recalculation.
    const core::aabbox3d<float>& getBoundingBox() const override;
    /// Registers in the light pass.
    bool onRegisterSceneNode() override;
    /// Adds the light to the driver's dynamic lights.
    void render(void* data) override;
    E_SCENE_NODE_TYPE getType() const override { return ESNT_LIGHT; }
    /// A new node (no parent) with a copy of the light, this box and the base members.
    ISceneNode* clone() override;

    /// Base attributes, then the light's in group "Light".
    void serializeAttributes(io::IAttributes* out,
                             io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in,
                               io::SAttributeReadWriteOptions* options = nullptr) override;

    const boost::intrusive_ptr<video::CLight>& getLight() const { return m_light; }

private:
    /// The copy construction of `clone`.
    explicit CLightSceneNode(const CLightSceneNode& source);
    /// Points the light at the node's absolute transformation, giving back its own matrix.
    void bindLight();

    video::CLight::STransformationSource* m_transformationSource = nullptr;
    boost::intrusive_ptr<video::CLight> m_light;
    mutable std::uint32_t m_recordedType;
    mutable core::aabbox3d<float> m_box;
};

} // namespace scene
} // namespace vitrel

#pragma once

#include "engine/scene/ISceneNode.h"
#include "engine/video/SColor.h"

#include <boost/intrusive_ptr.hpp>

#include <vector>

namespace vitrel
{
namespace scene
{
class CBillboardSceneNode;
}
namespace video
{
class CMaterial;
class ITexture;
} // namespace video
} // namespace vitrel

/// The sun of a level and its lens flare: camera-facing billboards (its children) laid out on the
/// line from the sun to the point on the view axis at the sun's distance, so the flare slides over
/// the screen as the view turns. The first billboard is the sun itself. The level places the node,
/// adds the flare elements and sets its alpha every frame; the node does no occlusion test.
class LensFlareSceneNode : public vitrel::scene::ISceneNode
{
public:
    /// At the origin, offset (0, 0, 0), scale 1, alpha 0, no billboards.
    explicit LensFlareSceneNode(int id);
    ~LensFlareSceneNode() override;

    /// Registers the node in the transparent pass while visible, and shows the sun while the node
    /// is visible and the other billboards while alpha is above 0.
    bool onRegisterSceneNode() override;
    /// Follows the active camera at the offset unless fixed, then the base step.
    void onAnimate(unsigned int timeMs) override;
    /// Places the billboards on the flare line; draws nothing itself.
    void render(void* data) override;
    /// The first billboard's box (an empty box without billboards).
    const vitrel::core::aabbox3d<float>& getBoundingBox() const override;
    boost::intrusive_ptr<vitrel::video::CMaterial> getMaterial(unsigned int index) const override;
    unsigned int getMaterialCount() const override;
    vitrel::scene::E_SCENE_NODE_TYPE getType() const override;

    /// Adds a flare element of base size `size` at `position` on the flare line (0 the sun, 1 the
    /// view axis), drawn with `texture` through the lens-flare effect; `flag` picks the effect's
    /// second pair of techniques.
    void AddBillboard(boost::intrusive_ptr<vitrel::video::ITexture> texture, bool flag, float size,
                      float position);
    /// Resizes every billboard to its base size × `scale`.
    void SetScale(float scale);
    /// Stores the flag and moves the node to the offset.
    void SetFixed(bool fixed);
    /// Colours every billboard but the sun (255, 255, 255, alpha).
    void SetAlpha(unsigned char alpha);
    void SetInitialPos(vitrel::core::vector3d<float> offset) { m_offset = offset; }
    const vitrel::core::vector3d<float>& GetInitialPos() const { return m_offset; }
    /// Turns the offset's x and y by `degrees`.
    void RotateYaw(float degrees);
    /// (255, 255, 255, alpha).
    static vitrel::video::SColor GetLensFlareColor(int unused, unsigned char alpha);

    /// Where the sun sits relative to the camera (or its fixed position); the level writes it.
    vitrel::core::vector3d<float> m_offset{0.0f, 0.0f, 0.0f};

    bool IsFixed() const { return m_fixed; }
    float GetScale() const { return m_scale; }
    int GetAlpha() const { return m_alpha; }
    const std::vector<vitrel::scene::CBillboardSceneNode*>& GetBillboards() const { return m_billboards; }
    const std::vector<float>& GetSizes() const { return m_sizes; }

private:
    bool m_fixed = false;
    float m_scale = 1.0f;
    int m_alpha = 0;
    std::vector<boost::intrusive_ptr<vitrel::video::CMaterial>> m_materials;
    std::vector<vitrel::scene::CBillboardSceneNode*> m_billboards;
    std::vector<float> m_sizes;
    std::vector<float> m_positions;
};

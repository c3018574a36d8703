#pragma once

#include "engine/scene/ISceneNode.h"

#include <vector>

namespace vitrel
{
namespace scene
{
class CSceneManager;
}
} // namespace vitrel

/// A level's sky: a whole Collada scene (possibly animated, played in a loop) drawn by this node
/// around the active camera, mesh by mesh in ascending rendering-layer order, with the depth test
/// off. The scene is owned but is not a child, so its nodes never register themselves.
class CCustomSkyBoxSceneNode : public vitrel::scene::ISceneNode
{
public:
    /// One mesh node of the scene gathered for this frame, ordered by rendering layer.
    struct SkyboxNodeEntry
    {
        vitrel::scene::ISceneNode* Node = nullptr;
        bool operator<(const SkyboxNodeEntry& other) const
        {
            return Node->getRenderingLayer() < other.Node->getRenderingLayer();
        }
    };

    /// Loads the scene of `file` with its animator set to loop; culling off.
    CCustomSkyBoxSceneNode(const char* file, int id);
    ~CCustomSkyBoxSceneNode() override;

    /// Registers once in the unsorted (sky) pass while visible.
    bool onRegisterSceneNode() override;
    /// Animates the scene; the node's own animators are not run.
    void onAnimate(unsigned int timeMs) override;
    /// Draws the scene's meshes centred on the active camera.
    void render(void* data) override;
    /// The scene's box (the node's own, empty, without a scene).
    const vitrel::core::aabbox3d<float>& getBoundingBox() const override;
    vitrel::scene::E_SCENE_NODE_TYPE getType() const override { return vitrel::scene::ESNT_SKY_BOX; }
    /// A sky box is never cloned: null.
    virtual vitrel::scene::ISceneNode* clone(vitrel::scene::ISceneNode* newParent,
                                             vitrel::scene::CSceneManager* newManager);
    using vitrel::scene::ISceneNode::clone;
    /// When set, the sky follows the camera in X and Y only.
    virtual void setIgnoreCamZ(bool ignore) { m_ignoreCamZ = ignore; }

    /// Appends every Collada mesh node of the subtree, depth first, parents first.
    void collectSkyboxNodes(vitrel::scene::ISceneNode* node);

    vitrel::scene::ISceneNode* getSceneRoot() const { return m_sceneRoot; }
    bool getIgnoreCamZ() const { return m_ignoreCamZ; }

private:
    vitrel::scene::ISceneNode* m_sceneRoot = nullptr;
    vitrel::core::aabbox3d<float> m_box{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    bool m_ignoreCamZ = false;
    std::vector<SkyboxNodeEntry> m_drawList;
};

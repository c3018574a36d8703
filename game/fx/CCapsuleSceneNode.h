#pragma once

#include "engine/scene/ISceneNode.h"

/// A capsule assembled from loaded meshes: two half-spheres of "SemiSphere.vdae" as caps and one
/// "Cylinder.vdae" as body, all children of the node, centred on its origin along Z and scaled
/// from models of radius 10 (the body 10 tall). Draws nothing itself; its children draw.
class CCapsuleSceneNode : public vitrel::scene::ISceneNode
{
public:
    static constexpr vitrel::scene::E_SCENE_NODE_TYPE Type = static_cast<vitrel::scene::E_SCENE_NODE_TYPE>(
        vitrel::scene::makeSceneNodeTypeCode('v', 's', 'c', 'p'));

    explicit CCapsuleSceneNode(int id);
    ~CCapsuleSceneNode() override;

    /// Loads the three children and gives the capsule height 10 and radius 10.
    void Init();
    /// Moves the caps to ±h/2 and stretches the body to h along Z.
    void SetHeight(float height);
    /// Scales the body across and both caps by r/10.
    void SetRadius(float radius);

    void render(void*) override {}
    const vitrel::core::aabbox3d<float>& getBoundingBox() const override { return m_boundingBox; }
    virtual void setBoundingBox(const vitrel::core::aabbox3d<float>& box) { m_boundingBox = box; }
    vitrel::scene::E_SCENE_NODE_TYPE getType() const override { return Type; }

    vitrel::scene::ISceneNode* getTopCap() const { return m_topCap; }
    vitrel::scene::ISceneNode* getBottomCap() const { return m_bottomCap; }
    vitrel::scene::ISceneNode* getBody() const { return m_body; }
    float getHeight() const { return m_height; }
    float getRadius() const { return m_radius; }

private:
    vitrel::scene::ISceneNode* m_topCap = nullptr;
    vitrel::scene::ISceneNode* m_bottomCap = nullptr;
    vitrel::scene::ISceneNode* m_body = nullptr;
    vitrel::core::aabbox3d<float> m_boundingBox;
    float m_height = 0.0f;
    float m_radius = 0.0f;
};

#pragma once

#include "engine/scene/CEmptySceneNode.h"
#include "engine/scene/SViewFrustum.h"

#include <vector>

/// The parent of every node of a level that belongs to no zone. When the registration walk reaches
/// it, it makes the active camera's view frustum the game scene manager's current frustum list,
/// so its subtree is culled against the camera alone.
class CGlobalRootSceneNode : public vitrel::scene::CEmptySceneNode
{
public:
    /// An empty node with a one-frustum list.
    explicit CGlobalRootSceneNode(int id);
    ~CGlobalRootSceneNode() override;

    /// Copies the active camera's frustum into the list and hands the list to the game scene
    /// manager; with no active camera (or another kind of manager) the current list is left as it
    /// is. Returns true.
    bool onRegisterSceneNode() override;

    const std::vector<vitrel::scene::SViewFrustum>& getFrustums() const { return m_frustums; }

private:
    std::vector<vitrel::scene::SViewFrustum> m_frustums;
};

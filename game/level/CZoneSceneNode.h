#pragma once

#include "engine/scene/CEmptySceneNode.h"
#include "engine/scene/SViewFrustum.h"

#include <vector>

namespace vitrel
{
namespace scene
{
class CSceneManager;
} // namespace scene
} // namespace vitrel

/// The grouping node of one zone: the zone's batch and the nodes of the objects standing in it hang
/// below it, and the zone shows or hides them all through its visibility. When the registration
/// pass reaches it, it makes the zone's clip frustums the frustum list that the game's scene
/// manager culls the nodes below against. Main thread only.
class CZoneSceneNode : public vitrel::scene::CEmptySceneNode
{
public:
    /// Hands a frustum list to the scene manager that is registering the scene. The game's scene
    /// library installs it at start-up; unset, registration hands nothing on.
    using FrustumListSink = void (*)(vitrel::scene::CSceneManager* manager,
                                     std::vector<vitrel::scene::SViewFrustum>* frustums);

    /// An empty grouping node with that id showing the zone's list of clip frustums (not owned; it
    /// lives as long as the zone).
    CZoneSceneNode(int id, std::vector<vitrel::scene::SViewFrustum>* frustums);
    ~CZoneSceneNode() override;

    /// Makes the zone's clip frustums the scene manager's current list, then registers nothing
    /// itself and returns true so that the pass goes on into the children.
    bool onRegisterSceneNode() override;

    std::vector<vitrel::scene::SViewFrustum>* getClipFrustums() const { return m_frustums; }

    static void setFrustumListSink(FrustumListSink sink) { s_sink = sink; }
    static FrustumListSink getFrustumListSink() { return s_sink; }

private:
    std::vector<vitrel::scene::SViewFrustum>* m_frustums;

    inline static FrustumListSink s_sink = nullptr;
};

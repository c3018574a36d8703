#pragma once

#include "engine/collada/CCameraSceneNode.h"

/// The game's Collada camera node, which the game's Collada factory makes for every camera of a
/// scene it builds. It behaves as the engine's Collada camera: projection, near and far, up axis
/// and target following come from the camera record.
class CCustomCameraSceneNode : public vitrel::collada::CCameraSceneNode
{
public:
    CCustomCameraSceneNode(const vitrel::collada::CColladaDatabase& database,
                           vitrel::collada::SCamera& camera);
    ~CCustomCameraSceneNode() override;
};

#include "game/fx/CCustomCameraSceneNode.h"

CCustomCameraSceneNode::CCustomCameraSceneNode(const vitrel::collada::CColladaDatabase& database,
                                               vitrel::collada::SCamera& camera)
    : vitrel::collada::CCameraSceneNode(database, camera)
{
}

CCustomCameraSceneNode::~CCustomCameraSceneNode() = default;

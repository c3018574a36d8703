#include "game/fx/TEMP_c69b_needs.h"

#include "engine/collada/CCameraSceneNode.h"
#include "game/fx/CGameCamera.h"

void TEMP_c69b_InitCamera(CGameCamera* camera, vitrel::collada::CCameraSceneNode* other)
{
    if (camera == nullptr || other == nullptr)
        return;
    auto* node = dynamic_cast<vitrel::scene::ICameraSceneNode*>(camera->GetSceneNode());
    if (node == nullptr)
        return;
    other->setFarValue(node->getFarValue());
    other->setNearValue(node->getNearValue());
}

void TEMP_c69b_SwitchToPlayerCamera(CGameCamera*)
{
    // The camera in this form has only the player-camera state.
}

CGameObject* TEMP_c69b_GetCameraTarget(CGameCamera*)
{
    // The camera in this form follows no character.
    return nullptr;
}

void TEMP_c69b_ClearFixedUpVector(vitrel::collada::CCameraSceneNode*)
{
    // The camera node in this form has no fixed up vector.
}

#include "game/fx/CGameCamera.h"

#include "engine/scene/ICameraSceneNode.h"
#include "game/fx/CVeshSceneManager.h"

CGameCamera::CGameCamera() : CGameObject(TEMPLATE_ID) {}

CGameCamera::~CGameCamera() = default;

void CGameCamera::ActivateFromCurrentCamera()
{
    auto* camera = dynamic_cast<vitrel::scene::ICameraSceneNode*>(GetSceneNode());
    if (!camera || !g_sceneManager)
        return;
    g_sceneManager->setActiveCamera(camera);
    m_snap = true;
}

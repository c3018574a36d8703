#include "game/fx/CCustomSceneNodeFactory.h"

#include "engine/io/IFileSystem.h"
#include "engine/scene/CSceneManager.h"
#include "game/fx/CLaserRaySceneNode.h"
#include "game/fx/LensFlareSceneNode.h"

namespace vitrel
{
namespace scene
{

const E_SCENE_NODE_TYPE CCustomSceneNodeFactory::ESNT_LENS_FLARE =
    static_cast<E_SCENE_NODE_TYPE>(makeSceneNodeTypeCode('v', 's', 'l', 'f'));
const E_SCENE_NODE_TYPE CCustomSceneNodeFactory::ESNT_LASER_RAY =
    static_cast<E_SCENE_NODE_TYPE>(makeSceneNodeTypeCode('v', 'l', 'r', 'y'));

CCustomSceneNodeFactory::CCustomSceneNodeFactory(CSceneManager* manager, gui::ICursorControl* cursorControl,
                                                 const boost::intrusive_ptr<io::IFileSystem>& fileSystem)
    : CDefaultSceneNodeFactory(manager, cursorControl, fileSystem), m_gameManager(manager)
{
}

CCustomSceneNodeFactory::~CCustomSceneNodeFactory() = default;

ISceneNode* CCustomSceneNodeFactory::addSceneNode(E_SCENE_NODE_TYPE type, ISceneNode* parent)
{
    if (!parent && m_gameManager)
        parent = m_gameManager->getRootSceneNode();
    ISceneNode* node = nullptr;
    if (type == ESNT_LENS_FLARE && parent)
    {
        node = new LensFlareSceneNode(-1);
        parent->addChild(node);
    }
    else if (type == ESNT_LASER_RAY && parent)
    {
        // The ray hangs itself under its parent.
        node = new CLaserRaySceneNode(parent);
    }
    if (node)
    {
        node->drop();
        return node;
    }
    return CDefaultSceneNodeFactory::addSceneNode(type, parent);
}

} // namespace scene
} // namespace vitrel

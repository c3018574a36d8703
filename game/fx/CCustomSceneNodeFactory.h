#pragma once

#include "engine/scene/CDefaultSceneNodeFactory.h"

namespace vitrel
{
namespace scene
{

/// The node factory the game's scene manager registers for itself: the game's own node kinds by
/// type code, and the default factory's kinds unchanged.
class CCustomSceneNodeFactory : public CDefaultSceneNodeFactory
{
public:
    /// The game's own kinds this factory makes.
    static const E_SCENE_NODE_TYPE ESNT_LENS_FLARE; ///< "vslf", `LensFlareSceneNode`
    static const E_SCENE_NODE_TYPE ESNT_LASER_RAY;  ///< "vlry", `CLaserRaySceneNode`

    CCustomSceneNodeFactory(CSceneManager* manager, gui::ICursorControl* cursorControl,
                            const boost::intrusive_ptr<io::IFileSystem>& fileSystem);
    ~CCustomSceneNodeFactory() override;

    using CDefaultSceneNodeFactory::addSceneNode;
    /// A game kind made under `parent` (the manager's root when null), id −1, the parent holding
    /// the only reference; any other code goes to the default factory.
    ISceneNode* addSceneNode(E_SCENE_NODE_TYPE type, ISceneNode* parent) override;

private:
    CSceneManager* m_gameManager;
};

} // namespace scene
} // namespace vitrel

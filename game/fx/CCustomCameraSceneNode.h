#pragma once

#include "engine/collada/CCameraSceneNode.h"

/// The game's Collada camera node, which the game's Collada factory makes for every camera of a
/// scene it builds. Each registration derives the point it looks at from its target node or from
/// its own orientation and, unless its up vector is fixed, its up vector from its own orientation,
/// so a camera turned by an animation or by the game camera looks and rolls the way its node is
/// turned; a target given through `setTarget` lasts only until the next registration.
class CCustomCameraSceneNode : public vitrel::collada::CCameraSceneNode
{
public:
    /// The Collada camera from the record (projection, near and far, the asset's up axis); the up
    /// vector starts fixed.
    CCustomCameraSceneNode(const vitrel::collada::CColladaDatabase& database,
                           vitrel::collada::SCamera& camera);
    ~CCustomCameraSceneNode() override;

    /// With a target node: looks at its absolute position and turns the node's relative rotation
    /// so that its local −Z axis points there (the node's own up vector kept as far as it can
    /// be); the new rotation reaches the absolute transformation at its next update. Without one:
    /// looks 100 units down the local −Z axis of the last computed absolute transformation. Then,
    /// unless the up vector is fixed, the up vector becomes the node's local +Y axis in world
    /// space; then the engine camera's registration.
    bool onRegisterSceneNode() override;

    /// True: the up vector stays as set; false: each registration takes it from the node's
    /// orientation. Its users clear it directly; nothing sets it back.
    bool m_fixedUpVector = true;
};

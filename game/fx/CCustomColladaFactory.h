#pragma once

#include "engine/collada/CColladaFactory.h"

namespace vitrel
{
namespace collada
{
class CRootSceneNode;
class CSceneNodeAnimator;
} // namespace collada
} // namespace vitrel

/// The game's Collada factory: every camera of a scene it builds is a `CCustomCameraSceneNode`;
/// everything else is the engine's. Its one instance is `g_customColladaFactory`.
class CCustomColladaFactory : public vitrel::collada::CColladaFactory
{
public:
    CCustomColladaFactory() = default;
    ~CCustomColladaFactory() override = default;

    /// A new `CCustomCameraSceneNode` for the record (one reference, the caller's); null for none.
    vitrel::collada::CCameraSceneNode* createCameraNode(const vitrel::collada::CColladaDatabase& database,
                                                        vitrel::collada::SCamera* camera) override;
};

extern CCustomColladaFactory g_customColladaFactory;

/// The scene of the resource file `file`, built with `g_customColladaFactory` for the video driver
/// of the device that owns the resource-file cache; the caller holds the root's one reference.
/// Null when the file does not load or there is no cache.
vitrel::collada::CRootSceneNode* ConstructColladaScene(const char* file);

/// The animator of the resource file `file`, built with `g_customColladaFactory`; the caller holds
/// its one reference. Null when the file does not load or has nothing to animate.
vitrel::collada::CSceneNodeAnimator* ConstructColladaAnimator(const char* file);

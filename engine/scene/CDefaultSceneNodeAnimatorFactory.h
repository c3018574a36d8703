#pragma once

#include "engine/scene/ISceneNodeAnimatorFactory.h"

namespace vitrel
{
namespace gui
{
class ICursorControl;
}
namespace scene
{

class CSceneManager;

/// Makes the engine's built-in animators with fixed default settings: "flyCircle", "flyStraight",
/// "followSpline", "rotation", "texture", "deletion", "collisionResponse", "cameraFPS" and
/// "cameraMaya" (kinds 0 to 8; names compared case-sensitively). The scene manager registers one.
class CDefaultSceneNodeAnimatorFactory : public ISceneNodeAnimatorFactory
{
public:
    /// `manager` is not held; the cursor control is grabbed when given.
    CDefaultSceneNodeAnimatorFactory(CSceneManager* manager, gui::ICursorControl* cursorControl);
    ~CDefaultSceneNodeAnimatorFactory() override;

    ISceneNodeAnimator* createSceneNodeAnimator(E_SCENE_NODE_ANIMATOR_TYPE type, ISceneNode* target) override;
    ISceneNodeAnimator* createSceneNodeAnimator(const char* typeName, ISceneNode* target) override;
    unsigned int getCreatableSceneNodeAnimatorTypeCount() const override;
    E_SCENE_NODE_ANIMATOR_TYPE getCreateableSceneNodeAnimatorType(unsigned int index) const override;
    const char* getCreateableSceneNodeAnimatorTypeName(unsigned int index) const override;
    const char* getCreateableSceneNodeAnimatorTypeName(E_SCENE_NODE_ANIMATOR_TYPE type) const override;

    /// The kind named exactly `name`; `ESNAT_UNKNOWN` when none is.
    E_SCENE_NODE_ANIMATOR_TYPE getTypeFromName(const char* name) const;

private:
    CSceneManager* m_manager;
    gui::ICursorControl* m_cursorControl;
};

} // namespace scene
} // namespace vitrel

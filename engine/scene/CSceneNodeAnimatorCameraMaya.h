#pragma once

#include "engine/core/position2d.h"
#include "engine/core/vector3d.h"
#include "engine/scene/ISceneNodeAnimatorCameraMaya.h"

namespace vitrel
{
namespace gui
{
class ICursorControl;
}
namespace scene
{

/// Orbit camera: mouse key 0 held orbits around the target, key 2 pans the target across the view,
/// key 1 (or keys 0 and 2 together) zooms along the line to the target. A gesture measures the
/// mouse from where it was when its key went down and is committed when the key goes up. The
/// camera's position, target and up vector are rewritten every frame; the frame time plays no
/// part. Works on camera nodes only; has no attributes.
class CSceneNodeAnimatorCameraMaya : public ISceneNodeAnimatorCameraMaya
{
public:
    /// The cursor control is grabbed when given and the mouse starts where it is; without one the
    /// mouse starts at (0.5, 0.5) and mouse moves are not taken.
    CSceneNodeAnimatorCameraMaya(gui::ICursorControl* cursor, float rotateSpeed = -1500.0f,
                                 float zoomSpeed = 200.0f, float translationSpeed = 1500.0f);
    ~CSceneNodeAnimatorCameraMaya() override;

    void animateNode(ISceneNode* node, unsigned int timeMs) override;
    bool onEvent(const SEvent& event) override;
    bool isEventReceiverEnabled() const override { return true; }
    ISceneNodeAnimator* createClone() override;
    E_SCENE_NODE_ANIMATOR_TYPE getType() const override { return ESNAT_CAMERA_MAYA; }

    float getMoveSpeed() const override { return m_translateSpeed; }
    void setMoveSpeed(float moveSpeed) override { m_translateSpeed = moveSpeed; }
    float getRotateSpeed() const override { return m_rotateSpeed; }
    void setRotateSpeed(float rotateSpeed) override { m_rotateSpeed = rotateSpeed; }
    float getZoomSpeed() const override { return m_zoomSpeed; }
    void setZoomSpeed(float zoomSpeed) override { m_zoomSpeed = zoomSpeed; }

    /// Whether mouse key 0, 1 or 2 is held; false for any other number.
    bool isMouseKeyDown(int key) const;
    /// Releases the three mouse keys.
    void allKeysUp();
    /// Takes the orbit (angles and distance) from the camera position and target placed last, so
    /// that the next frame places the camera where it is.
    void updateAnimationState();

private:
    bool m_mouseKeys[3] = {false, false, false};
    gui::ICursorControl* m_cursorControl;
    core::vector3d<float> m_pos{0.0f, 0.0f, 0.0f};
    bool m_zooming = false;
    bool m_rotating = false;
    bool m_translating = false;
    float m_zoomSpeed;
    float m_rotateSpeed;
    float m_translateSpeed;
    core::position2d<float> m_rotateStart{0.0f, 0.0f};
    float m_zoomStart = 0.0f;
    core::position2d<float> m_translateStart{0.0f, 0.0f};
    float m_currentZoom = 70.0f;
    float m_rotX = 0.0f;
    float m_rotY = 0.0f;
    core::vector3d<float> m_target{0.0f, 0.0f, 0.0f};
    core::vector3d<float> m_oldTarget{0.0f, 0.0f, 0.0f};
    ISceneNode* m_oldCamera = nullptr;
    core::position2d<float> m_mousePos{0.5f, 0.5f};
};

} // namespace scene
} // namespace vitrel

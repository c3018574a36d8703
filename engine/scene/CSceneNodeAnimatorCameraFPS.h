#pragma once

#include "engine/core/position2d.h"
#include "engine/scene/ISceneNodeAnimatorCameraFPS.h"

#include <vector>

namespace vitrel
{
namespace gui
{
class ICursorControl;
}
namespace scene
{

/// First-person camera motion: the cursor's offset from the centre turns the view (the pitch kept
/// within the maximum vertical angle of the horizon), keys move the camera forward, back and
/// sideways along the view, and one lifts it along the camera's up vector. Works on camera nodes
/// only; has no attributes.
class CSceneNodeAnimatorCameraFPS : public ISceneNodeAnimatorCameraFPS
{
public:
    /// Actions: 0 forward, 1 backward, 2 strafe left, 3 strafe right, 4 jump.
    struct SCamKeyMap
    {
        int action;
        int keycode;
    };

    /// `moveSpeed` and `jumpSpeed` in units per second. Without a key map (null or empty) the
    /// arrow keys (38, 40, 37, 39) and J (74) drive the five actions. The cursor control is
    /// grabbed when given. The key-map array is kept, not copied: clones read it again.
    CSceneNodeAnimatorCameraFPS(gui::ICursorControl* cursorControl, float rotateSpeed = 100.0f,
                                float moveSpeed = 500.0f, float jumpSpeed = 0.0f,
                                const SKeyMap* keyMapArray = nullptr, std::uint32_t keyMapSize = 0,
                                bool noVerticalMovement = false);
    ~CSceneNodeAnimatorCameraFPS() override;

    void animateNode(ISceneNode* node, unsigned int timeMs) override;
    bool onEvent(const SEvent& event) override;
    bool isEventReceiverEnabled() const override { return true; }
    /// Built with the construction arguments; the key map is read from the construction array as
    /// it is now.
    ISceneNodeAnimator* createClone() override;
    E_SCENE_NODE_ANIMATOR_TYPE getType() const override { return ESNAT_CAMERA_FPS; }

    float getMoveSpeed() const override { return m_moveSpeed; }
    void setMoveSpeed(float moveSpeed) override { m_moveSpeed = moveSpeed; }
    float getRotateSpeed() const override { return m_rotateSpeed; }
    void setRotateSpeed(float rotateSpeed) override { m_rotateSpeed = rotateSpeed; }
    void setKeyMap(const SKeyMap* map, std::uint32_t count) override;
    void setVerticalMovement(bool allow) override { m_noVerticalMovement = !allow; }

    /// Releases every key.
    void allKeysUp();
    const std::vector<SCamKeyMap>& getKeyMap() const { return m_keyMap; }

private:
    gui::ICursorControl* m_cursorControl;
    float m_maxVerticalAngle = 88.0f;
    float m_moveSpeed;
    float m_rotateSpeed;
    float m_jumpSpeed;
    unsigned int m_lastAnimationTime = 0;
    std::vector<SCamKeyMap> m_keyMap;
    core::position2d<float> m_centerCursor{0.0f, 0.0f};
    core::position2d<float> m_cursorPos{0.0f, 0.0f};
    bool m_cursorKeys[6] = {false, false, false, false, false, false};
    bool m_firstUpdate = true;
    bool m_noVerticalMovement;
    /// The construction key-map array as given (not copied), for clones: the caller keeps it
    /// alive while clones may be made.
    const SKeyMap* m_constructionKeyMap;
    std::uint32_t m_constructionKeyMapSize;
};

} // namespace scene
} // namespace vitrel

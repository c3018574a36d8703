#pragma once

#include "game/level/Capsule.h"
#include "game/objects/IComponent.h"

class CComponentInteractive;

namespace vitrel
{
namespace scene
{
class ISceneNode;
class ISceneNodeAnimator;
} // namespace scene
} // namespace vitrel

/// Makes its object something the player can use (component id 42): a lever, a switch, a door. It
/// defines the interaction capsule, the prompt distance and the facing angle, shows a prompt
/// (kind 3: a small animated icon scene under the global root, usable by touch; kind 2: the HUD's
/// slow-motion button) and runs the object's level script handlers. Doors take the interaction
/// themselves. Game thread only.
class CInteractiveComponent : public IComponent
{
public:
    static constexpr int Id = 42;
    /// Prompt kinds.
    static constexpr int kKindHudButton = 2;
    static constexpr int kKindIcon = 3;

    enum EInteractiveIconState
    {
        EIIS_FAR = 0,
        EIIS_CLOSE = 1,
        EIIS_PRESSED = 2
    };

    explicit CInteractiveComponent(CGameObject* owner);
    /// Deletes an owned record; takes the icon out of the scene and drops its reference.
    ~CInteractiveComponent() override;
    CInteractiveComponent(const CInteractiveComponent&) = delete;
    CInteractiveComponent& operator=(const CInteractiveComponent&) = delete;

    /// Event 14 named "Interactive" enables or disables the component by its first argument.
    void OnEvent(int eventId, const void* data) override;
    int GetType() const override { return Id; }
    /// Takes the record (read from the stream into an owned one, or the template), builds the icon
    /// scene of kind 3 (an icon that cannot be built makes the kind 0), runs the Lua source as
    /// chunk "interactive" and resolves the handlers "Obj%d_OnEnter", "Obj%d_OnExit" and
    /// "Obj%d_WhileOut" of the owner's id.
    void Load(CMemoryStream* stream) override;
    /// Joins the owner's component listeners.
    void Init() override;
    /// Enabled, icon state far.
    void ResetComponent() override;
    /// Shows the icon while it is wanted and brings its clip up to date; hides it otherwise.
    void Update(int elapsedMs) override;
    /// The enabled flag as one byte, the icon state as an int32.
    void SaveSave(CMemoryStream* stream) override;
    void SaveLoad(CMemoryStream* stream) override;
    /// Enabled only while `on` and the player watches no cinematic; shows or hides the icon.
    void Enable(bool on) override;

    /// The interaction area in the object's own space: from its origin up to the area height, with
    /// the half-width as radius.
    Capsule GetInteractCapsule() const;
    /// True when `player` faces the object (or, for a door, the door's axis) within the allowed
    /// angle; always true for an angle of 0 or less.
    bool CheckAngle(CGameObject* player) const;
    /// Icon close or far (kind 3); the level's interact button for other kinds.
    void ShowInteractInterface(bool show);
    /// Icon pressed; a door takes the interaction, any other object runs its on-activate handler.
    void Interact(CGameObject* who);
    /// Start the handler as a new script thread when it is defined.
    void Activate();
    void Deactivate();
    void Unavailable();
    void SetState(EInteractiveIconState state) { m_iconState = state; }
    EInteractiveIconState GetState() const { return m_iconState; }
    /// A touch at screen pixel (`x`, `y`): `Interact(who)` when it falls in the screen rectangle of
    /// the interaction area (kind 3 only). Nothing while a HUD button holds the touch or without an
    /// active camera.
    void CheckTouchInteract(int x, int y, CGameObject* who);
    /// Switches the icon's timeline to the clip of the icon state and availability.
    void UpdateIconAnimation();

    int GetKind() const { return m_kind; }
    float GetPromptDistance() const { return m_promptDistance; }
    vitrel::scene::ISceneNode* GetIconNode() const { return m_iconNode; }
    /// The handler references; −1 when undefined.
    int GetActivateRef() const { return m_onActivate; }
    int GetDeactivateRef() const { return m_onDeactivate; }
    int GetUnavailableRef() const { return m_onUnavailable; }

private:
    /// The icon is shown: enabled, zone active, no cinematic, player within the prompt distance.
    bool IconWanted() const;
    void StartHandler(int reference) const;

    const CComponentInteractive* m_record = nullptr;
    bool m_ownsRecord = false;
    float m_areaHeight = 0.0f;
    float m_areaHalfWidth = 0.0f;
    float m_promptDistance = 0.0f;
    float m_allowedAngle = 0.0f;
    int m_onActivate = -1;
    int m_onDeactivate = -1;
    int m_onUnavailable = -1;
    int m_kind = 0;
    EInteractiveIconState m_iconState = EIIS_FAR;
    /// One reference held.
    vitrel::scene::ISceneNode* m_iconNode = nullptr;
    vitrel::scene::ISceneNodeAnimator* m_iconAnimator = nullptr;
};

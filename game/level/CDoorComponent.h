#pragma once

#include "engine/core/vitrelString.h"
#include "game/objects/IComponent.h"
#include "game/objects/IEventRecv.h"

class CCollisionComponent;
class CComponentDoor;
class CInteractiveComponent;

/// Makes its object a door (component id 43) that opens and closes with clips and sounds, can be
/// locked, disabled and set to close by itself behind the player, keeps its zone portal open while
/// it stands open or its closing clip still plays, and switches on one of two linked collision
/// meshes for the open leaf. It listens on the global event manager for objects of unloading zones
/// (event 36) to drop a link to a deleted object. A door without its animation or interactive
/// component skips those calls (logged once). Game thread only.
class CDoorComponent : public IComponent, public IEventRecv
{
public:
    static constexpr int Id = 43;
    /// The global event raised for each object of an unloading zone; parameter: the object.
    static constexpr unsigned int kObjectUnloadedEvent = 36;
    /// The door closes by itself once the player is this far (squared) and has it behind.
    static constexpr float kAutoCloseDistanceSq = 90000.0f;

    /// Resets the flags and listens for event 36 on the global event manager.
    explicit CDoorComponent(CGameObject* owner);
    /// Deletes an owned record and stops listening.
    ~CDoorComponent() override;
    CDoorComponent(const CDoorComponent&) = delete;
    CDoorComponent& operator=(const CDoorComponent&) = delete;

    void OnEvent(int, const void*) override {}
    int GetType() const override { return Id; }
    /// With a stream reads an owned record, without takes the template; copies the portal id and
    /// the four clip names.
    void Load(CMemoryStream* stream) override;
    /// Side cleared, the initial open state shown at once and silently, the initial flags applied;
    /// joins the owner's component listeners.
    void Init() override;
    /// Closed, unlocked, enabled; auto-close and side unchanged. Plays nothing.
    void ResetComponent() override;
    /// Auto-close, the interactive component's enabled state, and the portal's.
    void Update(int elapsedMs) override;
    /// Five bools: opened, locked, enabled, auto-closed, side.
    void SaveSave(CMemoryStream* stream) override;
    /// Reads them back and switches the linked collision meshes.
    void SaveLoad(CMemoryStream* stream) override;

    /// Global event 36: drops link B when the unloading object owns it, else link A.
    void onEvent(const IEvent* event, const EventManager* manager) override;

    /// Opens (with `side` chosen) or closes (with the side it was opened with) the door: its clip,
    /// at once to the end pose when `instant`, its handlers and freed effects when not, its sound
    /// when `withSound`, then the linked collision meshes.
    void SetOpened(bool open, bool side, bool instant, bool withSound);
    /// A touch on the door by `who`: locked shows unavailable, open closes, closed runs the script
    /// that plays the player's opening move and opens the door 700 ms later.
    void Interact(CGameObject* who);
    void SetLocked(bool locked) { m_locked = locked; }
    void SetAutoClosed(bool autoClosed) { m_autoClosed = autoClosed; }
    /// Also enables or disables the interactive component.
    void SetEnabled(bool enabled);
    bool IsOpened() const { return m_opened; }
    bool IsLocked() const { return m_locked; }
    bool IsEnabled() const { return m_doorEnabled; }
    bool IsAutoClosed() const { return m_autoClosed; }
    bool GetSide() const { return m_side; }
    int GetPortalId() const { return m_portalId; }

    /// Looks the linked objects up and switches their collision off.
    void FindCollsionMeshes();
    /// Open: A follows the side flag and B its opposite; closed: both off.
    void UpdateCollisionMesehs();
    CCollisionComponent* GetCollisionA() const { return m_collisionA; }
    CCollisionComponent* GetCollisionB() const { return m_collisionB; }

    /// The Lua chunk `Interact` runs for a closed door, given who opens it.
    static vitrel::core::stringc BuildKickDoorScript(int doorId, const float position[3], bool side,
                                                     bool byHand);

private:
    /// The owner's interactive component; null (logged once) without one.
    CInteractiveComponent* Interactive();
    /// The owner has an animation component; false (logged once) without one.
    bool HasAnimation();
    /// The closing clip has played out (or there is no animator).
    bool IsClipFinished();

    const CComponentDoor* m_record = nullptr;
    bool m_ownsRecord = false;
    int m_portalId = 0;
    vitrel::core::stringc m_openAnimationSide;
    vitrel::core::stringc m_closeAnimationSide;
    vitrel::core::stringc m_openAnimation;
    vitrel::core::stringc m_closeAnimation;
    bool m_opened = false;
    bool m_locked = false;
    bool m_doorEnabled = true;
    bool m_autoClosed = false;
    bool m_side = false;
    /// Not owned.
    CCollisionComponent* m_collisionA = nullptr;
    CCollisionComponent* m_collisionB = nullptr;
    bool m_loggedNoAnimation = false;
    bool m_loggedNoInteractive = false;
};

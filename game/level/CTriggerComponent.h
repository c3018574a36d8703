#pragma once

#include "game/objects/IComponent.h"
#include "game/objects/IEventRecv.h"

class CComponentTrigger;
class CTriggerShape;

/// A volume trigger (component id 5): each frame it tests whether one tracked object (the player
/// unless the record names another) is inside the object's box or cylinder volume and runs the
/// level script's handlers "Obj<id>_OnEnter", "Obj<id>_OnExit", "Obj<id>_WhileIn" and
/// "Obj<id>_WhileOut" as new script threads. Entering and leaving are derived from the tracked
/// object's previous and current positions; the trigger keeps no inside state. After its action
/// count of handler runs it disables its object. Game thread only.
class CTriggerComponent : public IComponent, public IEventRecv
{
public:
    static constexpr int Id = 5;
    /// Handler kinds of `DoAction`.
    enum EAction
    {
        ACTION_WHILE_IN = 0,
        ACTION_WHILE_OUT = 1,
        ACTION_ON_EXIT = 2,
        ACTION_ON_ENTER = 3
    };
    /// Raised on the global event manager with the object a zone is about to delete.
    static constexpr unsigned kEventObjectUnloaded = 36;

    explicit CTriggerComponent(CGameObject* owner);
    ~CTriggerComponent() override;
    CTriggerComponent(const CTriggerComponent&) = delete;
    CTriggerComponent& operator=(const CTriggerComponent&) = delete;

    int GetType() const override { return Id; }
    /// Reads an owned record from the stream (or takes the library's without one), places the
    /// object by it, runs the record's Lua source as chunk "trigger" and resolves the handlers.
    void Load(CMemoryStream* stream) override;
    /// Finds the tracked object and builds the shape from the object's box or cylinder.
    void Init() override;
    /// Restores the action count and the object's enabled state from the record.
    void ResetComponent() override;
    /// The per-frame volume test; the step is not used.
    void Update(int elapsedMs) override;
    /// Writes the remaining actions as one int32.
    void SaveSave(CMemoryStream* stream) override;
    void SaveLoad(CMemoryStream* stream) override;
    /// Forgets the tracked object when a zone is about to delete it.
    void onEvent(const IEvent* event, const EventManager* manager) override;

    /// Runs one handler (see `EAction`) and counts it.
    void DoAction(int kind);

    const CComponentTrigger* GetRecord() const { return m_record; }
    CGameObject* GetTrackedObject() const { return m_tracked; }
    int GetRemainingActions() const { return m_remainingActions; }
    const CTriggerShape* GetShape() const { return m_shape; }
    /// The handler reference of an `EAction` kind; −1 when undefined.
    int GetHandler(int kind) const;

private:
    /// The record in force; owned when `m_ownsRecord`.
    CComponentTrigger* m_record = nullptr;
    bool m_ownsRecord = false;
    CGameObject* m_tracked = nullptr;
    int m_remainingActions = 0;
    CTriggerShape* m_shape = nullptr;
    int m_onEnter = -1;
    int m_onExit = -1;
    int m_whileIn = -1;
    int m_whileOut = -1;
    bool m_attached = false;
};

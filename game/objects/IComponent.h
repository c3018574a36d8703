#pragma once

#include "game/objects/IComponentEventListener.h"

class CGameObject;
class CMemoryStream;
class IComponentBase;

/// A runtime component: one kind of behaviour of one game object. Made by `CComponentFactory`,
/// owned and driven by its object.
class IComponent : public IComponentEventListener
{
public:
    explicit IComponent(CGameObject* owner) : m_owner(owner) {}

    void OnEvent(int eventId, const void* data) override {}
    int GetType() const override { return -1; }
    /// Called once after construction: with the stream holding its per-instance record (the kind
    /// reads and owns a private record of its template class), or null to use the template record.
    virtual void Load(CMemoryStream* stream) {}
    virtual void Init() {}
    virtual void ReInit() {}
    virtual void ResetComponent() {}
    virtual void Update(int elapsedMs) = 0;
    virtual void SetVisible(bool visible) {}
    virtual bool CanBeParalyzed() { return true; }
    /// Checkpoint data of the component; by default its enabled flag as one bool.
    virtual void SaveSave(CMemoryStream* stream);
    /// Reads what `SaveSave` wrote.
    virtual void SaveLoad(CMemoryStream* stream);
    virtual void RenderDebug() {}
    virtual void Enable(bool on) { m_enabled = on; }

    CGameObject* GetOwner() const { return m_owner; }
    IComponentBase* GetTemplate() const { return m_template; }
    void SetTemplate(IComponentBase* record) { m_template = record; }
    bool IsEnabled() const { return m_enabled; }

protected:
    CGameObject* m_owner;
    /// The template record; not owned.
    IComponentBase* m_template = nullptr;
    /// Left to the component kinds.
    bool m_flag = false;
    bool m_enabled = true;
};

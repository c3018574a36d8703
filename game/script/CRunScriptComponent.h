#pragma once

#include "game/objects/IComponent.h"

#include <memory>

class CComponentRunScript;

/// Component 20: Lua carried by a level object. Loading its record compiles and runs the source
/// (chunk "runScript"), which defines the object's global handlers; initialising the object binds
/// "Obj<id>_OnDead" and, when the script defines it, listens on the object's health component and
/// starts the handler in a script thread when the object dies. Main thread only.
class CRunScriptComponent : public IComponent
{
public:
    static constexpr int kType = 20;

    explicit CRunScriptComponent(CGameObject* owner);
    ~CRunScriptComponent() override;

    /// Starts the death handler on event 10 (the health component's death report).
    void OnEvent(int eventId, const void* data) override;
    int GetType() const override { return kType; }
    /// With a stream, reads a record of its own (the Lua source as a 16-bit length and the bytes);
    /// without one, uses the template's. Then compiles and runs the source at once. A record cut
    /// short, a precompiled chunk or a script that fails is logged; whatever the script defined
    /// before failing stays defined.
    void Load(CMemoryStream* stream) override;
    void Init() override { ReInit(); }
    /// Binds the death handler again (a new reference; the one it replaces is given back once no
    /// script thread runs it) and keeps exactly one registration on the health component.
    void ReInit() override;
    /// Forgets the death handler (giving its reference back).
    void ResetComponent() override;
    void Update(int elapsedMs) override {}

    /// The registry reference of the death handler; −1 when there is none.
    int GetDeathHandlerRef() const { return m_onDeadRef; }
    /// The record in use (its own or the template's); null before `Load` or when unreadable.
    const CComponentRunScript* GetRecord() const { return m_record; }

private:
    /// Drops the held reference, giving it back to the script host.
    void ReleaseDeathHandler();

    /// Owned when read from the object's level record.
    std::unique_ptr<CComponentRunScript> m_ownRecord;
    /// `m_ownRecord` or the template record (not owned).
    const CComponentRunScript* m_record = nullptr;
    int m_onDeadRef = -1;
};

/// Installs the maker of the script library's component kinds (20) in the component factory.
void SCRIPT_RegisterComponents();

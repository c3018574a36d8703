#pragma once

#include "game/objects/IComponent.h"

class CComponentSpotTrigger;

/// A view trigger (component id 6): runs the level script's "Obj<id>_OnEnter" when its object's
/// position comes into view on the screen (projected at least 21 pixels inside every edge; walls
/// do not hide it) and "Obj<id>_OnExit" when it leaves the view. After its fire count of entries
/// it disables itself, so the exit of the last visit does not run. Game thread only.
class CSpotTriggerComponent : public IComponent
{
public:
    static constexpr int Id = 6;
    /// Pixels from each screen edge within which the spot counts as out of view.
    static constexpr int kScreenMargin = 20;

    explicit CSpotTriggerComponent(CGameObject* owner);
    ~CSpotTriggerComponent() override;
    CSpotTriggerComponent(const CSpotTriggerComponent&) = delete;
    CSpotTriggerComponent& operator=(const CSpotTriggerComponent&) = delete;

    int GetType() const override { return Id; }
    /// Reads an owned record from the stream, or takes the library's without one.
    void Load(CMemoryStream* stream) override;
    /// Enables the trigger, clears the in-view flag, sets the remaining fires, runs the record's
    /// Lua source as chunk "spotTrigger" and resolves the handlers.
    void Init() override;
    /// Enable and clear the in-view flag; the remaining fires stay.
    void ReInit() override;
    void ResetComponent() override;
    /// The view test; only while enabled.
    void Update(int elapsedMs) override;
    void Enable(bool on) override { m_enabled = on; }

    void ExecuteOnEnterScript();
    void ExecuteOnExitScript();

    bool IsInView() const { return m_inView; }
    int GetRemainingFires() const { return m_remainingFires; }
    const CComponentSpotTrigger* GetRecord() const { return m_record; }

private:
    int m_onEnter = -1;
    int m_onExit = -1;
    int m_remainingFires = 0;
    bool m_inView = false;
    CComponentSpotTrigger* m_record = nullptr;
    bool m_ownsRecord = false;
};

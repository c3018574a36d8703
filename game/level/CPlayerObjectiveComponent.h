#pragma once

#include "game/objects/IComponent.h"

class CComponentPlayerObjective;

/// A place the player must reach (component id 8). The current objective is the HUD's target
/// marker and the radar's objective arrow; when the player comes within the record's radius the
/// objective is attained: the radar arrow goes off, or the next objective of a chain becomes
/// current. The player component keeps the current objective's object id. Game thread only.
class CPlayerObjectiveComponent : public IComponent
{
public:
    static constexpr int Id = 8;

    explicit CPlayerObjectiveComponent(CGameObject* owner);
    ~CPlayerObjectiveComponent() override;
    CPlayerObjectiveComponent(const CPlayerObjectiveComponent&) = delete;
    CPlayerObjectiveComponent& operator=(const CPlayerObjectiveComponent&) = delete;

    int GetType() const override { return Id; }
    /// Reads an owned record from the stream, or takes the library's without one.
    void Load(CMemoryStream* stream) override;
    /// Clears the done flag; an objective current at start becomes current.
    void Init() override;
    void ReInit() override { Init(); }
    void ResetComponent() override { Init(); }
    /// The attainment test of the current objective.
    void Update(int elapsedMs) override;
    /// Writes the done flag, then the current flag, one byte each.
    void SaveSave(CMemoryStream* stream) override;
    /// Reads them back; a current objective shows its markers again.
    void SaveLoad(CMemoryStream* stream) override;
    void Enable(bool on) override { m_enabled = on; }

    /// With a HUD: the HUD's target at the object, the player's current objective id, the radar's
    /// objective arrow on, and this objective current. Nothing without a HUD.
    void SetAsCurrentObjective();
    /// True when the player is at most the record's radius away from the object.
    bool PlayerIsInObjectiveRadius() const;

    bool IsCurrent() const { return m_current; }
    bool IsDone() const { return m_done; }
    const CComponentPlayerObjective* GetRecord() const { return m_record; }

private:
    CComponentPlayerObjective* m_record = nullptr;
    bool m_ownsRecord = false;
    bool m_current = false;
    bool m_done = false;
};

#pragma once

#include "game/objects/IComponent.h"

class CComponentLensFlare;

/// Holds a lens-flare description on an object (component id 40), in the layout of the flare part
/// of the level's sun record. It has no behaviour; reading its record keeps the level stream in
/// step. Game thread only.
class CLensFlareComponent : public IComponent
{
public:
    static constexpr int Id = 40;

    explicit CLensFlareComponent(CGameObject* owner) : IComponent(owner) {}
    /// Deletes an owned record.
    ~CLensFlareComponent() override;
    CLensFlareComponent(const CLensFlareComponent&) = delete;
    CLensFlareComponent& operator=(const CLensFlareComponent&) = delete;

    void OnEvent(int, const void*) override {}
    int GetType() const override { return Id; }
    /// With a stream, reads an owned record from it; without, takes the template record.
    void Load(CMemoryStream* stream) override;
    void Update(int) override {}

    const CComponentLensFlare* GetRecord() const { return m_record; }

private:
    const CComponentLensFlare* m_record = nullptr;
    bool m_ownsRecord = false;
};

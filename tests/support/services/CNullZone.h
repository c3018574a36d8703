#pragma once

#include "game/objects/IZone.h"

/// A zone that holds nothing: objects queued in or out are forgotten, it is never active, no
/// segment leaves it, it has no batch mesh, scene node or objects and its id is 0. Test doubles
/// derive from it and override what their test looks at.
class CNullZone : public IZone
{
public:
    void AddObject(CGameObject* /*object*/) override {}
    void RemoveObject(CGameObject* /*object*/) override {}
    int GetActiveCount() const override { return 0; }
    IZone* CheckChangedZone(const vitrel::core::vector3d<float>& /*from*/,
                            const vitrel::core::vector3d<float>& /*to*/) override
    {
        return this;
    }
    void SetBatchVisibility(const std::vector<std::int32_t>& /*ids*/, bool /*visible*/) override {}
    void AddCoverPoints(const std::vector<CCoverPoint*>& /*coverPoints*/) override {}
    vitrel::scene::ISceneNode* GetSceneNode() const override { return nullptr; }
    std::int32_t GetZoneId() const override { return 0; }
    CGameObject* FindObject(int /*id*/) override { return nullptr; }
    void RegisterActive() override {}
    void UnregisterActive() override {}
    void GetBatchTransformedBoundingBox(const std::vector<std::int32_t>& /*ids*/,
                                        vitrel::core::aabbox3d<float>& /*box*/) const override
    {
    }
};

#pragma once

#include "game/objects/CComponentListenerArray.h"
#include "game/objects/IComponent.h"

class CComponentJump;

/// Component 24: the jump animations of an animated object, each a clip name, a launch angle in
/// degrees and a playback speed. Nothing in the game starts one of its jumps, so the component
/// stays idle and only keeps the list it loaded. Game thread only.
class CJumpComponent : public IComponent
{
public:
    static constexpr int kType = 24;

    explicit CJumpComponent(CGameObject* owner);
    ~CJumpComponent() override;
    CJumpComponent(const CJumpComponent&) = delete;
    CJumpComponent& operator=(const CJumpComponent&) = delete;

    int GetType() const override { return kType; }
    void OnEvent(int, const void*) override {}
    /// With a stream reads a private jump list and owns it; without, uses the template's. A cut
    /// record keeps the list held before (logged).
    void Load(CMemoryStream* stream) override;
    /// Back to idle.
    void Init() override;
    /// Idle: nothing to do.
    void Update(int) override {}

    /// The jump list in use; null when the object has none.
    const CComponentJump* GetJumpTemplate() const { return jumpTemplate; }
    /// 0 while idle (always, as no jump is ever started).
    int GetJumpState() const { return jumpState; }
    CComponentListenerArray& GetListeners() { return listeners; }

private:
    int jumpState = 0;
    CComponentListenerArray listeners;
    CComponentJump* jumpTemplate = nullptr;
    bool ownsTemplate = false;
};

#pragma once

// Fakes shared by the tests of the level's world-object components: a script host that knows the
// handler names a test defines and records what is compiled and started, a camera that projects a
// point's x and y straight onto the screen, and HUD and player services that record the
// objective markers.

#include "tests/support/services/CNullLevelPresentation.h"
#include "tests/support/services/CNullPlayerServices.h"
#include "tests/support/services/CNullScriptServices.h"
#include "engine/core/matrix4.h"
#include "engine/io/CMemoryStream.h"
#include "game/level/ILevelPresentation.h"
#include "game/objects/IHudServices.h"
#include "game/objects/IPlayerServices.h"
#include "game/objects/IScriptServices.h"
#include "tools/gol/GolWriter.h"

#include <map>
#include <memory>
#include <string>
#include <vector>
#include "tests/support/services/CNullHudServices.h"

namespace objecttest
{

/// The record bytes in a stream, as a component reads its object's level record.
inline std::unique_ptr<CMemoryStream> StreamOf(const testsupport::GolBytes& bytes)
{
    auto stream = std::make_unique<CMemoryStream>(static_cast<int>(bytes.Size()) + 1);
    stream->WriteData(bytes.Data().data(), static_cast<int>(bytes.Size()));
    stream->SetPos(0);
    return stream;
}

/// A script host whose globals are the names a test defines; each gets its own reference.
class FakeScripts : public CNullScriptServices
{
public:
    struct SLoad
    {
        std::string source;
        std::string chunk;
        bool run;
    };

    FakeScripts() { IScriptServices::Set(this); }
    ~FakeScripts() override { IScriptServices::Set(nullptr); }

    /// Defines the global `name`; returns its reference.
    int Define(const std::string& name)
    {
        const int reference = 100 + static_cast<int>(m_globals.size());
        m_globals[name] = reference;
        return reference;
    }
    /// The name a reference was handed out for.
    std::string NameOf(int reference) const
    {
        for (const auto& entry : m_globals)
            if (entry.second == reference)
                return entry.first;
        return "?";
    }
    /// The names of the started functions, in order.
    std::vector<std::string> StartedNames() const
    {
        std::vector<std::string> names;
        for (int reference : started)
            names.push_back(NameOf(reference));
        return names;
    }

    int LoadFromBuffer(const char* buffer, int size, const char* chunkName, bool run) override
    {
        loads.push_back({std::string(buffer, static_cast<std::size_t>(size)), chunkName, run});
        return 0;
    }
    int GetFuncRef(const char* name) override
    {
        const auto found = m_globals.find(name);
        return found == m_globals.end() ? -1 : found->second;
    }
    void SetGlobal(const char*, int) override {}
    int StartFunction(int funcRef, int, ScriptParam*) override
    {
        started.push_back(funcRef);
        return startResult;
    }
    void SetCurrentObject(void*, int) override {}
    void StartCinematic() override {}
    void EndCinematic() override {}
    void SkipCinematic() override {}

    std::vector<SLoad> loads;
    std::vector<int> started;
    /// What `StartFunction` answers (2: the function still runs).
    int startResult = 1;

private:
    std::map<std::string, int> m_globals;
};

/// A camera whose projection sends world point (x, y, z) to clip (x, y, w = z): on the default
/// 1024 × 600 screen a point at depth 1 lands on pixel (512 + 512 x, 300 − 300 y); behind the
/// camera (z < 0) the projection fails. Its far plane's normal is `farNormal`.
class FakeCamera : public CNullLevelPresentation
{
public:
    FakeCamera() { ILevelPresentation::Set(this); }
    ~FakeCamera() override { ILevelPresentation::Set(nullptr); }

    PostEffects* CreatePostEffects() override { return nullptr; }
    void DestroyPostEffects(PostEffects*) override {}
    bool GetActiveCamera(vitrel::core::CMatrix4<float>& projectionView,
                         vitrel::core::vector3d<float>& position) override
    {
        if (!active)
            return false;
        projectionView.makeIdentity();
        projectionView.M[11] = 1.0f;
        projectionView.M[15] = 0.0f;
        position = vitrel::core::vector3d<float>(0.0f, 0.0f, 0.0f);
        return true;
    }
    bool GetActiveCameraFarPlaneNormal(vitrel::core::vector3d<float>& normal) override
    {
        if (active)
            normal = farNormal;
        return active;
    }

    bool active = true;
    vitrel::core::vector3d<float> farNormal{0.0f, 1.0f, 0.0f};
};

/// HUD services with a HUD whose objective markers are recorded.
class FakeHud : public CNullHudServices
{
public:
    FakeHud() { IHudServices::Set(this); }
    ~FakeHud() override { IHudServices::Set(nullptr); }

    int GetMenuDepth() override { return 1; }
    bool HasHud() override { return hasHud; }
    void HudShowAll() override {}
    void HudHideAll() override {}
    void HudShowCrosshair(bool) override {}
    void HudShowKillerInfo() override {}
    void HudEnableSniperMode(bool) override {}
    void HudSniperZoomOut() override {}
    void SetButtonVisible(int, bool) override {}
    bool HasCustomizeControls() override { return false; }
    void CustomizeControlsHideUnneededStuff() override {}
    void CustomizeControlsRefreshButtons() override {}
    void HudSetTargetObjective(const vitrel::core::vector3d<float>& position) override
    {
        target = position;
        radarObjective = true;
        ++targetCalls;
    }
    void HudShowRadarObjective(bool show) override { radarObjective = show; }

    bool hasHud = true;
    vitrel::core::vector3d<float> target{-1.0f, -1.0f, -1.0f};
    int targetCalls = 0;
    bool radarObjective = false;
};

/// Player services that keep the current objective id of any player object.
class FakePlayers : public CNullPlayerServices
{
public:
    FakePlayers() { IPlayerServices::Set(this); }
    ~FakePlayers() override { IPlayerServices::Set(nullptr); }

    bool ReadPlayer(CGameObject*, SPlayerView&) override { return false; }
    bool IsWatchingCinematic(CGameObject*) override { return false; }
    void StartCinematic(CGameObject*, const vitrel::core::vector3d<float>&, float) override {}
    void EndCinematic(CGameObject*) override {}
    bool IsCurrentWeaponSniper(CGameObject*) override { return false; }
    bool HasAnimationComponent(CGameObject*) override { return false; }
    bool HasAnimator(CGameObject*) override { return false; }
    CComponentListenerArray* GetAnimationEventListeners(CGameObject*) override { return nullptr; }
    CComponentListenerArray* GetAnimationSecondEventListeners(CGameObject*) override { return nullptr; }
    int GetAnimationIdFromName(CGameObject*, const char*) override { return -1; }
    void PlayAnimation(CGameObject*, int) override {}
    bool GetCurrentAnimation(CGameObject*, SAnimationState&) override { return false; }
    void SetCurrentAnimationLoop(CGameObject*, bool) override {}
    void SetCurrentAnimationSpeed(CGameObject*, float) override {}
    void SetCurrentAnimationPosition(CGameObject*, int) override {}
    void SetCurrentObjectiveId(CGameObject*, int objectId) override { currentObjectiveId = objectId; }

    int currentObjectiveId = -1;
};

} // namespace objecttest

#pragma once

#include "engine/core/vector3d.h"

#include <cstdint>
#include <string>
#include <vector>

class LensFlareSceneNode;

namespace vitrel
{
namespace collada
{
class CColladaFactory;
} // namespace collada
} // namespace vitrel

namespace vitrel
{
namespace scene
{
class ISceneNode;
} // namespace scene
} // namespace vitrel

/// The sun of a level file, as the loader read it, with the flare's world position worked out.
struct SLevelSunRecord
{
    struct SFlare
    {
        std::string texture;
        bool flag = false;
        float first = 0.0f;
        float second = 0.0f;
    };
    std::int32_t id = 0;
    float azimuth = 0.0f;
    float elevation = 0.0f;
    float distance = 0.0f;
    float scale = 0.0f;
    std::vector<SFlare> flares;
    /// (-d cos e sin a, d cos e cos a, d sin e), angles in radians; Z is up.
    vitrel::core::vector3d<float> position;
};

/// What the level loader asks of the libraries above it: the sun flare and sky-box nodes, the
/// bullet-time singleton, AI groups, the saved zone group, the in-game loading screen and the video
/// driver's clean-up. The game's scene library installs the one implementation at start-up, which
/// answers every call.
class ILevelLoadingServices
{
public:
    virtual ~ILevelLoadingServices() = default;

    /// A new sun flare node under the scene root (owned by the scene), or null.
    virtual LensFlareSceneNode* CreateSun(const SLevelSunRecord& sun) = 0;
    /// A new sky-box node under the scene root (owned by the scene), or null.
    virtual vitrel::scene::ISceneNode* CreateSkyBox(const std::string& model, bool ignoreCameraHeight,
                                                    std::int32_t id) = 0;
    /// Frees the video driver's resources that nothing uses any more.
    virtual void RemoveUnusedVideoResources() = 0;
    /// Creates the bullet-time singleton when missing; disabled in multiplayer.
    virtual void PrepareBulletTime() = 0;
    virtual void CreateAIGroup(std::int32_t groupId) = 0;
    /// The zone group stored in the saved progress (0 without saved progress).
    virtual int GetSavedZoneGroup() = 0;
    /// Pushes the in-game loading state that runs the reload.
    virtual void ShowReloadScreen() = 0;

    // Zone batches
    /// The game's Collada factory, which builds the materials of the zones' batch files; null
    /// builds them with the engine's default factory.
    virtual vitrel::collada::CColladaFactory* GetColladaFactory() = 0;

    /// The installed services, or null.
    static ILevelLoadingServices* Get() { return s_instance; }
    /// Installs `services` (not owned; null removes them).
    static void Set(ILevelLoadingServices* services) { s_instance = services; }

private:
    inline static ILevelLoadingServices* s_instance = nullptr;
};

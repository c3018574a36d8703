#pragma once

class CGameCamera;
class PostEffects;

namespace vitrel
{
namespace scene
{
class CSceneManager;
}
} // namespace vitrel

/// The game's presentation as the level reaches it: its post effects, made with the level, and
/// drawing them. The library of the game's scene (above the level) installs the one
/// implementation at start-up; without it a level has no post effects.
class ILevelPresentation
{
public:
    virtual ~ILevelPresentation() = default;

    /// New post effects for a level (owned by the caller, freed with `DestroyPostEffects`).
    virtual PostEffects* CreatePostEffects() = 0;
    virtual void DestroyPostEffects(PostEffects* effects) = 0;

    /// The installed presentation, or null.
    static ILevelPresentation* Get();
    /// Installs `presentation` (not owned; null removes it).
    static void Set(ILevelPresentation* presentation);
};

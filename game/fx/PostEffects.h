#pragma once

namespace vitrel
{
namespace scene
{
class CSceneManager;
}
} // namespace vitrel

/// The level's full-screen effects around the drawing of each level frame. This form has no
/// effect objects yet, so no effect is ever active: `PreDraw` sets the level's down-scale viewport,
/// `PostDraw` draws nothing and `SkipDraw` is false. Game thread only.
class PostEffects
{
public:
    /// The effects, in creation order.
    enum EPostEffects
    {
        EPE_NULL = 0,
        EPE_PHOTO = 1,
        EPE_BLOOM = 2,
        EPE_BLOOM_HD = 3,
        EPE_FILTER = 4,
        EPE_FLASH = 5,
        EPE_LENS = 6,
        EPE_DEPTH_OF_FIELD = 7,
        EPE_RADIAL_BLUR = 8,
        EPE_SHOCK_WAVE = 9,
        EPE_DESATURATE = 10,
        EPE_BULLET_TIME = 11,
        EPE_KILL_CAM = 12,
        EPE_NULL_2 = 13,
        EPE_COUNT = 14
    };

    /// Draws through `sceneManager`'s video driver (not owned).
    explicit PostEffects(vitrel::scene::CSceneManager* sceneManager);
    virtual ~PostEffects();

    PostEffects(const PostEffects&) = delete;
    PostEffects& operator=(const PostEffects&) = delete;

    /// The active effect (an `EPostEffects` value), or −1 when none is.
    int GetActiveEffect() const { return m_activeEffect; }
    /// True when an effect is active that does not want the scene drawn this frame.
    bool SkipDraw() const;
    /// Before the scene: with no active effect, the viewport of the driver's current render target
    /// becomes the level's down-scale viewport.
    void PreDraw();
    /// After the scene: nothing without an active effect.
    void PostDraw(bool unused);

private:
    vitrel::scene::CSceneManager* m_sceneManager;
    int m_activeEffect = -1;
};

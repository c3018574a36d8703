#pragma once

#include "engine/core/dimension2d.h"
#include "engine/core/vector2d.h"
#include "engine/core/vector3d.h"
#include "engine/core/vector4d.h"
#include "engine/video/CMaterial.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace vitrel
{
namespace scene
{
class CSceneManager;
}
namespace video
{
class CMaterial;
class CVertexStreams;
class IRenderBuffer;
class IRenderTarget;
class ITexture;
class IVideoDriver;
} // namespace video
} // namespace vitrel

/// The level's full-screen effects around the drawing of each level frame. While an effect is
/// active the frame is drawn into the off-screen colour texture "MRTColorTarget"; afterwards one
/// full-screen quad textured with it is drawn to the screen through the active effect's material,
/// whose shader does the effect. At most one effect is active. The materials are the effects of
/// "sof_post_effects.vdae" named in the effect table. Game thread only.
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

    /// The effects database the materials come from.
    static constexpr const char* DatabaseFile = "sof_post_effects.vdae";
    /// The colour texture's name in the texture manager.
    static constexpr const char* ColorTargetName = "MRTColorTarget";

    /// What the effects read of the device and the match; the application installs them. Without
    /// them the device is neither low on memory nor a high-graphics device, and no multiplayer
    /// game runs.
    static bool (*s_isLowMemoryDevice)();
    static bool (*s_isHighGraphicsDevice)();
    static bool (*s_isMultiplayerGame)();

    /// Base of the effect objects: the effect's material and the values its shader reads.
    class EffectParam
    {
    public:
        virtual ~EffectParam();
        /// Keeps the material; subclasses then look up their parameters by name and set their
        /// defaults. A parameter the material lacks is logged and its value never sent.
        virtual void Init(boost::intrusive_ptr<vitrel::video::CMaterial> material);
        /// Copies the values into the material's parameters.
        virtual void Apply() {}
        /// Called when the effect becomes active.
        virtual void Activate() {}
        /// The frame must be drawn into the off-screen target.
        virtual bool NeedsBufferRefresh() { return true; }
        /// The scene must be drawn this frame.
        virtual bool NeedsSceneRedraw() { return true; }
        /// The render scale wanted while the effect is active.
        virtual float GetDownScaleFactor() { return 1.0f; }

        const boost::intrusive_ptr<vitrel::video::CMaterial>& GetMaterial() const;
        /// Drops the material.
        void ReleaseMaterial();

    protected:
        /// The id of the material's parameter `name`; 0xFFFF (logged) when it has none.
        std::uint16_t Lookup(const char* name) const;
        /// Writes one value; a parameter the material lacks is skipped.
        void Send(std::uint16_t id, float value);
        void Send(std::uint16_t id, const vitrel::core::vector2d<float>& value);
        void Send(std::uint16_t id, const vitrel::core::vector3d<float>& value);
        void Send(std::uint16_t id, const vitrel::core::vector4d<float>& value);

        boost::intrusive_ptr<vitrel::video::CMaterial> m_material;
    };

    /// Shows the picture as it is.
    class EffectParamNull : public EffectParam
    {
    };

    /// The hurt picture.
    class EffectParamPhoto : public EffectParam
    {
    public:
        void Init(boost::intrusive_ptr<vitrel::video::CMaterial> material) override;
        void Apply() override;
        float m_offsetX = 0.004f;
        float m_offsetY = 0.005f;

    private:
        std::uint16_t m_offsetXId = 0xFFFF, m_offsetYId = 0xFFFF;
    };

    class EffectParamBloom : public EffectParam
    {
    public:
        void Init(boost::intrusive_ptr<vitrel::video::CMaterial> material) override;
        void Apply() override;
        float m_blurOffsetX = 0.008f;
        float m_blurOffsetY = 0.01f;
        vitrel::core::vector4d<float> m_threshold{0.6f, 0.5f, 0.4f, 0.0f};
        vitrel::core::vector4d<float> m_bloomFactor{0.5f, 0.5f, 0.5f, 1.0f};
        vitrel::core::vector4d<float> m_origFactor{1.0f, 1.0f, 1.0f, 1.0f};

    private:
        std::uint16_t m_blurOffsetXId = 0xFFFF, m_blurOffsetYId = 0xFFFF, m_thresholdId = 0xFFFF,
                      m_bloomFactorId = 0xFFFF, m_origFactorId = 0xFFFF;
    };

    /// Bloom with half the blur offsets.
    class EffectParamBloomHD : public EffectParamBloom
    {
    public:
        EffectParamBloomHD()
        {
            m_blurOffsetX = 0.004f;
            m_blurOffsetY = 0.005f;
        }
    };

    /// The waking-up filter: a 3 × 3 kernel of three weight rows, scaled by the weight factor.
    class EffectParamFilter : public EffectParam
    {
    public:
        void Init(boost::intrusive_ptr<vitrel::video::CMaterial> material) override;
        void Apply() override;
        float m_offsetX = 0.008f;
        float m_offsetY = 0.01f;
        float m_weightFactor = 1.0f;
        float m_offset = 0.0f;
        vitrel::core::vector3d<float> m_weight0{0.0f, 0.0f, 0.0f};
        vitrel::core::vector3d<float> m_weight1{0.0f, 1.0f, 0.0f};
        vitrel::core::vector3d<float> m_weight2{0.0f, 0.0f, 0.0f};

    private:
        std::uint16_t m_offsetXId = 0xFFFF, m_offsetYId = 0xFFFF, m_offsetId = 0xFFFF, m_weight0Id = 0xFFFF,
                      m_weight1Id = 0xFFFF, m_weight2Id = 0xFFFF;
    };

    /// Captures the scene once per activation and draws that picture over the later frames.
    class EffectParamFlash : public EffectParam
    {
    public:
        void Init(boost::intrusive_ptr<vitrel::video::CMaterial> material) override;
        void Apply() override;
        void Activate() override { m_applied = false; }
        bool NeedsBufferRefresh() override { return !m_applied; }
        float m_blurOffsetX = 0.004f;
        float m_blurOffsetY = 0.005f;
        vitrel::core::vector4d<float> m_threshold{0.0f, 0.0f, 0.0f, 0.0f};
        bool m_applied = false;

    private:
        std::uint16_t m_blurOffsetXId = 0xFFFF, m_blurOffsetYId = 0xFFFF, m_thresholdId = 0xFFFF;
    };

    class EffectParamLens : public EffectParam
    {
    public:
        void Init(boost::intrusive_ptr<vitrel::video::CMaterial> material) override;
        void Apply() override;
        float m_scale = -0.25f;
        float m_uvScale = 1.0f;
        float m_offsetX = 0.03125f;
        float m_offsetY = 0.1875f;

    private:
        std::uint16_t m_scaleId = 0xFFFF, m_uvScaleId = 0xFFFF, m_offsetXId = 0xFFFF, m_offsetYId = 0xFFFF;
    };

    class EffectParamDepthOfField : public EffectParam
    {
    public:
        void Init(boost::intrusive_ptr<vitrel::video::CMaterial> material) override;
        void Apply() override;
        float m_scale = 0.004f;
        float m_focus = 1.4f;

    private:
        std::uint16_t m_scaleId = 0xFFFF, m_focusId = 0xFFFF;
    };

    class EffectParamRadialBlur : public EffectParam
    {
    public:
        void Init(boost::intrusive_ptr<vitrel::video::CMaterial> material) override;
        void Apply() override;
        /// The quad centre, in texture coordinates.
        vitrel::core::vector2d<float> m_center{0.5f, 0.5f};
        float m_radiusSQ = 1.0f;

    private:
        std::uint16_t m_centerId = 0xFFFF, m_radiusSQId = 0xFFFF;
    };

    class EffectParamShockWave : public EffectParam
    {
    public:
        void Init(boost::intrusive_ptr<vitrel::video::CMaterial> material) override;
        void Apply() override;
        vitrel::core::vector2d<float> m_center{0.5f, 0.5f};
        float m_timeFactor = 0.0f;
        vitrel::core::vector3d<float> m_shockParams{10.0f, 0.8f, 0.1f};

    private:
        std::uint16_t m_centerId = 0xFFFF, m_timeFactorId = 0xFFFF, m_shockParamsId = 0xFFFF;
    };

    class EffectParamDesaturate : public EffectParam
    {
    public:
        void Init(boost::intrusive_ptr<vitrel::video::CMaterial> material) override;
        void Apply() override;
        float GetDownScaleFactor() override { return 0.75f; }
        float m_desaturate = 0.5f;

    private:
        std::uint16_t m_desaturateId = 0xFFFF;
    };

    class EffectParamBulletTime : public EffectParam
    {
    public:
        void Init(boost::intrusive_ptr<vitrel::video::CMaterial> material) override;
        void Apply() override;
        float GetDownScaleFactor() override { return 0.75f; }
        float m_glowFactor = 0.1f;
        float m_blurOffsetX = 0.004f;

    private:
        std::uint16_t m_glowFactorId = 0xFFFF, m_blurOffsetXId = 0xFFFF;
    };

    /// Captures during its first two frames, then keeps that picture on screen, desaturated,
    /// without drawing the scene.
    class EffectParamKillCam : public EffectParam
    {
    public:
        void Init(boost::intrusive_ptr<vitrel::video::CMaterial> material) override;
        void Apply() override;
        void Activate() override { m_framesApplied = 0; }
        bool NeedsBufferRefresh() override { return m_framesApplied < 2; }
        bool NeedsSceneRedraw() override { return m_framesApplied < 2; }
        int m_framesApplied = 0;
        float m_desaturate = 0.5f;

    private:
        std::uint16_t m_desaturateId = 0xFFFF;
    };

    /// The part of the colour texture the frame is drawn into, the screen size at start-up and the
    /// colour texture's size.
    static vitrel::core::dimension2d<int> k_srcSize;
    static vitrel::core::dimension2d<int> k_dstSize;
    static vitrel::core::dimension2d<int> k_textureSize;

    /// No active effect, then `Init`; draws through `sceneManager`'s video driver (not owned).
    explicit PostEffects(vitrel::scene::CSceneManager* sceneManager);
    /// `Release`, then drops the quad, the textures and the render target.
    virtual ~PostEffects();

    PostEffects(const PostEffects&) = delete;
    PostEffects& operator=(const PostEffects&) = delete;

    /// Creates the target, the colour texture, the quad and the 14 effect objects. An effect the
    /// database lacks uses "Null" (logged).
    void Init();
    /// Frees the effect objects and their materials, removes the colour texture from the texture
    /// manager and drops the depth buffer.
    void Release();
    /// `Release` then `Init` (after the graphics context was recreated); the active effect index
    /// stays, its new object without an `Activate` call.
    void Reload();

    /// Makes `effect` the active effect and sets the level's down-scale; a value outside 0 to 13
    /// is refused (logged).
    void ActivateEffect(EPostEffects effect);
    /// No active effect; the level's down-scale back to 1.
    void DesactivateEffect();
    /// The active effect's object, or null.
    EffectParam* GetActiveEffectParam() const;
    /// The object of `effect` (0 to 13), or null.
    EffectParam* GetEffectParam(int effect) const;
    /// Writes the value named `name` of effect `effect`: Photo "offsetX" and "offsetY", Flash
    /// "threshold" (its first three components), DepthOfField "focus", ShockWave "timeFactor",
    /// Desaturate "desaturate". False, nothing written, for another effect or name or an effect
    /// not made yet.
    bool SetEffectValue(int effect, const char* name, float value);
    /// The active effect (an `EPostEffects` value), or −1 when none is.
    int GetActiveEffect() const { return m_activeEffect; }

    /// True when an effect is active that does not want the scene drawn this frame.
    bool SkipDraw() const;
    /// Before the scene: sizes the quad to this frame's down-scale, then either sets the screen's
    /// down-scale viewport (no active effect) or redirects drawing into the off-screen target.
    void PreDraw();
    /// After the scene: with an active effect, draws the captured picture through its material.
    void PostDraw(bool unused);

    /// The colour texture; null when the driver could not make it.
    vitrel::video::ITexture* GetColorTexture() const { return m_colorTexture.get(); }
    vitrel::video::IRenderTarget* GetRenderTarget() const { return m_target.get(); }
    vitrel::video::IRenderBuffer* GetDepthBuffer() const { return m_depthBuffer.get(); }
    const boost::intrusive_ptr<vitrel::video::CVertexStreams>& GetQuad() const { return m_quad; }
    /// (x0, y0, x1, y1) of the screen pixels the quad covers and of the texels it shows.
    const int* GetDestinationRect() const { return m_dst; }
    const int* GetSourceRect() const { return m_src; }
    const vitrel::core::vector2d<float>& GetQuadCenter() const { return m_quadCenter; }

private:
    /// The four vertices from the rectangles and the colour texture's size; the quad centre.
    void FillQuad();
    /// The frame's sizes: the source and destination rectangles, the quad and the centres.
    void OnResize(const vitrel::core::dimension2d<int>& scaled, const vitrel::core::dimension2d<int>& full);
    /// Whether the active effect can be drawn (it has a material and a target to draw into).
    bool ActiveDrawable() const;
    static bool LowMemoryOutsideMultiplayer();

    vitrel::scene::CSceneManager* m_sceneManager;
    /// The scene manager's driver, held so that the effects can let go of what they made on it
    /// even after the scene manager has gone.
    boost::intrusive_ptr<vitrel::video::IVideoDriver> m_driver;
    int m_activeEffect = -1;
    EffectParam* m_effects[EPE_COUNT] = {};
    boost::intrusive_ptr<vitrel::video::IRenderTarget> m_target;
    boost::intrusive_ptr<vitrel::video::ITexture> m_colorTexture;
    boost::intrusive_ptr<vitrel::video::IRenderBuffer> m_depthBuffer;
    boost::intrusive_ptr<vitrel::video::CVertexStreams> m_quad;
    int m_dst[4] = {0, 0, 0, 0};
    int m_src[4] = {0, 0, 0, 0};
    vitrel::core::vector2d<float> m_quadCenter{0.0f, 0.0f};
    /// The quad's 4 vertices of 5 floats (position, texture coordinate 0).
    float m_vertices[20] = {};
};

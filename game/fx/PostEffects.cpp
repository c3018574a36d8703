/*
 * Captures the scene in an off-screen colour texture and draws it back to the screen as one quad
 * through the active effect's material. Init makes the texture, target, quad and one effect object
 * per slot; ActivateEffect picks a slot and tells the level how far to down-scale. Each frame
 * PreDraw updates the sizes and redirects drawing, the scene is drawn, and PostDraw restores the
 * screen, sends the effect's values and draws the quad. The active effect must not change between
 * those two calls, because both test it to keep the target push and pop paired. When a resource
 * could not be made, the scene goes straight to the current target.
 */
#include "game/fx/PostEffects.h"

#include <cstring>

#include "engine/collada/CColladaDatabase.h"
#include "engine/os/Printer.h"
#include "engine/scene/CSceneManager.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CPrimitiveStream.h"
#include "engine/video/CTextureManager.h"
#include "engine/video/CVertexStreams.h"
#include "engine/video/IBuffer.h"
#include "engine/video/IMultipleRenderTarget.h"
#include "engine/video/IRenderBuffer.h"
#include "engine/video/IRenderTarget.h"
#include "engine/video/ITexture.h"
#include "engine/video/IVideoDriver.h"
#include "game/level/CLevel.h"
#include "game/level/LevelShellServices.h"

#include <algorithm>

using vitrel::os::Printer;
namespace video = vitrel::video;

// These three hooks may stay null; Query then answers false, so the device counts as neither
// low-memory nor high-graphics and the game as single player.
bool (*PostEffects::s_isLowMemoryDevice)() = nullptr;
bool (*PostEffects::s_isHighGraphicsDevice)() = nullptr;
bool (*PostEffects::s_isMultiplayerGame)() = nullptr;

// The sizes are static and so shared by all instances. k_srcSize is the part of the texture the
// scene fills, and OnResize rewrites it on each PreDraw; k_dstSize is set by Init.
vitrel::core::dimension2d<int> PostEffects::k_srcSize;
vitrel::core::dimension2d<int> PostEffects::k_dstSize;
vitrel::core::dimension2d<int> PostEffects::k_textureSize;

namespace
{

// Stands for "no such parameter": Lookup returns it, and Send skips it.
constexpr std::uint16_t NoParameter = 0xFFFF;

/// The material each effect is built from, by `EPostEffects` value.
const char* const MaterialNames[PostEffects::EPE_COUNT] = {
    "Null",         "Photo",      "Bloom",     "BloomHD",    "Filter",     "Flash",      "Lens",
    "DepthOfField", "RadialBlur", "ShockWave", "Desaturate", "BulletTime", "Desaturate", "Null"};

// Builds the object for a slot; the caller owns it and Release deletes it. The types chosen here
// must match the casts in Init, OnResize and SetEffectValue.
PostEffects::EffectParam* MakeEffect(int effect)
{
    switch (effect)
    {
    case PostEffects::EPE_PHOTO:
        return new PostEffects::EffectParamPhoto();
    case PostEffects::EPE_BLOOM:
        return new PostEffects::EffectParamBloom();
    case PostEffects::EPE_BLOOM_HD:
        return new PostEffects::EffectParamBloomHD();
    case PostEffects::EPE_FILTER:
        return new PostEffects::EffectParamFilter();
    case PostEffects::EPE_FLASH:
        return new PostEffects::EffectParamFlash();
    case PostEffects::EPE_LENS:
        return new PostEffects::EffectParamLens();
    case PostEffects::EPE_DEPTH_OF_FIELD:
        return new PostEffects::EffectParamDepthOfField();
    case PostEffects::EPE_RADIAL_BLUR:
        return new PostEffects::EffectParamRadialBlur();
    case PostEffects::EPE_SHOCK_WAVE:
        return new PostEffects::EffectParamShockWave();
    case PostEffects::EPE_DESATURATE:
        return new PostEffects::EffectParamDesaturate();
    case PostEffects::EPE_BULLET_TIME:
        return new PostEffects::EffectParamBulletTime();
    // Looks up the same "desaturate" parameter as EPE_DESATURATE, but has its own object, so the
    // two values are independent.
    case PostEffects::EPE_KILL_CAM:
        return new PostEffects::EffectParamKillCam();
    // Serves both Null slots, and means the result is an object for any index.
    default:
        return new PostEffects::EffectParamNull();
    }
}

bool Query(bool (*query)())
{
    return query != nullptr && query();
}

} // namespace

// Effect objects.

PostEffects::EffectParam::~EffectParam() = default;

// The material may be null. The overriding versions call this first, because Lookup reads
// m_material.
void PostEffects::EffectParam::Init(boost::intrusive_ptr<video::CMaterial> material)
{
    m_material = std::move(material);
}

// Hands out a reference to the member, so it turns null when ReleaseMaterial runs.
const boost::intrusive_ptr<video::CMaterial>& PostEffects::EffectParam::GetMaterial() const
{
    return m_material;
}

// The looked-up ids stay behind, but Send checks the material first and so does nothing from here
// on.
void PostEffects::EffectParam::ReleaseMaterial()
{
    m_material = nullptr;
}

// Resolves a name once, at Init, so Apply can send by id each frame. Without a material it returns
// quietly, as the loader has already logged that; a material lacking the parameter gets a warning.
std::uint16_t PostEffects::EffectParam::Lookup(const char* name) const
{
    if (!m_material || !m_material->getMaterialRenderer())
        return NoParameter;
    const std::uint16_t id = m_material->getMaterialRenderer()->getParameterID(name, 0);
    if (id == NoParameter)
        Printer::logf(vitrel::ELL_WARNING,
                      "PostEffects: material %s has no parameter \"%s\"; its value is not sent",
                      m_material->getName(), name);
    return id;
}

// This and the overloads below do nothing without a material or a valid id, so an effect whose
// material lacks one parameter still sends its others.
void PostEffects::EffectParam::Send(std::uint16_t id, float value)
{
    if (m_material && id != NoParameter)
        m_material->setParameterCvt(id, 0u, value);
}

void PostEffects::EffectParam::Send(std::uint16_t id, const vitrel::core::vector2d<float>& value)
{
    if (m_material && id != NoParameter)
        m_material->setParameterCvt(id, 0u, value);
}

void PostEffects::EffectParam::Send(std::uint16_t id, const vitrel::core::vector3d<float>& value)
{
    if (m_material && id != NoParameter)
        m_material->setParameterCvt(id, 0u, value);
}

void PostEffects::EffectParam::Send(std::uint16_t id, const vitrel::core::vector4d<float>& value)
{
    if (m_material && id != NoParameter)
        m_material->setParameterCvt(id, 0u, value);
}

void PostEffects::EffectParamPhoto::Init(boost::intrusive_ptr<video::CMaterial> material)
{
    EffectParam::Init(std::move(material));
    m_offsetXId = Lookup("offsetX");
    m_offsetYId = Lookup("offsetY");
    // Starting values for the two offsets; SetEffectValue can replace them until the next Init.
    m_offsetX = 0.004f;
    m_offsetY = 0.005f;
}

void PostEffects::EffectParamPhoto::Apply()
{
    Send(m_offsetXId, m_offsetX);
    Send(m_offsetYId, m_offsetY);
}

void PostEffects::EffectParamBloom::Init(boost::intrusive_ptr<video::CMaterial> material)
{
    EffectParam::Init(std::move(material));
    m_blurOffsetXId = Lookup("blurOffsetX");
    m_blurOffsetYId = Lookup("blurOffsetY");
    m_thresholdId = Lookup("threshold");
    m_bloomFactorId = Lookup("bloomFactor");
    m_origFactorId = Lookup("origFactor");
}

// Sends the stored values on every draw, so a field changed between frames shows in the next one.
void PostEffects::EffectParamBloom::Apply()
{
    Send(m_blurOffsetXId, m_blurOffsetX);
    Send(m_blurOffsetYId, m_blurOffsetY);
    Send(m_thresholdId, m_threshold);
    Send(m_bloomFactorId, m_bloomFactor);
    Send(m_origFactorId, m_origFactor);
}

void PostEffects::EffectParamFilter::Init(boost::intrusive_ptr<video::CMaterial> material)
{
    EffectParam::Init(std::move(material));
    m_offsetXId = Lookup("offsetX");
    m_offsetYId = Lookup("offsetY");
    m_offsetId = Lookup("offset");
    m_weight0Id = Lookup("weight0");
    m_weight1Id = Lookup("weight1");
    m_weight2Id = Lookup("weight2");
}

// The common factor is multiplied in while sending and the stored weights stay as they are, so
// repeated calls do not compound: weight 0.4 with factor 0.5 sends 0.2 each time.
void PostEffects::EffectParamFilter::Apply()
{
    Send(m_offsetXId, m_offsetX);
    Send(m_offsetYId, m_offsetY);
    Send(m_offsetId, m_offset);
    Send(m_weight0Id, m_weight0 * m_weightFactor);
    Send(m_weight1Id, m_weight1 * m_weightFactor);
    Send(m_weight2Id, m_weight2 * m_weightFactor);
}

void PostEffects::EffectParamFlash::Init(boost::intrusive_ptr<video::CMaterial> material)
{
    EffectParam::Init(std::move(material));
    m_blurOffsetXId = Lookup("blurOffsetX");
    m_blurOffsetYId = Lookup("blurOffsetY");
    m_thresholdId = Lookup("threshold");
}

void PostEffects::EffectParamFlash::Apply()
{
    Send(m_blurOffsetXId, m_blurOffsetX);
    Send(m_blurOffsetYId, m_blurOffsetY);
    Send(m_thresholdId, m_threshold);
    // Set after the values are sent. PostDraw calls Apply once the target has been popped, so this
    // flag changes too late to affect the current frame's push and pop.
    m_applied = true;
}

void PostEffects::EffectParamLens::Init(boost::intrusive_ptr<video::CMaterial> material)
{
    EffectParam::Init(std::move(material));
    m_scaleId = Lookup("scale");
    m_uvScaleId = Lookup("uvScale");
    m_offsetXId = Lookup("offsetX");
    m_offsetYId = Lookup("offsetY");
}

void PostEffects::EffectParamLens::Apply()
{
    Send(m_scaleId, m_scale);
    Send(m_uvScaleId, m_uvScale);
    Send(m_offsetXId, m_offsetX);
    Send(m_offsetYId, m_offsetY);
}

void PostEffects::EffectParamDepthOfField::Init(boost::intrusive_ptr<video::CMaterial> material)
{
    EffectParam::Init(std::move(material));
    m_scaleId = Lookup("scale");
    m_focusId = Lookup("focus");
}

// The focus can be set by name through SetEffectValue; the scale cannot.
void PostEffects::EffectParamDepthOfField::Apply()
{
    Send(m_scaleId, m_scale);
    Send(m_focusId, m_focus);
}

// The centre is not set here: the manager copies it from the quad's centre after loading and on
// every resize.
void PostEffects::EffectParamRadialBlur::Init(boost::intrusive_ptr<video::CMaterial> material)
{
    EffectParam::Init(std::move(material));
    m_centerId = Lookup("center");
    m_radiusSQId = Lookup("radiusSQ");
}

void PostEffects::EffectParamRadialBlur::Apply()
{
    Send(m_centerId, m_center);
    Send(m_radiusSQId, m_radiusSQ);
}

void PostEffects::EffectParamShockWave::Init(boost::intrusive_ptr<video::CMaterial> material)
{
    EffectParam::Init(std::move(material));
    m_centerId = Lookup("center");
    m_timeFactorId = Lookup("timeFactor");
    m_shockParamsId = Lookup("shockParams");
}

// The centre follows the quad, while the time factor comes from outside through SetEffectValue; a
// wave stands still unless someone keeps changing it.
void PostEffects::EffectParamShockWave::Apply()
{
    Send(m_centerId, m_center);
    Send(m_timeFactorId, m_timeFactor);
    Send(m_shockParamsId, m_shockParams);
}

void PostEffects::EffectParamDesaturate::Init(boost::intrusive_ptr<video::CMaterial> material)
{
    EffectParam::Init(std::move(material));
    m_desaturateId = Lookup("desaturate");
}

void PostEffects::EffectParamDesaturate::Apply()
{
    Send(m_desaturateId, m_desaturate);
}

void PostEffects::EffectParamBulletTime::Init(boost::intrusive_ptr<video::CMaterial> material)
{
    EffectParam::Init(std::move(material));
    m_glowFactorId = Lookup("glowFactor");
    m_blurOffsetXId = Lookup("blurOffsetX");
}

void PostEffects::EffectParamBulletTime::Apply()
{
    Send(m_glowFactorId, m_glowFactor);
    Send(m_blurOffsetXId, m_blurOffsetX);
}

void PostEffects::EffectParamKillCam::Init(boost::intrusive_ptr<video::CMaterial> material)
{
    EffectParam::Init(std::move(material));
    m_desaturateId = Lookup("desaturate");
}

void PostEffects::EffectParamKillCam::Apply()
{
    Send(m_desaturateId, m_desaturate);
    // Counts draws, not time: PostDraw applies the active effect once per call.
    ++m_framesApplied;
}

// The manager.

PostEffects::PostEffects(vitrel::scene::CSceneManager* sceneManager)
    : m_sceneManager(sceneManager), m_driver(sceneManager ? sceneManager->getVideoDriver() : nullptr)
{
    // With no scene manager the driver is null and Init stops after clearing the slots; the other
    // methods check for null effects or a null driver.
    Init();
}

// Release keeps the quad and the target so that Reload can go on with them, which is why they are
// let go here.
PostEffects::~PostEffects()
{
    Release();
    m_quad = nullptr;
    m_colorTexture = nullptr;
    m_target = nullptr;
}

// All three conditions must hold. A scale factor of exactly 1 does not count, and a null
// multiplayer hook counts as single player.
bool PostEffects::LowMemoryOutsideMultiplayer()
{
    return Query(s_isLowMemoryDevice) && LEVEL_GetDeviceScaleFactor() > 1.0f && !Query(s_isMultiplayerGame);
}

// Sets up everything the effects draw with. It overwrites the slots without deleting what they
// held, so Release has to run before a second call, as Reload does.
void PostEffects::Init()
{
    for (EffectParam*& effect : m_effects)
        effect = nullptr;
    video::IVideoDriver* driver = m_driver.get();
    if (!driver)
        return;

    // Takes the size of whatever target is current, so the screen should be bound when this runs.
    // With no target the sizes keep their earlier values.
    if (video::IRenderTarget* screen = driver->getCurrentRenderTarget())
        k_srcSize = k_dstSize = screen->getSize();
    // A device factor of 2 gives a side of 2048, which the low-memory case below halves to 1024.
    // The source size is halved with it, but the destination stays full size, so the quad enlarges
    // the picture.
    const int side = static_cast<int>(1024.0f * LEVEL_GetDeviceScaleFactor());
    k_textureSize = vitrel::core::dimension2d<int>(side, side);
    if (LowMemoryOutsideMultiplayer())
    {
        k_textureSize = vitrel::core::dimension2d<int>(k_textureSize.Width / 2, k_textureSize.Height / 2);
        k_srcSize = vitrel::core::dimension2d<int>(k_srcSize.Width / 2, k_srcSize.Height / 2);
    }

    // The colour texture gets no mipmaps: only its first level is drawn into.
    const bool mipmaps = driver->getOption(video::EVDO_MIPMAPS);
    driver->setOption(video::EVDO_MIPMAPS, false);

    // R5G6B5 takes two bytes a pixel and has no alpha: 1024 by 1024 needs 2 MB.
    if (video::CTextureManager* textures = driver->getTextureManager())
        m_colorTexture = textures->addTexture(k_textureSize, ColorTargetName, video::R5G6B5, false);
    if (m_colorTexture)
    {
        m_colorTexture->setMinFilter(video::ETFT_LINEAR);
        m_colorTexture->setMagFilter(video::ETFT_LINEAR);
        // Effects sample at offsets from each pixel; clamping keeps reads past an edge from
        // wrapping round to the opposite side.
        m_colorTexture->setWrapS(video::ETC_CLAMP_TO_EDGE);
        m_colorTexture->setWrapT(video::ETC_CLAMP_TO_EDGE);
    }
    else
    {
        Printer::logf(vitrel::ELL_ERROR, "PostEffects: the driver cannot make %s; effects draw nothing",
                      ColorTargetName);
    }

    // Every Init asks for 24 bits; a driver that gives another format is said once per process.
    static bool otherDepthSaid = false;
    // Has the same size as the colour texture because both are attached to one target.
    m_depthBuffer = driver->createRenderBuffer(k_textureSize, video::DEPTH24);
    if (m_depthBuffer && !otherDepthSaid && m_depthBuffer->getPixelFormat() != video::DEPTH24)
    {
        otherDepthSaid = true;
        Printer::logf(vitrel::ELL_WARNING, "PostEffects: no 24-bit depth buffer; the effects use what the "
                                           "driver gave");
    }
    // Release leaves the old target in place, and it must not outlive the texture it was built on
    // if the steps below fail.
    m_target = nullptr;
    if (m_colorTexture)
    {
        // Stored in m_target only when complete, so ActiveDrawable can take a non-null target as
        // usable. Having no depth buffer is accepted, but one that cannot be attached rejects the
        // target.
        boost::intrusive_ptr<video::IMultipleRenderTarget> target = driver->createMultipleRenderTarget();
        if (target &&
            target->addTarget(video::IRenderTarget::EAT_COLOR, m_colorTexture, video::ETCMF_POSITIVE_X, 0) &&
            (!m_depthBuffer || target->addTarget(video::IRenderTarget::EAT_DEPTH, m_depthBuffer)))
            m_target = target;
        else
            Printer::logf(vitrel::ELL_ERROR, "PostEffects: no off-screen target; effects draw nothing");
    }

    // Both arrays hold left, top, right and bottom edges; with left and top at 0, the last two
    // equal width and height.
    m_src[0] = m_src[1] = 0;
    m_src[2] = k_srcSize.Width;
    m_src[3] = k_srcSize.Height;
    m_dst[0] = m_dst[1] = 0;
    m_dst[2] = k_dstSize.Width;
    m_dst[3] = k_dstSize.Height;
    // The quad survives Release, so a Reload skips this and just refills the vertices.
    if (!m_quad)
    {
        m_quad = video::CVertexStreams::allocate(static_cast<std::uint8_t>(1), 0u);
        boost::intrusive_ptr<video::IBuffer> buffer =
            driver->createBuffer(video::EBT_VERTEX, video::EBU_CLIENT_MEMORY, 0, nullptr, false);
        if (m_quad && buffer)
        {
            buffer->reset(sizeof m_vertices, m_vertices, false);
            const struct
            {
                video::E_VERTEX_ATTRIBUTE attribute;
                std::uint32_t offset;
                // Each vertex is five floats, three for position and two for texture coordinates:
                // the coordinates start at byte 12 and the stride is 20.
                std::uint16_t components;
            } layout[] = {{video::EVA_POSITION, 0, 3}, {video::EVA_TEXCOORD0, 12, 2}};
            for (const auto& l : layout)
            {
                video::SVertexStream* stream = m_quad->getStream(l.attribute);
                stream->Buffer = buffer;
                stream->Offset = l.offset;
                stream->ValueType = video::EVAVT_FLOAT;
                stream->ComponentCount = l.components;
                stream->Stride = 20;
            }
            m_quad->updateHomogeneityInternal(false);
            m_quad->setVertexCount(4);
        }
    }
    // Needs the texture and both rectangles set above, and yields m_quadCenter for the effects
    // below.
    FillQuad();

    {
        // The database lives just for this block; the materials hold what they need through
        // counted pointers.
        const vitrel::collada::CColladaDatabase database(DatabaseFile,
                                                         &vitrel::collada::CColladaDatabase::DefaultFactory);
        if (!database.getResFile())
            Printer::logf(vitrel::ELL_ERROR, "PostEffects: %s cannot be opened; effects draw nothing",
                          DatabaseFile);
        // Keeps the "Null" renderer as a fallback. It helps the slots that come after EPE_NULL, so
        // that slot must be reached first.
        boost::intrusive_ptr<video::CMaterialRenderer> null;
        for (int i = 0; i < EPE_COUNT; ++i)
        {
            // The object is made even if its material fails, so values can still be set on it;
            // ActiveDrawable then keeps it from being drawn.
            m_effects[i] = MakeEffect(i);
            boost::intrusive_ptr<video::CMaterialRenderer> renderer;
            if (database.getResFile())
            {
                // Building a missing effect gives the engine's stand-in material, so the database
                // is asked first.
                if (database.getEffect(MaterialNames[i]))
                    renderer = database.constructEffect(driver, MaterialNames[i], nullptr);
                if (i == EPE_NULL)
                    null = renderer;
                if (!renderer && null)
                {
                    Printer::logf(vitrel::ELL_ERROR, "PostEffects: %s has no effect %s; \"Null\" stands in",
                                  DatabaseFile, MaterialNames[i]);
                    renderer = null;
                }
                else if (!renderer)
                {
                    Printer::logf(vitrel::ELL_ERROR, "PostEffects: %s has no effect %s", DatabaseFile,
                                  MaterialNames[i]);
                }
            }
            boost::intrusive_ptr<video::CMaterial> material;
            if (renderer)
                material = video::CMaterial::allocate(renderer, MaterialNames[i], 0);
            // Called with a null material too; the effect's ids then all become NoParameter.
            m_effects[i]->Init(material);
            if (material)
            {
                const std::uint16_t texture = renderer->getParameterID("texture0", 0);
                if (texture == NoParameter)
                    Printer::logf(vitrel::ELL_WARNING,
                                  "PostEffects: material %s has no parameter \"texture0\"", MaterialNames[i]);
                else if (i == EPE_NULL_2)
                    material->setParameter(texture, 0u, boost::intrusive_ptr<video::ITexture>());
                else
                    material->setParameter(texture, 0u, m_colorTexture);
            }
            if (i == EPE_NULL_2)
                m_effects[i]->Apply();
        }
    }
    // Done after the loop, when the objects exist. The centre is that of the used part of the
    // texture, which need not be (0.5, 0.5).
    static_cast<EffectParamRadialBlur*>(m_effects[EPE_RADIAL_BLUR])->m_center = m_quadCenter;
    static_cast<EffectParamShockWave*>(m_effects[EPE_SHOCK_WAVE])->m_center = m_quadCenter;
    // The option belongs to the driver, not to this class. A return added between the switch-off
    // and this line would leave mipmaps off for textures made later.
    driver->setOption(video::EVDO_MIPMAPS, mipmaps);
}

// Effects go first, since their materials were given the colour texture that is removed
// afterwards. The quad, the target and the active index stay; with the slots null, nothing counts
// as drawable until Init runs again.
void PostEffects::Release()
{
    for (EffectParam*& effect : m_effects)
    {
        if (effect)
            effect->ReleaseMaterial();
        delete effect;
        effect = nullptr;
    }
    video::IVideoDriver* driver = m_driver.get();
    // The texture manager has to be told while the pointer is still held, so this comes before the
    // member is cleared.
    if (m_colorTexture && driver && driver->getTextureManager())
        driver->getTextureManager()->removeTexture(m_colorTexture.get(), true);
    m_colorTexture = nullptr;
    m_depthBuffer = nullptr;
}

// Makes new effect objects, so values set through SetEffectValue are lost. The active index is
// kept and then refers to the new object, without a call to its Activate.
void PostEffects::Reload()
{
    Release();
    Init();
}

// Selects the effect for the coming frames and works out the level's down-scale. An index out of
// range changes nothing.
void PostEffects::ActivateEffect(EPostEffects effect)
{
    if (effect < 0 || effect >= EPE_COUNT)
    {
        Printer::logf(vitrel::ELL_ERROR, "PostEffects: no effect %d; the active effect stays %d",
                      static_cast<int>(effect), m_activeEffect);
        return;
    }
    m_activeEffect = effect;
    if (m_effects[effect])
        m_effects[effect]->Activate();

    float scale = 1.0f;
    // The effect's own factor applies just on devices not marked high-graphics and while the
    // interface is shown.
    if (!Query(s_isHighGraphicsDevice) && !CLevel::s_bHideInterface && m_effects[effect])
    {
        // A plain 480 by 320 screen has few pixels to save, so in single player it keeps scale 1;
        // in multiplayer it takes the effect's factor too.
        const bool screen480x320 = LEVEL_GetScreenWidth() == 480 && LEVEL_GetScreenHeight() == 320 &&
                                   LEVEL_GetDeviceScaleFactor() == 1.0f;
        if (Query(s_isMultiplayerGame) || !screen480x320)
            scale = m_effects[effect]->GetDownScaleFactor();
    }
    // A cap, not a fixed value: 0.75 becomes 0.5, while 0.25 stays.
    if (LowMemoryOutsideMultiplayer())
        scale = std::min(scale, 0.5f);
    // PreDraw reads the scale back from the level, so without a level it is dropped although the
    // effect is active.
    if (CLevel* level = CLevel::GetLevel())
        level->SetDownScale(scale);
}

// The index -1 makes GetActiveEffectParam return null, which turns the drawing in PostDraw off.
void PostEffects::DesactivateEffect()
{
    m_activeEffect = -1;
    if (CLevel* level = CLevel::GetLevel())
        level->SetDownScale(1.0f);
}

PostEffects::EffectParam* PostEffects::GetActiveEffectParam() const
{
    return GetEffectParam(m_activeEffect);
}

// The range check also covers -1, the value for no active effect. The result can be null for a
// valid index, before Init has filled the slots or after Release.
PostEffects::EffectParam* PostEffects::GetEffectParam(int effect) const
{
    return effect >= 0 && effect < EPE_COUNT ? m_effects[effect] : nullptr;
}

// The one test for whether the off-screen path can run. PreDraw and PostDraw both use it, so they
// take the same branch in a frame.
bool PostEffects::ActiveDrawable() const
{
    EffectParam* effect = GetActiveEffectParam();
    return effect && effect->GetMaterial() && m_target && m_quad;
}

// True when the active effect can do without a newly drawn scene. If the effect cannot be drawn it
// is false, so the scene is still rendered.
bool PostEffects::SkipDraw() const
{
    return ActiveDrawable() && !GetActiveEffectParam()->NeedsSceneRedraw();
}

// Turns the source rectangle into texture coordinates and the destination into positions. A 480 by
// 320 source in a 1024 texture gives uMax 0.46875 and vMax 0.3125. A zero texture size gives
// coordinates of 0 instead of a division by zero.
void PostEffects::FillQuad()
{
    const float width = static_cast<float>(m_colorTexture ? static_cast<int>(m_colorTexture->getWidth())
                                                          : k_textureSize.Width);
    const float height = static_cast<float>(m_colorTexture ? static_cast<int>(m_colorTexture->getHeight())
                                                           : k_textureSize.Height);
    const float uMin = width > 0 ? static_cast<float>(m_src[0]) / width : 0.0f;
    const float vMin = height > 0 ? static_cast<float>(m_src[1]) / height : 0.0f;
    const float uMax = width > 0 ? static_cast<float>(m_src[2]) / width : 0.0f;
    const float vMax = height > 0 ? static_cast<float>(m_src[3]) / height : 0.0f;
    const float x0 = static_cast<float>(m_dst[0]), y0 = static_cast<float>(m_dst[1]);
    const float x1 = static_cast<float>(m_dst[2]), y1 = static_cast<float>(m_dst[3]);
    // Ordered for a triangle strip: both right corners, then both left ones. Another order would
    // make the two triangles cross.
    const float vertices[20] = {x1, y1, 0, uMax, vMax, x1, y0, 0, uMax, vMin,
                                x0, y1, 0, uMin, vMax, x0, y0, 0, uMin, vMin};
    std::copy(vertices, vertices + 20, m_vertices);
    // The average of the four corners; for the 480 by 320 example it is (0.234375, 0.15625).
    m_quadCenter =
        vitrel::core::vector2d<float>((uMax + uMax + uMin + uMin) / 4.0f, (vMax + vMin + vMax + vMin) / 4.0f);
    // The buffer is reset on each change so that the next draw uses the new vertices.
    if (m_quad)
        if (video::SVertexStream* stream = m_quad->getStream(video::EVA_POSITION))
            if (stream->Buffer)
                stream->Buffer->reset(sizeof m_vertices, m_vertices, false);
}

// The scaled size becomes the source and the full size the destination, so the quad stretches the
// down-scaled picture over the whole screen. Both centres are then refreshed, as they depend on
// the source size.
void PostEffects::OnResize(const vitrel::core::dimension2d<int>& scaled,
                           const vitrel::core::dimension2d<int>& full)
{
    k_srcSize = scaled;
    m_src[0] = m_src[1] = 0;
    m_src[2] = scaled.Width;
    m_src[3] = scaled.Height;
    m_dst[0] = m_dst[1] = 0;
    m_dst[2] = full.Width;
    m_dst[3] = full.Height;
    FillQuad();
    // A static_cast of a null slot stays null, so this is skipped when no effects are loaded.
    if (auto* radial = static_cast<EffectParamRadialBlur*>(m_effects[EPE_RADIAL_BLUR]))
        radial->m_center = m_quadCenter;
    if (auto* shock = static_cast<EffectParamShockWave*>(m_effects[EPE_SHOCK_WAVE]))
        shock->m_center = m_quadCenter;
}

void PostEffects::PreDraw()
{
    video::IVideoDriver* driver = m_driver.get();
    CLevel* level = CLevel::GetLevel();
    if (!driver || !level)
        return;
    const float s = LEVEL_GetDeviceScaleFactor();
    const float d = level->GetDownScale();
    const float screenW = static_cast<float>(LEVEL_GetScreenWidth());
    const float screenH = static_cast<float>(LEVEL_GetScreenHeight());
    const vitrel::core::dimension2d<int> full(static_cast<int>(screenW * s), static_cast<int>(screenH * s));
    const vitrel::core::dimension2d<int> scaled(static_cast<int>(screenW * s * d),
                                                static_cast<int>(screenH * s * d));
    OnResize(scaled, full);

    // No effect to draw: the scene goes to the current target, still with the level's down-scaled
    // viewport.
    if (m_activeEffect < 0 || !ActiveDrawable())
    {
        if (video::IRenderTarget* target = driver->getCurrentRenderTarget())
            target->setViewport(level->GetDownScaleViewport());
        return;
    }
    // Nothing is pushed, so the texture keeps its last picture and PostDraw draws that again.
    if (!GetActiveEffectParam()->NeedsBufferRefresh())
        return;
    // Pushed first, so that the clear below acts on the off-screen target and not on the screen.
    driver->pushRenderTarget(m_target);
    m_target->setViewport(level->GetDownScaleViewport());
    driver->setClearColor(video::SColor(0, 0, 255, 255));
    driver->clearBuffers(2);
}

void PostEffects::PostDraw(bool)
{
    if (m_activeEffect < 0 || !ActiveDrawable())
        return;
    video::IVideoDriver* driver = m_driver.get();
    EffectParam* effect = GetActiveEffectParam();
    // Must give the same answer as in PreDraw, or the pop would have no matching push. Apply runs
    // further down, so what it changes counts from the next frame.
    if (effect->NeedsBufferRefresh())
        driver->popRenderTarget();
    if (m_colorTexture->getMinFilter() != video::ETFT_LINEAR)
        m_colorTexture->setMinFilter(video::ETFT_LINEAR);
    if (m_colorTexture->getMagFilter() != video::ETFT_LINEAR)
        m_colorTexture->setMagFilter(video::ETFT_LINEAR);
    // The viewport is set before the 2D projection is made from it, so that a screen viewport
    // left down-scaled by an earlier frame does not shrink the quad.
    if (video::IRenderTarget* target = driver->getCurrentRenderTarget())
        target->setViewport(vitrel::core::rect<int>(0, 0, m_dst[2], m_dst[3]));
    driver->beginScene2D();
    // Set again so that the quad is drawn with the full rectangle whatever beginScene2D did to the
    // viewport.
    if (video::IRenderTarget* target = driver->getCurrentRenderTarget())
        target->setViewport(vitrel::core::rect<int>(0, 0, m_dst[2], m_dst[3]));
    // The values go into the material before it is bound for the draw.
    effect->Apply();
    const boost::intrusive_ptr<video::CMaterial>& material = effect->GetMaterial();
    driver->setMaterial(material, material->getTechnique(), nullptr);
    // The quad must not write depth. The earlier setting is saved and put back, as it may have
    // been off already.
    const bool depthMask = driver->getDepthMask();
    driver->setDepthMask(false);
    // Four vertices without an index buffer make two triangles.
    driver->draw(m_quad,
                 video::CPrimitiveStream(nullptr, 0, 4, 0, 4, video::EIT_NONE, video::EPT_TRIANGLE_STRIP));
    driver->setDepthMask(depthMask);
    driver->endScene2D();
}

// Sets one value by effect and parameter name, and returns true if the pair is known. The value is
// stored in the effect object and reaches the material at the next Apply, so the effect need not
// be active. Names must match exactly, including case.
bool PostEffects::SetEffectValue(int effect, const char* name, float value)
{
    if (!name)
        return false;
    EffectParam* param = GetEffectParam(effect);
    if (!param)
        return false;
    switch (effect)
    {
    case EPE_PHOTO:
        if (auto* photo = dynamic_cast<EffectParamPhoto*>(param))
        {
            if (std::strcmp(name, "offsetX") == 0)
                return photo->m_offsetX = value, true;
            if (std::strcmp(name, "offsetY") == 0)
                return photo->m_offsetY = value, true;
        }
        return false;
    case EPE_FLASH:
        if (auto* flash = dynamic_cast<EffectParamFlash*>(param))
            if (std::strcmp(name, "threshold") == 0)
            {
                // One number fills all three components: 0.6 gives (0.6, 0.6, 0.6).
                flash->m_threshold.X = flash->m_threshold.Y = flash->m_threshold.Z = value;
                return true;
            }
        return false;
    case EPE_DEPTH_OF_FIELD:
        if (auto* depth = dynamic_cast<EffectParamDepthOfField*>(param))
            if (std::strcmp(name, "focus") == 0)
                return depth->m_focus = value, true;
        return false;
    case EPE_SHOCK_WAVE:
        if (auto* shock = dynamic_cast<EffectParamShockWave*>(param))
            if (std::strcmp(name, "timeFactor") == 0)
                return shock->m_timeFactor = value, true;
        return false;
    case EPE_DESATURATE:
        if (auto* desaturate = dynamic_cast<EffectParamDesaturate*>(param))
            if (std::strcmp(name, "desaturate") == 0)
                return desaturate->m_desaturate = value, true;
        return false;
    // The remaining effects take no values by name, the kill cam included.
    default:
        return false;
    }
}

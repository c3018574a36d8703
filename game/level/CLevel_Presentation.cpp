// The level's presentation and ambience: messages, controls, post effects, fog, sky boxes, lights,
// the sun flare and the ambient sound mix.
#include "engine/core/line3d.h"
#include "engine/scene/ISceneNode.h"
#include "engine/video/CGlobalMaterialParameterManager.h"
#include "engine/video/IVideoDriver.h"
#include "game/level/CLevel.h"
#include "game/level/ILevelPresentation.h"
#include "game/level/LevelShellServices.h"
#include "game/objects/CComponentLevelProperties.h"
#include "game/objects/CGameObject.h"
#include "game/objects/GameText.h"
#include "game/objects/IHudServices.h"
#include "game/objects/IPlayerServices.h"
#include "game/objects/ISoundServices.h"
#include "game/objects/IZone.h"
#include "game/level/CZone.h"
#include "game/level/CZonePortal.h"
#include "game/level/CZonesManager.h"

#include <algorithm>
#include <climits>
#include <vector>
#include <cmath>

namespace
{

// Both hooks are shared by all levels and stay null until their setters are called. While one is
// null, the lookups that need it report that nothing was found.
CLevel::LevelStringLookupFn s_levelStringLookup = nullptr;
CLevel::LightReaderFn s_lightReader = nullptr;

/// The effect numbers of the post effects that the level's effects use, by level effect 0…9.
constexpr int kPostEffectOf[10] = {
    1,  // hurt: Photo
    1,  // strong hurt: Photo
    5,  // flash: Flash
    7,  // depth of field: DepthOfField
    8,  // motion blur: RadialBlur
    9,  // shock: ShockWave
    10, // desaturate: Desaturate
    3,  // bloom: BloomHD
    11, // bullet time: BulletTime
    12, // kill cam: KillCam
};
// These repeat numbers from the table above and must change together with it. Values are written
// under the post effect's number, while m_currentPostEffect holds the level effect's number, the
// index into the table.
constexpr int kEffectPhoto = 1;
constexpr int kEffectFlash = 5;
constexpr int kEffectDepthOfField = 7;
constexpr int kEffectShockWave = 9;
constexpr int kEffectDesaturate = 10;

/// The level's desaturate effect.
constexpr int kLevelEffectDesaturate = 6;
/// `ShowInteractButton`'s kind that turns the slow-motion button into an interact button.
constexpr int kInteractKindSlomo = 2;
/// A full fade of the sun flare takes this many ms; it is fully visible this many pixels inside
/// the screen.
constexpr int kSunFadeMs = 300;
constexpr int kSunEdgePixels = 60;

constexpr double kPi = 3.14159265358979323846;

/// `text` as the HUD shows it: whole UTF-8 characters, upper-cased with `upper`, French capitals
/// without accents.
std::string convertText(const std::string& text, bool upper)
{
    // One more than the text, for the terminating zero; the result string ends at the first zero
    // in the buffer.
    std::vector<char> converted(text.size() + 1);
    GXCharToChar(converted.data(), converted.size(), text.c_str(), upper);
    return std::string(converted.data());
}

/// A sound label plays unless it is empty or begins with "-".
bool playsSound(const std::string& label)
{
    return !label.empty() && label[0] != '-';
}

// The effect values of this level go through here, and without a presentation they are dropped
// silently.
void writeEffect(PostEffects* effects, int effect, const char* name, float value)
{
    if (ILevelPresentation* presentation = ILevelPresentation::Get())
        presentation->SetPostEffectValue(effects, effect, name, value);
}

} // namespace

void CLevel::SetLevelStringLookup(LevelStringLookupFn lookup)
{
    s_levelStringLookup = lookup;
}

bool CLevel::FindLevelString(const char* name, SLevelString& out)
{
    // A null name or an unset lookup gives false and leaves the output as it was.
    return name && s_levelStringLookup && s_levelStringLookup(name, out);
}

void CLevel::SetLightReader(LightReaderFn reader)
{
    s_lightReader = reader;
}

CLevel::LightReaderFn CLevel::GetLightReader()
{
    return s_lightReader;
}

// ---- Messages and controls ----

void CLevel::ShowMessage(const char* name, int duration, const vitrel::core::vector3d<float>& position,
                         bool duck)
{
    // An unknown name changes nothing: a dialog already on screen keeps its text and its timer.
    SLevelString entry;
    if (!name || !s_levelStringLookup || !s_levelStringLookup(name, entry))
        return;
    if (playsSound(entry.soundLabel))
    {
        if (ISoundServices* sound = ISoundServices::Get())
            sound->Play(entry.soundLabel.c_str(), position, 0, duck);
        // Remembered so that StopCurrentMessage can stop this sound. A message without a playable
        // label leaves the earlier label in place.
        m_spokenMessageLabel = entry.soundLabel.c_str();
    }
    const std::string text = convertText(entry.text, false);
    // The timer is set even when there is no HUD to show the text.
    m_dialogTimer = duration;
    if (IHudServices* hud = IHudServices::Get())
        if (hud->HasHud())
            hud->HudShowDialog(text.c_str());
}

void CLevel::ShowMessageEx(const char* name, int duration, bool flag, bool objective)
{
    SLevelString entry;
    const bool found = name && s_levelStringLookup && s_levelStringLookup(name, entry);
    if (!found)
    {
        // An unknown name clears the objective id even when the call was not for an objective.
        m_objectiveMessageId = -1;
        return;
    }
    // A plain hint leaves the id of the current objective alone.
    if (objective)
        m_objectiveMessageId = entry.id;
    // Unlike in ShowMessage, the label is not remembered, so StopCurrentMessage does not reach the
    // sound of a hint.
    if (playsSound(entry.soundLabel))
        if (ISoundServices* sound = ISoundServices::Get())
            sound->Play(entry.soundLabel.c_str(), vitrel::core::vector3d<float>(0.0f, 0.0f, 0.0f), 0, false);
    // Hints are upper-cased in French only; dialogs keep their case in every language.
    const std::string text = convertText(entry.text, GetGameLanguage() == ELANG_FR);
    m_textHintTimer = duration;
    if (IHudServices* hud = IHudServices::Get())
        if (hud->HasHud())
            hud->HudShowTextHint(text.c_str(), flag, objective);
}

void CLevel::HideMessages()
{
    if (IHudServices* hud = IHudServices::Get())
        if (hud->HasHud())
        {
            hud->HudHideTextHint();
            hud->HudHideDialog();
        }
    // The timers are cleared with or without a HUD. A spoken message plays on, since stopping it
    // is the job of StopCurrentMessage.
    m_textHintTimer = 0;
    m_dialogTimer = 0;
}

void CLevel::StopCurrentMessage()
{
    if (ISoundServices* sound = ISoundServices::Get())
        if (!m_spokenMessageLabel.empty())
            sound->Stop(m_spokenMessageLabel.c_str(), 0);
    if (IHudServices* hud = IHudServices::Get())
        if (hud->HasHud())
            hud->HudHideDialog();
}

void CLevel::ShowInteractButton(bool show, int kind)
{
    // Other kinds are ignored.
    if (kind != kInteractKindSlomo)
        return;
    if (IHudServices* hud = IHudServices::Get())
        if (hud->HasHud())
            hud->HudSlomoButtonShouldInteract(show);
}

void CLevel::ShowAllControls(bool show)
{
    IHudServices* hud = IHudServices::Get();
    if (!hud)
        return;
    if (show)
        hud->HudShowAll();
    else
        hud->HudHideAll();
}

// Enabling does nothing here. Disabling makes the player let go of the buttons held at that
// moment, as when the in-game menu opens; no lasting disabled state is stored.
void CLevel::EnableControls(bool enable)
{
    if (enable)
        return;
    if (IPlayerServices* player = IPlayerServices::Get())
        player->ForceReleaseButtons(m_player);
}

// ---- Post effects ----

void CLevel::StartPostEffect(int effect)
{
    // Only records the request. The presentation is told by the next UpdatePostEffect, which takes
    // a time of 0 as the sign of a fresh start.
    m_currentPostEffect = effect;
    m_postEffectTime = 0;
}

void CLevel::StartFlash(int)
{
    // The running effect has to be stopped first, because StartPostEffect merely overwrites its
    // number and would not deactivate it in the presentation.
    StopPostEffect(false, -1);
    StartPostEffect(2);
}

void CLevel::StopPostEffect()
{
    StopPostEffect(false, -1);
}

void CLevel::StopPostEffect(bool, int effect)
{
    // -1 stops whatever is running. Any other number stops only that effect, so a late request to
    // end one effect does not cut off another that has replaced it.
    if (effect != -1 && effect != m_currentPostEffect)
        return;
    m_currentPostEffect = -1;
    if (ILevelPresentation* presentation = ILevelPresentation::Get())
        presentation->DeactivatePostEffect(m_postEffects);
}

void CLevel::UpdatePostEffect(int dt)
{
    // -1 means that no effect runs. The range check also protects the table lookup, since
    // StartPostEffect accepts any number.
    const int effect = m_currentPostEffect;
    if (effect < 0 || effect > 9)
        return;
    // The effect's age in seconds; the lengths below use the same unit.
    const double x = static_cast<double>(m_postEffectTime) / 1000.0;
    // Activation comes before the first values are written. A frame with a dt of 0 leaves the time
    // at 0, so the next call activates the effect again.
    if (m_postEffectTime == 0)
        if (ILevelPresentation* presentation = ILevelPresentation::Get())
            presentation->ActivatePostEffect(m_postEffects, kPostEffectOf[effect]);

    bool ends = false;
    switch (effect)
    {
    case 0:
    case 1:
    {
        // Half a sine wave, starting and ending at zero offset. Effect 0 peaks at 0.008 after 0.25
        // s and ends at 0.5 s; effect 1 peaks at 0.01 after 0.75 s and ends at 1.5 s.
        const double amplitude = effect == 0 ? 0.008 : 0.01;
        const double length = effect == 0 ? 0.5 : 1.5;
        const float value = static_cast<float>(amplitude * std::sin(kPi * x / length));
        writeEffect(m_postEffects, kEffectPhoto, "offsetX", value);
        writeEffect(m_postEffects, kEffectPhoto, "offsetY", value);
        ends = x >= length;
        break;
    }
    case 2:
        // The threshold rises evenly from -1 at the start through 0 at 3 s to 1 at 6 s, where the
        // flash ends.
        writeEffect(m_postEffects, kEffectFlash, "threshold", static_cast<float>(x / 6.0 * 2.0 - 1.0));
        ends = x >= 6.0;
        break;
    case 3:
        // A constant with no end condition: the effect lasts until it is stopped or replaced.
        writeEffect(m_postEffects, kEffectDepthOfField, "focus", 1.6f);
        break;
    case 5:
        // The factor goes from 0 to 1 over the 2 seconds of the wave.
        writeEffect(m_postEffects, kEffectShockWave, "timeFactor", static_cast<float>(x * 0.5));
        ends = x >= 2.0;
        break;
    // The remaining effects get no values here and run until stopped or replaced; the desaturate
    // effect receives its value through SetEffectDesaturateParams.
    default:
        break;
    }
    if (ends)
    {
        // The check follows the writing, so the last value still goes out before the effect is
        // deactivated.
        StopPostEffect(false, -1);
        return;
    }
    // Advanced last, so the first update of an effect sees time 0 and activates it.
    m_postEffectTime += dt;
}

void CLevel::SetEffectDesaturateParams(float value)
{
    // Ignored while another effect runs, and the value is not kept for later, so it has to be set
    // after the effect was started.
    if (m_currentPostEffect == kLevelEffectDesaturate)
        writeEffect(m_postEffects, kEffectDesaturate, "desaturate", value);
}

bool CLevel::GetPostEffectsScreen(vitrel::video::ITexture*& texture,
                                  vitrel::core::vector2d<float>& screenSize)
{
    ILevelPresentation* presentation = ILevelPresentation::Get();
    // False without post effects or a presentation, and the outputs are then left untouched.
    return m_postEffects && presentation &&
           presentation->GetPostEffectsScreen(m_postEffects, texture, screenSize);
}

// ---- Fog, sky boxes, lights ----

void CLevel::SetFogColor(vitrel::video::SColor colour)
{
    // The members take the new value even when there is no driver to pass it to.
    m_fogColor = colour;
    if (vitrel::video::IVideoDriver* driver = LEVEL_GetVideoDriver())
        if (vitrel::video::CGlobalMaterialParameterManager* globals =
                driver->getGlobalMaterialParameterManager())
        {
            const std::uint16_t id = driver->getFogColorID(0);
            // 0xFFFF is taken to mean that the driver has no such parameter.
            if (id != 0xFFFF)
                globals->setParameterCvt(id, 0, colour);
        }
}

void CLevel::SetFogDistance(float nearDistance, float farDistance)
{
    m_fogNear = nearDistance;
    m_fogFar = farDistance;
    if (vitrel::video::IVideoDriver* driver = LEVEL_GetVideoDriver())
        if (vitrel::video::CGlobalMaterialParameterManager* globals =
                driver->getGlobalMaterialParameterManager())
        {
            // The range is the parameter two ids after the fog colour.
            const std::uint16_t id = driver->getFogColorID(0);
            // The test has to come before the addition: 0xFFFF + 2 would wrap to 1 in 16 bits and
            // address an unrelated parameter.
            if (id != 0xFFFF)
                globals->setParameterCvt(static_cast<std::uint16_t>(id + 2), 0,
                                         vitrel::core::vector2d<float>(nearDistance, farDistance));
        }
}

void CLevel::ResetFog()
{
    // Without level properties there is nothing to go back to, and the current fog stays.
    if (!m_levelProperties)
        return;
    SetFogColor(m_levelProperties->m_fogColor);
    SetFogDistance(m_levelProperties->m_fogStart, m_levelProperties->m_fogEnd);
}

void CLevel::EnableSkybox(int id, bool enable)
{
    // The loop does not stop at the first match, so sky boxes that share an id are switched
    // together.
    for (auto& [skyId, node] : m_skyBoxes)
        if (skyId == id && node)
            node->setVisible(enable);
}

void CLevel::addLight(CLightComponent* light)
{
    // The list does not check for duplicates. A light added twice is counted twice and needs two
    // calls of removeLight.
    m_lights.push_back(light);
}

void CLevel::removeLight(CLightComponent* light)
{
    auto it = std::find(m_lights.begin(), m_lights.end(), light);
    // Removing an unknown light is harmless. After a removal the later lights move down by one, so
    // an index is good only until the list changes.
    if (it != m_lights.end())
        m_lights.erase(it);
}

CLightComponent* CLevel::getLight(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_lights.size()))
        return nullptr;
    return m_lights[static_cast<std::size_t>(index)];
}

int CLevel::getLightsCount()
{
    return static_cast<int>(m_lights.size());
}

bool CLevel::getLight(int index, SLight& out)
{
    // An index out of range yields null above and so false here, as does an unset light reader.
    CLightComponent* light = getLight(index);
    return light && s_lightReader && s_lightReader(light, out);
}

// ---- The sun ----

vitrel::core::vector3d<float> CLevel::GenDirectionToSun()
{
    ILevelPresentation* presentation = ILevelPresentation::Get();
    if (!m_sunFlare || !presentation)
        return DefaultDirectionToSun();
    vitrel::core::vector3d<float> direction = presentation->GetLensFlareInitialPos(m_sunFlare);
    // A zero vector has no direction to normalise and is returned as it is, so a caller cannot
    // rely on unit length.
    if (direction.getLengthSQ() == 0.0f)
        return direction;
    return direction.normalize();
}

void CLevel::UpdateLensFlare(int dt)
{
    ILevelPresentation* presentation = ILevelPresentation::Get();
    if (!m_sunFlare || !presentation)
        return;

    // Every case in which the sun is not seen, such as no camera, off screen or blocked, leaves
    // the target at 0, so the flare fades out instead of vanishing at once.
    int target = 0;
    vitrel::core::CMatrix4<float> projectionView;
    vitrel::core::vector3d<float> cameraPosition;
    if (presentation->GetActiveCamera(projectionView, cameraPosition))
    {
        const vitrel::core::vector3d<float> sun = presentation->GetLensFlarePosition(m_sunFlare);
        int x = 0;
        int y = 0;
        if (GetScreenCoordinatesFrom3DPosition(sun, x, y))
        {
            // The distance to the nearest screen edge, zero or negative when the point lies on or
            // beyond one.
            const int m =
                std::min(std::min(x, LEVEL_GetScreenWidth() - x), std::min(y, LEVEL_GetScreenHeight() - y));
            // Only what is seen hides the sun: invisible blockers do not.
            vitrel::core::vector3d<float> hit;
            // Required by the call but not used afterwards; only whether something was hit
            // matters.
            vitrel::core::triangle3d<float> triangle;
            ECollisionTypes type = ECT_NotSet;
            IZone* cameraZone = m_zonesManager ? m_zonesManager->GetCurrentZone() : nullptr;
            // The edge test stands first and spares the collision check for a sun outside the
            // screen. At 30 pixels from the edge the target is 30 * 255 / 60 = 127, and from 60
            // pixels on it is 255.
            if (m > 0 && !CollisionCheck(cameraPosition, cameraZone, sun, hit, triangle, type, true))
                target = std::min(m * 255 / kSunEdgePixels, 255);
        }
    }

    // A frame of 33 ms moves the alpha by 28. The min and max below stop it exactly at the target
    // instead of letting it swing around it.
    const int step = dt * 255 / kSunFadeMs;
    if (m_sunFlareAlpha < target)
        m_sunFlareAlpha = std::min(target, m_sunFlareAlpha + step);
    else
        m_sunFlareAlpha = std::max(target, m_sunFlareAlpha - step);
    presentation->SetLensFlareAlpha(m_sunFlare, m_sunFlareAlpha);
}

// ---- Ambient sound ----

std::vector<CLevel::SAmbientVolume> CLevel::MixAmbientSounds(const std::vector<SAmbientPortal>& portals,
                                                             const std::string& ownSound,
                                                             std::vector<std::string>& silenced)
{
    // Each near portal weighs in by its closeness and the zone's own sound by 1, then all are
    // divided by the total so that the volumes add up to 1. One portal at distance 5 with a
    // crossfade distance of 10 weighs 0.5: its sound gets 0.5 / 1.5, a third, and the own sound
    // two thirds.
    std::vector<SAmbientVolume> weights;
    float sum = 0.0f;
    for (const SAmbientPortal& portal : portals)
    {
        // A portal exactly at its crossfade distance is already silent, and with a crossfade
        // distance of 0 its sound is silent at every distance from 0 up.
        if (portal.distance >= portal.crossfadeDistance)
        {
            silenced.push_back(portal.sound);
            continue;
        }
        const float w = portal.crossfadeDistance == 0
                            ? 0.5f
                            : static_cast<float>(portal.crossfadeDistance - portal.distance) /
                                  static_cast<float>(portal.crossfadeDistance);
        weights.push_back(SAmbientVolume{portal.sound, w});
        sum += w;
    }
    // Added after the loop and left out of sum, which is why the division below uses sum + 1.
    weights.push_back(SAmbientVolume{ownSound, 1.0f});
    for (SAmbientVolume& entry : weights)
        entry.volume = sum + 1.0f == 0.0f ? 0.5f : entry.volume / (sum + 1.0f);
    return weights;
}

void CLevel::PlayAmbientMix(const std::vector<SAmbientVolume>& mix, const std::vector<std::string>& silenced)
{
    ISoundServices* sound = ISoundServices::Get();
    if (!sound)
        return;
    // Silencing must come first: a sound that is out of range through one portal but part of the
    // mix through another ends up with its mix volume. Silenced sounds are turned down, not
    // stopped.
    for (const std::string& label : silenced)
        sound->SetVolume(label.c_str(), 0.0f);
    for (const SAmbientVolume& entry : mix)
    {
        // Started only when it is not playing, since this runs again and again and would otherwise
        // restart the sound each time.
        if (!sound->IsPlaying(entry.sound.c_str()))
            sound->Play(entry.sound.c_str(), vitrel::core::vector3d<float>(0.0f, 0.0f, 0.0f), 0, false);
        sound->SetVolume(entry.sound.c_str(), entry.volume);
    }
}

void CLevel::UpdateAmbientSounds()
{
    // A level without a camera zone or player plays no ambience.
    if (m_bMainMenu || !m_zonesManager || !m_zonesManager->GetCurrentZone() || !m_player ||
        LEVEL_IsSummaryOrLoading())
        return;
    const CZone* zone = m_zonesManager->GetCurrentZone();
    const vitrel::core::vector3d<float>& listener = m_player->GetPosition();
    std::vector<SAmbientPortal> portals;
    for (const CZonePortal* portal : zone->GetPortals())
    {
        const CZone* other = portal->GetOtherZone(zone);
        // A portal with no zone on its other side has no sound to mix in.
        if (other == nullptr)
            continue;
        // The portal's extent is taken as its diagonal from the first corner to the opposite one,
        // which runs through its centre and spans its width and height.
        const vitrel::core::line3d<float> segment(portal->GetVertex(0), portal->GetVertex(2));
        SAmbientPortal entry;
        // A script may put the player anywhere in the float range, where the distance overflows to
        // infinity or NaN: such a listener counts as the farthest there is.
        const float distance = segment.getClosestPoint(listener).getDistanceFrom(listener);
        // The comparison is also false for NaN, so both cases take INT_MAX and avoid converting a
        // float that does not fit an int, which is undefined. MixAmbientSounds then silences the
        // portal, as no crossfade distance is greater.
        entry.distance = distance < static_cast<float>(INT_MAX) ? static_cast<int>(distance) : INT_MAX;
        entry.crossfadeDistance = portal->GetAmbianceCrossfadeDistance();
        entry.sound = other->GetAmbianceSound();
        portals.push_back(entry);
    }
    std::vector<std::string> silenced;
    // Fills silenced as well, so it has to run before the mix is played.
    const std::vector<SAmbientVolume> mix = MixAmbientSounds(portals, zone->GetAmbianceSound(), silenced);
    PlayAmbientMix(mix, silenced);
}

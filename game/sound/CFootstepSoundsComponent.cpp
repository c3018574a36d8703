/*
 * Turns per-frame step requests into timed, randomly chosen step sounds. `Load` gets the record,
 * `Init` sorts its labels into one list per surface, and `Update` counts time while steps are
 * requested and plays from the current surface's list. The lists borrow the record's strings, so
 * they must be emptied before that record goes and stay empty, hence silent, until `Init` runs
 * again.
 */
#include "game/sound/CFootstepSoundsComponent.h"

#include "engine/os/Printer.h"
#include "game/objects/CComponentFootStepSoundsComponent.h"
#include "game/objects/CGameObject.h"
#include "game/objects/GameRandom.h"
#include "game/objects/ISoundServices.h"
#include "game/objects/OwnedComponentRecord.h"

CFootstepSoundsComponent::~CFootstepSoundsComponent()
{
    ClearSounds();
    if (ownsRecord)
        delete record;
}

void CFootstepSoundsComponent::Load(CMemoryStream* stream)
{
    // The lists point into the record's strings: a new record empties them until `Init`.
    ClearSounds();
    if (!LoadOwnedComponentRecord(stream, m_template, record, ownsRecord))
        vitrel::os::Printer::logf(vitrel::ELL_ERROR, "footstep sounds %d: the record does not read",
                                  m_owner != nullptr ? m_owner->GetId() : -1);
}

void CFootstepSoundsComponent::Init()
{
    InitSounds();
    ReInit();
}

void CFootstepSoundsComponent::ReInit()
{
    currentSurface = ECT_NoMaterial;
    stepRequested = false;
    stepping = false;
    stepElapsedMs = 0;
}

void CFootstepSoundsComponent::InitSounds()
{
    // Clearing first lets `Init` run repeatedly without adding the same labels again.
    ClearSounds();
    RegisterSounds();
}

void CFootstepSoundsComponent::ClearSounds()
{
    for (std::vector<const char*>& list : surfaceSounds)
        list.clear();
}

void CFootstepSoundsComponent::RegisterSounds()
{
    if (record == nullptr)
        return;
    for (const CContainerSoundsForSurfaces& entry : record->m_surfaces)
    {
        // The surface comes from data and indexes a fixed array, so it is checked before use; the
        // entry's other surfaces are unaffected.
        if (entry.m_surface < 0 || entry.m_surface >= kSurfaceCount)
        {
            vitrel::os::Printer::logf(
                vitrel::ELL_WARNING,
                "footstep sounds %d: surface %d has no step sounds; its entry is left out",
                m_owner != nullptr ? m_owner->GetId() : -1, entry.m_surface);
            continue;
        }
        // Repeated labels are kept and weigh the draw: with one label listed twice among three
        // entries, two of the three slots hold it.
        for (const CContainerSurfaceSoundList& sound : entry.m_sounds)
            if (!sound.m_name.empty())
                surfaceSounds[entry.m_surface].push_back(sound.m_name.c_str());
    }
}

const char* CFootstepSoundsComponent::GetRandomSoundId(ECollisionTypes surface) const
{
    if (surface < 0 || surface >= kSurfaceCount)
        return nullptr;
    const std::vector<const char*>& list = surfaceSounds[surface];
    if (list.empty())
        return nullptr;
    return list[random(static_cast<int>(list.size()))];
}

void CFootstepSoundsComponent::PlayRandomSound(ECollisionTypes surface)
{
    const char* label = GetRandomSoundId(surface);
    if (label == nullptr)
        return;
    // The label is drawn before this test, so if it is still sounding the step stays silent; no
    // other label is tried.
    ISoundServices* sound = ISoundServices::Get();
    if (sound == nullptr || sound->IsPlaying(label))
        return;
    // `Update` raises this flag just around its own call, so a call from elsewhere plays nothing.
    if (!stepping)
        return;
    sound->Play(label, m_owner != nullptr ? m_owner->GetPosition() : vitrel::core::vector3d<float>(0, 0, 0),
                0, false);
}

void CFootstepSoundsComponent::Update(int elapsedMs)
{
    // Without a record there is no rhythm and nothing to play.
    if (stepRequested && !stepping && record != nullptr)
    {
        // Time counts only in frames with a request, and a pause keeps the count: stopping at 300
        // of 400 ms leaves 100 ms to go.
        stepElapsedMs += elapsedMs;
        // With an interval of 400 and frames of 33 ms, the 13th requested frame reaches 429 and
        // steps; the count restarts at 0, dropping the extra 29. It restarts even when no sound
        // could be played.
        if (stepElapsedMs >= record->m_value)
        {
            stepping = true;
            stepElapsedMs = 0;
            PlayRandomSound(currentSurface);
            stepping = false;
        }
    }
    // Cleared whether or not a step was due, so the mover must ask again for the next frame.
    stepRequested = false;
}

#pragma once

#include "game/objects/ECollisionTypes.h"
#include "game/objects/IComponent.h"

#include <vector>

class CComponentFootStepSoundsComponent;

/// Step sounds of a game object (component 52): for each ground surface 0..17 a list of sound
/// labels from the record, and, while a step is requested each frame, a random label of the current
/// surface played every record interval at the owner's position. A step never overlaps itself.
/// Game thread only.
class CFootstepSoundsComponent : public IComponent
{
public:
    static constexpr int kType = 52;
    /// Surfaces 0 .. kSurfaceCount − 1 have step sounds.
    static constexpr int kSurfaceCount = ECT_Count;

    explicit CFootstepSoundsComponent(CGameObject* owner) : IComponent(owner) {}
    ~CFootstepSoundsComponent() override;
    CFootstepSoundsComponent(const CFootstepSoundsComponent&) = delete;
    CFootstepSoundsComponent& operator=(const CFootstepSoundsComponent&) = delete;

    int GetType() const override { return kType; }
    /// With a stream reads an own record (owned): the step interval in ms, then the surface entries
    /// (surface, labels). Without one uses the template record.
    void Load(CMemoryStream* stream) override;
    /// Registers the record's sounds, then `ReInit`.
    void Init() override;
    /// No surface (`ECT_NoMaterial`), no step requested, the step count at 0.
    void ReInit() override;
    void ResetComponent() override {}
    void OnEvent(int eventId, const void* data) override {}
    /// Counts the frame toward the next step while a step is requested, plays it when the count
    /// reaches the record's interval, then clears the request.
    void Update(int elapsedMs) override;

    /// `ClearSounds`, then `RegisterSounds`.
    void InitSounds();
    /// Empties the 18 surface lists.
    void ClearSounds();
    /// Appends each non-empty label of each record entry to its surface's list, in record order;
    /// an entry whose surface is outside 0..17 is left out (logged).
    void RegisterSounds();
    /// A label of `surface` chosen with `random(n)`; null for a surface outside 0..17 or one
    /// without labels.
    const char* GetRandomSoundId(ECollisionTypes surface) const;
    /// Plays a random label of `surface` unless it is still playing; only from within `Update`.
    void PlayRandomSound(ECollisionTypes surface);

    /// What a moving object tells its step sounds: the surface under it, and that it steps in this
    /// frame (the request lasts until the end of the next `Update`).
    void SetCurrentSurface(ECollisionTypes surface) { currentSurface = surface; }
    void RequestStep() { stepRequested = true; }

    /// The labels registered for `surface` (0..17).
    const std::vector<const char*>& GetSurfaceSounds(int surface) const { return surfaceSounds[surface]; }
    ECollisionTypes GetCurrentSurface() const { return currentSurface; }
    int GetStepElapsedMs() const { return stepElapsedMs; }

private:
    CComponentFootStepSoundsComponent* record = nullptr;
    bool ownsRecord = false;
    /// The labels point into the record's strings.
    std::vector<const char*> surfaceSounds[kSurfaceCount];
    ECollisionTypes currentSurface = ECT_NoMaterial;
    bool stepRequested = false;
    bool stepping = false;
    int stepElapsedMs = 0;
};

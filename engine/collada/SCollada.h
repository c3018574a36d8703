#pragma once

#include "engine/collada/ObjectSlot.h"
#include "engine/collada/RelPtr.h"
#include "engine/collada/SAnimation.h"
#include "engine/collada/SCamera.h"
#include "engine/collada/SEmitter.h"
#include "engine/collada/SGeometry.h"
#include "engine/collada/SMaterial.h"
#include "engine/collada/SNode.h"
#include "engine/core/vitrelString.h"

#include <cstddef>
#include <cstdint>

namespace vitrel
{
namespace collada
{

/// The root record of a loaded resource image (188 bytes), reached through `res::File::getRoot`.
/// Each library is a count and a reference to its records.
struct SCollada
{
    /// Expected "0,0,0,777".
    res::String Version;
    /// The file's full path, kept after loading when the file has streamed animation data.
    res::ObjectSlot<core::stringc> FullPath;
    /// Head of the bound-material records linked at run time.
    res::RelPtr<SInstanceMaterial> InstanceMaterials;
    /// 0 X, 1 Y, 2 Z.
    std::uint32_t UpAxis;
    /// 0 in the file, 1 after post-load processing.
    std::uint32_t PostProcessed;
    /// Non-zero: all channels of the animations share one list of key times.
    std::uint32_t SharedKeys;
    /// The whole range of the animations, played when there are no clips.
    SAnimationClip DefaultClip;
    res::vector<SAnimation> Animations;
    /// Null when the file has no events.
    res::RelPtr<SAnimationEvents> Events;
    res::RelPtr<SAnimationSegmentList> Segments;
    SLibraryAnimationClips AnimationClips;
    res::vector<SCamera> Cameras;
    res::vector<SLight> Lights;
    res::vector<SImage> Images;
    res::vector<SEffect> Effects;
    res::vector<SMaterial> Materials;
    res::vector<SGeometry> Geometries;
    res::vector<SController> Controllers;
    res::vector<SEmitter> Emitters;
    res::vector<SVNPSEmitter> VNPSEmitters;
    res::vector<SForce> Forces;
    res::vector<SCoronas> Coronas;
    res::vector<SVisualScene> VisualScenes;
    std::uint32_t m_cell156[6];
    /// The scene's instances; type 6 is a visual scene whose record holds the URL at 4.
    res::vector<SInstanceEntry> Scene;
};

static_assert(sizeof(SCollada) == 188, "SCollada size");
static_assert(offsetof(SCollada, FullPath) == 4 && offsetof(SCollada, InstanceMaterials) == 8 &&
                  offsetof(SCollada, UpAxis) == 12 && offsetof(SCollada, PostProcessed) == 16 &&
                  offsetof(SCollada, SharedKeys) == 20 && offsetof(SCollada, DefaultClip) == 24 &&
                  offsetof(SCollada, Animations) == 36 && offsetof(SCollada, Events) == 44 &&
                  offsetof(SCollada, Segments) == 48 && offsetof(SCollada, AnimationClips) == 52 &&
                  offsetof(SCollada, Cameras) == 60 && offsetof(SCollada, Lights) == 68 &&
                  offsetof(SCollada, Images) == 76 && offsetof(SCollada, Effects) == 84 &&
                  offsetof(SCollada, Materials) == 92 && offsetof(SCollada, Geometries) == 100 &&
                  offsetof(SCollada, Controllers) == 108 && offsetof(SCollada, Emitters) == 116 &&
                  offsetof(SCollada, VNPSEmitters) == 124 && offsetof(SCollada, Forces) == 132 &&
                  offsetof(SCollada, Coronas) == 140 && offsetof(SCollada, VisualScenes) == 148 &&
                  offsetof(SCollada, Scene) == 180,
              "SCollada layout");

} // namespace collada
} // namespace vitrel

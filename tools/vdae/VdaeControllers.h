#pragma once

// Controller, modular-skin and coronas records of resource images: skin and morph controllers
// (root words 108 and 112), the coronas library (root words 140 and 144) and the modular-skin
// instance record, written at the format's offsets.

#include "tools/vdae/VdaeWriter.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{

/// One vertex's influences: joint index bytes and weights (`maxInfluences` of them are written).
struct VdaeInfluence
{
    std::uint8_t joints[4] = {0, 0, 0, 0};
    float weights[4] = {0, 0, 0, 0};
};

/// A skin controller.
struct VdaeSkin
{
    std::string id;
    /// "#" and the id of a geometry or controller.
    std::string source;
    std::vector<std::string> jointNames;
    /// One per joint, in the element order of the engine's matrices; identity when missing.
    std::vector<std::array<float, 16>> inverseBindMatrices;
    std::array<float, 16> bindShapeMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::uint8_t maxInfluences = 4;
    std::vector<VdaeInfluence> influences;
    /// Six floats a joint; written (with a non-zero count) when not empty.
    std::vector<std::array<float, 6>> jointBoxes;
    /// Overrides of the written counts (−1: the real one), for damaged files.
    std::int64_t jointCountOverride = -1;
};

/// A morph controller.
struct VdaeMorph
{
    std::string id;
    /// "#" and the id of the base geometry or controller.
    std::string source;
    /// 0 normalised, other values relative.
    std::uint32_t method = 0;
    /// Geometry-library indices of the targets.
    std::vector<std::uint32_t> targets;
    std::vector<float> weights;
};

/// A controller of either kind.
struct VdaeController
{
    bool morph = false;
    VdaeSkin skin;
    VdaeMorph morphRecord;
};

/// Writes `controllers` as the root's controllers library (12-byte records).
void writeControllers(VdaeWriter& writer, const std::vector<VdaeController>& controllers);

/// A coronas record.
struct VdaeCoronas
{
    std::string id;
    std::string name;
    float width = 1;
    float height = 1;
    float spinRate = 0;
    float spinOffset = 0;
};

/// Writes `coronas` as the root's coronas library (36-byte records).
void writeCoronas(VdaeWriter& writer, const std::vector<VdaeCoronas>& coronas);

/// A module of a modular skin: the controller instance it shows.
struct VdaeModule
{
    /// "#" and the skin controller's id; also the module's name.
    std::string url;
    std::vector<std::uint32_t> materials;
};

/// A category of a modular skin.
struct VdaeCategory
{
    std::string name;
    std::string defaultModule;
    std::vector<VdaeModule> modules;
};

/// A modular-skin instance record: category count, categories, extra slot count, then the
/// rendering layer at the common instance offset 20.
struct VdaeModularSkin
{
    std::vector<VdaeCategory> categories;
    std::uint32_t extraSlots = 0;
    std::int32_t layer = 0;
    /// Overrides the written category count when not −1 (damaged files).
    std::int64_t categoryCountOverride = -1;
};

/// Writes the instance record; its place, for a node's instance entry of type 13.
VdaePlace writeModularSkin(VdaeWriter& writer, const VdaeModularSkin& skin);

} // namespace testsupport

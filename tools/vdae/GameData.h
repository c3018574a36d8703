#pragma once

// The game's own resource files that the game's scene nodes open by name: the additive effect of
// laser rays, the lens-flare effect, the half-sphere and cylinder meshes of capsules, and a sky
// scene. Effects use the default effects' shader files, which must lie beside them.

#include "tools/vdae/VdaeAnimations.h"
#include "tools/vdae/VdaeGeometry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{

const char* const SimpleAdditiveFileName = "SimpleAdditive.vdae";
const char* const LensFlareFileName = "sof_lensflare.vdae";
const char* const SemiSphereFileName = "SemiSphere.vdae";
const char* const CylinderFileName = "Cylinder.vdae";
const char* const SkyFileName = "Sky.vdae";

/// "SimpleAdditive-fx": texture ("DiffuseMap") times vertex colour, added to the picture, no
/// depth writes.
std::vector<std::uint8_t> buildSimpleAdditive();
/// "sof_lensflare-fx": a "Texture" parameter and four techniques without depth writes: 0 the sun
/// (alpha blend), 1 a flare element (additive), 2 and 3 the same two with the depth test off.
std::vector<std::uint8_t> buildLensFlare();
/// A half-sphere of radius 10 with its flat side on the origin, bulging towards +Z.
std::vector<std::uint8_t> buildSemiSphere();
/// A cylinder of radius 10 and height 10 along Z, centred on the origin.
std::vector<std::uint8_t> buildCylinder();

/// One mesh node of a sky scene: a dome of `radius` at `height`, drawn in `colour` (RGBA floats)
/// on rendering layer `layer`.
struct SkyLayer
{
    std::string id;
    float radius = 100.0f;
    float height = 0.0f;
    std::int32_t layer = 0;
    float colour[4] = {1, 1, 1, 1};
};
/// A sky scene of domes, one mesh node each, in the order given.
std::vector<std::uint8_t> buildSky(const std::vector<SkyLayer>& layers);
/// The game's sky: a blue dome under a paler band.
std::vector<std::uint8_t> buildDefaultSky();

/// One mesh of a coloured scene: positions (x, y, z per vertex, in its node's space) and triangles
/// as vertex indices, drawn unlit in one opaque `colour` (RGBA floats), both sides. Its node is
/// "<id>-node", placed at `nodePosition` in the scene.
struct ColouredMesh
{
    std::string id;
    float nodePosition[3] = {0, 0, 0};
    std::vector<float> positions;
    std::vector<std::uint32_t> indices;
    float colour[4] = {1, 1, 1, 1};
};
/// A scene of one mesh node per entry, in the order given, each with its own colour effect.
std::vector<std::uint8_t> buildColouredScene(const std::vector<ColouredMesh>& meshes);
/// The same scene with `animations` (targeting the meshes' nodes) and their clips.
std::vector<std::uint8_t> buildColouredScene(const std::vector<ColouredMesh>& meshes,
                                             const VdaeAnimationLibrary& animations);

/// Writes the five files above into `folder`; false when one cannot be written.
bool writeGameData(const std::string& folder);

} // namespace testsupport

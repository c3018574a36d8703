#pragma once

// Geometry of coloured boxes for the demo set's resource images: positions and a colour per
// vertex in one interleaved block, one triangle list.

#include "tools/demodata/actors/Meshes.h"
#include "tools/vdae/VdaeGeometry.h"

#include <array>
#include <string>
#include <vector>

namespace demodata
{

class BoxMesh
{
public:
    static constexpr int kVerticesPerBox = 8;

    /// `id` is the geometry's id (instances name it as "#" and the id).
    explicit BoxMesh(std::string id) : m_id(std::move(id)) {}

    /// An axis-aligned box from `min` to `max`, all in `colour`; its eight vertices follow those
    /// of the boxes added before.
    void Box(const std::array<float, 3>& min, const std::array<float, 3>& max, const Colour& colour);

    /// The geometry: stream 0 the positions (3 floats), stream 1 the colours (4 floats), its
    /// primitive group bound to material 0.
    testsupport::VdaeGeometry Geometry() const;

private:
    std::string m_id;
    std::vector<float> m_vertices;
    std::vector<std::uint32_t> m_indices;
    std::array<float, 3> m_min{0, 0, 0};
    std::array<float, 3> m_max{0, 0, 0};
};

/// Writes the effects and materials libraries of a file whose instances bind material 0: the
/// engine's unlit vertex-colour effect ("Unlit Non Textured", which the engine already holds, so
/// the file's copy of it only names it) and one material on it.
void WriteUnlitMaterial(testsupport::VdaeWriter& writer);

} // namespace demodata

/*
 * Collects coloured boxes into one vertex and index list and turns them into a geometry, and
 * supplies the unlit materials such geometry is drawn with. Each call to Box appends vertices and
 * indices and widens the bounds, and Geometry then copies that state out, so the boxes must be
 * added first. The material functions are independent of the mesh: one writes a library into a
 * writer the caller owns, the other builds a whole file of its own.
 */
#include "tools/demodata/actors/BoxMesh.h"

#include "tools/vdae/DefaultEffects.h"
#include "tools/vdae/VdaeEffects.h"

#include <algorithm>

namespace demodata
{

namespace
{

// Seven floats a vertex, three of position and four of colour, at 4 bytes each: 28 bytes.
constexpr std::uint32_t kStride = 7 * 4;
constexpr std::uint32_t kFloat = 6;

} // namespace

void BoxMesh::Box(const std::array<float, 3>& min, const std::array<float, 3>& max, const Colour& colour)
{
    // Index of this box's first vertex. With two boxes present there are 112 floats, so the third
    // starts at 112 / 7 = 16.
    const std::uint32_t first = static_cast<std::uint32_t>(m_vertices.size() / 7);
    // The bits of `corner` choose min or max for X, Y and Z. Corner 5 (binary 101) lies at max X,
    // min Y, max Z. The face table below relies on this numbering.
    for (int corner = 0; corner < kVerticesPerBox; ++corner)
    {
        const float x = (corner & 1) ? max[0] : min[0];
        const float y = (corner & 2) ? max[1] : min[1];
        const float z = (corner & 4) ? max[2] : min[2];
        m_vertices.insert(m_vertices.end(), {x, y, z, colour[0], colour[1], colour[2], colour[3]});
    }
    // Two triangles per face, counter-clockwise seen from outside.
    static const std::uint32_t kFaces[6][4] = {
        {0, 2, 3, 1}, // -Z
        {4, 5, 7, 6}, // +Z
        {0, 1, 5, 4}, // -Y
        {2, 6, 7, 3}, // +Y
        {0, 4, 6, 2}, // -X
        {1, 3, 7, 5}, // +X
    };
    // Splits each face along its first and third corners: {0, 2, 3, 1} gives the triangles 0, 2, 3
    // and 0, 3, 1, both keeping the face's winding. A box adds 36 indices.
    for (const auto& face : kFaces)
        for (std::uint32_t corner : {face[0], face[1], face[2], face[0], face[2], face[3]})
            m_indices.push_back(first + corner);
    // The first box sets the bounds outright. Merging it with their initial zeros would stretch
    // them to the origin even when no box reaches it.
    const bool firstBox = first == 0;
    for (int i = 0; i < 3; ++i)
    {
        m_min[i] = firstBox ? min[i] : std::min(m_min[i], min[i]);
        m_max[i] = firstBox ? max[i] : std::max(m_max[i], max[i]);
    }
}

testsupport::VdaeGeometry BoxMesh::Geometry() const
{
    testsupport::VdaeGeometry geometry;
    geometry.id = m_id;
    geometry.interleaved = true;
    geometry.vertexCount = static_cast<std::uint32_t>(m_vertices.size() / 7);
    geometry.stride = kStride;
    geometry.vertexData = testsupport::floatBytes(m_vertices);
    testsupport::VdaeStream position;
    position.valueType = kFloat;
    position.components = 3;
    position.offset = 0;
    testsupport::VdaeStream colour;
    colour.valueType = kFloat;
    colour.components = 4;
    // The colour follows the three position floats, 3 * 4 = 12 bytes into the vertex.
    colour.offset = 12;
    geometry.streams = {position, colour};
    testsupport::VdaeGroup group;
    group.primitive = 0;
    // Positions in `geometry.streams`, so they must follow the order of that list.
    group.position = 0;
    group.color0 = 1;
    group.indices = m_indices;
    geometry.groups = {group};
    for (int i = 0; i < 3; ++i)
    {
        geometry.min[i] = m_min[i];
        geometry.max[i] = m_max[i];
    }
    return geometry;
}

namespace
{

/// The effect library's kind of four floats.
constexpr std::uint32_t kFloat4Kind = 7;

testsupport::VdaeMaterial UnlitMaterial(const std::string& id, const testsupport::VdaeEffect& effect)
{
    testsupport::VdaeMaterial material;
    material.id = id;
    material.effectUrl = "#" + effect.id;
    // Position in the effects library, which holds for callers that write `effect` as its only
    // entry.
    material.effectIndex = 0;
    return material;
}

} // namespace

std::vector<std::uint8_t> BuildMaterialSets()
{
    const testsupport::VdaeEffect effect = testsupport::defaultEffects().front();
    testsupport::VdaeMaterial hurt = UnlitMaterial("hurt", effect);
    // Full red with green and blue cut to 0.35 gives a red tint; the dead set's equal parts give a
    // grey one.
    hurt.params.push_back(
        {"DiffuseColor", testsupport::VdaeValue::floats(kFloat4Kind, {1.0f, 0.35f, 0.35f, 1.0f})});
    testsupport::VdaeMaterial dead = UnlitMaterial("dead", effect);
    dead.params.push_back(
        {"DiffuseColor", testsupport::VdaeValue::floats(kFloat4Kind, {0.45f, 0.45f, 0.45f, 1.0f})});
    testsupport::VdaeWriter writer;
    writer.refStr(writer.root(), "0,0,0,777");
    writer.put32(writer.root() + 12, 1);
    testsupport::writeEffects(writer, {effect});
    testsupport::writeMaterials(writer, {hurt, dead});
    return writer.build();
}

void WriteUnlitMaterial(testsupport::VdaeWriter& writer)
{
    // The first default effect is the unlit vertex-colour one.
    const testsupport::VdaeEffect effect = testsupport::defaultEffects().front();
    testsupport::writeEffects(writer, {effect});
    testsupport::writeMaterials(writer, {UnlitMaterial("unlit-material", effect)});
}

} // namespace demodata

/*
 * Generates small effect files and mesh scenes procedurally and writes a fixed set of them to a
 * folder. Effect-only files go from render states through texturedEffect to buildEffectsFile.
 * Scenes start as vertex positions and indices, which meshGeometry turns into geometries;
 * meshScene then joins these with layers and effects through matching list indices and serialises
 * the result. The shader files named by the passes are not written here, so they have to be
 * supplied separately.
 */
#include "tools/vdae/GameData.h"

#include "tools/vdae/DefaultEffects.h"
#include "tools/vdae/VdaeEffects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace testsupport
{

namespace
{

const std::uint32_t MeaningTexture = 2;
const std::uint32_t MeaningDiffuseColor = 6;
const std::uint32_t KindFloat4 = 7;
const std::uint32_t KindSampler2D = 11;
const std::uint32_t BlendOne = 1;
const std::uint32_t BlendSrcAlpha = 4;
const std::uint32_t BlendOneMinusSrcAlpha = 5;

/// Segments around the axis of the generated meshes.
const int Segments = 16;
/// Rings from the rim to the pole of a half-sphere.
const int Rings = 6;

// `param` is a position in the effect's parameter list, so the binds and the list have to keep the
// same order.
VdaeBind uniformBind(const char* symbol, std::uint32_t param)
{
    VdaeBind bind;
    bind.symbol = symbol;
    bind.paramIndex = param;
    return bind;
}

// States for see-through drawing: depth writes stay off so that a transparent surface does not
// hide things drawn later behind it.
VdaeRenderStates blended(bool additive, bool depthTest)
{
    VdaeRenderStates s;
    s.blendEnable = true;
    s.blendFactorSrc = BlendSrcAlpha;
    // Both modes scale the source by its alpha and differ in what remains of the picture. With
    // source 0.8, alpha 0.5 and picture 0.6, additive gives 0.4 + 0.6 = 1.0, while alpha blending
    // gives 0.4 + 0.3 = 0.7.
    s.blendFactorDest = additive ? BlendOne : BlendOneMinusSrcAlpha;
    s.depthMask = false;
    s.depthTestEnable = depthTest;
    s.cullFaceEnable = false;
    return s;
}

/// A pass over the default shader files with a textured, vertex-coloured program.
VdaePass texturedPass(const VdaeRenderStates& states, const char* textureSymbol)
{
    VdaePass pass;
    pass.vertexShader = DefaultVertexShaderName;
    pass.fragmentShader = DefaultFragmentShaderName;
    pass.vertexDefines = pass.fragmentDefines = "#define VERTEX_COLOR\n#define TEXTURED\n";
    pass.states = states.pack();
    // Indices 0 and 1 follow the parameter order set up in texturedEffect. The texture's symbol is
    // separate from its parameter name, so a parameter called "DiffuseMap" can still feed the
    // symbol "Texture0".
    pass.binds.push_back(uniformBind("DiffuseColor", 0));
    pass.binds.push_back(uniformBind(textureSymbol, 1));
    return pass;
}

/// An effect of textured passes with a white "DiffuseColor" and a texture parameter `textureName`,
/// one technique per entry of `states`, in both profiles.
VdaeEffect texturedEffect(const char* id, const char* textureName,
                          const std::vector<VdaeRenderStates>& states)
{
    VdaeEffect effect;
    effect.id = id;
    const std::vector<VdaeNewParam> params = {
        {"DiffuseColor", MeaningDiffuseColor, 1, VdaeValue::floats(KindFloat4, {1, 1, 1, 1})},
        {textureName, MeaningTexture, 1, VdaeValue::sampler(KindSampler2D, -1)}};
    effect.gles2Params = params;
    effect.nullParams = params;
    for (std::size_t i = 0; i < states.size(); ++i)
    {
        // A technique's name and position both come from its place in `states`, so reordering a
        // caller's list renumbers the techniques.
        const std::string name = "technique" + std::to_string(i);
        VdaePass nullPass;
        nullPass.states = states[i].pack();
        effect.nullTechniques.push_back({name, {nullPass}});
        effect.gles2Techniques.push_back({name, {texturedPass(states[i], "Texture0")}});
    }
    return effect;
}

/// An opaque effect of one colour.
VdaeEffect colourEffect(const std::string& id, const float colour[4])
{
    VdaeEffect effect;
    effect.id = id;
    VdaeRenderStates states;
    // With culling off the triangles show from both sides, so a dome is visible from within and
    // the winding of the generated meshes does not matter.
    states.cullFaceEnable = false;
    VdaePass pass;
    pass.vertexShader = DefaultVertexShaderName;
    pass.fragmentShader = DefaultFragmentShaderName;
    pass.states = states.pack();
    pass.binds.push_back(uniformBind("DiffuseColor", 0));
    const std::vector<VdaeNewParam> params = {
        {"DiffuseColor", MeaningDiffuseColor, 1,
         VdaeValue::floats(KindFloat4, {colour[0], colour[1], colour[2], colour[3]})}};
    effect.gles2Params = params;
    effect.nullParams = params;
    VdaePass nullPass;
    nullPass.states = states.pack();
    effect.nullTechniques = {{"Default", {nullPass}}};
    effect.gles2Techniques = {{"Default", {pass}}};
    return effect;
}

/// Positions of a mesh as a geometry with one triangle group; the box is computed.
VdaeGeometry meshGeometry(const std::string& id, const std::vector<float>& positions,
                          const std::vector<std::uint32_t>& indices)
{
    // `positions` holds x, y, z triples and needs at least one vertex, because the bounding box
    // starts from the first one. Indices are stored as given, without a check against the vertex
    // count.
    VdaeGeometry g;
    g.id = id;
    g.vertexCount = static_cast<std::uint32_t>(positions.size() / 3);
    // Three 4-byte floats per vertex, tightly packed.
    g.stride = 12;
    g.vertexData = floatBytes(positions);
    g.streams.resize(1);
    g.groups.resize(1);
    g.groups[0].indices = indices;
    for (int axis = 0; axis < 3; ++axis)
    {
        g.min[axis] = g.max[axis] = positions[axis];
        // Starting at `axis` and stepping by 3 visits one coordinate of each vertex: 0, 3, 6 and
        // so on for x.
        for (std::size_t i = axis; i < positions.size(); i += 3)
        {
            g.min[axis] = std::fmin(g.min[axis], positions[i]);
            g.max[axis] = std::fmax(g.max[axis], positions[i]);
        }
    }
    return g;
}

/// A dome of `radius` along `up` (axis index 1 = Y, 2 = Z), its flat side `base` along that axis
/// from the origin; the pole is the last vertex.
VdaeGeometry dome(const std::string& id, float radius, int up, float base = 0.0f)
{
    std::vector<float> p;
    for (int ring = 0; ring < Rings; ++ring)
    {
        // Ring 0 is the rim at latitude 0 and ring 5 lies at 75 degrees. The rings stop short of
        // 90 degrees, where all 16 vertices would fall on one point; a single pole vertex closes
        // the top instead.
        const double lat = 1.5707963267948966 * ring / Rings;
        for (int s = 0; s < Segments; ++s)
        {
            const double lon = 6.283185307179586 * s / Segments;
            const float a = static_cast<float>(radius * std::cos(lat) * std::cos(lon));
            const float b = static_cast<float>(radius * std::cos(lat) * std::sin(lon));
            const float h = static_cast<float>(radius * std::sin(lat)) + base;
            // Exchanging the last two coordinates turns the dome upright along Y but also mirrors
            // it, so the same indices wind outwards for Z and inwards for Y. Drawing it with
            // culling enabled would have to allow for that.
            if (up == 2)
                p.insert(p.end(), {a, b, h});
            else
                p.insert(p.end(), {a, h, b});
        }
    }
    if (up == 2)
        p.insert(p.end(), {0.0f, 0.0f, radius + base});
    else
        p.insert(p.end(), {0.0f, radius + base, 0.0f});
    std::vector<std::uint32_t> indices;
    // Joins each ring to the next with two triangles per segment, which makes 5 bands from 6
    // rings; the last ring has no ring above it and is left to the pole.
    for (int ring = 0; ring + 1 < Rings; ++ring)
        for (int s = 0; s < Segments; ++s)
        {
            const std::uint32_t a = ring * Segments + s;
            // The remainder closes the ring: segment 15 connects back to vertex 0 of the same
            // ring, not to the first vertex of the next.
            const std::uint32_t b = ring * Segments + (s + 1) % Segments;
            indices.insert(indices.end(), {a, b, b + Segments, a, b + Segments, a + Segments});
        }
    // The 6 rings of 16 vertices take indices 0 to 95, so the pole, appended after them, is 96.
    const std::uint32_t pole = Rings * Segments;
    for (int s = 0; s < Segments; ++s)
    {
        const std::uint32_t a = (Rings - 1) * Segments + s;
        const std::uint32_t b = (Rings - 1) * Segments + (s + 1) % Segments;
        indices.insert(indices.end(), {a, b, pole});
    }
    return meshGeometry(id, p, indices);
}

/// A scene of one node per geometry, each bound to the material of the same index and placed at
/// `positions[i]` (x, y, z; none: all at the origin), with `animations` when given.
std::vector<std::uint8_t> meshScene(const std::vector<VdaeGeometry>& geometries,
                                    const std::vector<std::int32_t>& layers,
                                    const std::vector<VdaeEffect>& effects,
                                    const std::vector<std::array<float, 3>>& positions = {},
                                    const VdaeAnimationLibrary* animations = nullptr)
{
    // `layers` and `effects` need an entry for each geometry, as they are indexed without a check.
    // `positions` may be shorter, and the remaining nodes then keep their default position.
    VdaeWriter writer;
    std::vector<VdaeNode> nodes;
    std::vector<VdaeMaterial> materials;
    for (std::size_t i = 0; i < geometries.size(); ++i)
    {
        VdaeNode node;
        node.id = geometries[i].id + "-node";
        if (i < positions.size())
            std::copy(positions[i].begin(), positions[i].end(), node.position);
        // The node names its geometry by "#id" but its material by number. That number is right
        // because material i is appended in the same pass of the loop as node i.
        node.instances.push_back({3, "#" + geometries[i].id, "", layers[i], {static_cast<std::uint32_t>(i)}});
        nodes.push_back(node);
        VdaeMaterial material;
        material.id = geometries[i].id + "-material";
        // The effect is referenced both by URL and by index, so the two have to point at the same
        // entry of `effects`.
        material.effectUrl = "#" + effects[i].id;
        material.effectIndex = static_cast<std::int32_t>(i);
        materials.push_back(material);
    }
    writeScene(writer, nodes);
    writeGeometries(writer, geometries);
    writeEffects(writer, effects);
    writeMaterials(writer, materials);
    if (animations == nullptr)
        return writer.build();
    // The animations have to be written first, since buildWithStream needs the places that
    // writeAnimations returns.
    const VdaeAnimationPlaces places = writeAnimations(writer, *animations);
    return buildWithStream(writer, places);
}

/// The scene of `meshes`, with `animations` when given.
std::vector<std::uint8_t> colouredScene(const std::vector<ColouredMesh>& meshes,
                                        const VdaeAnimationLibrary* animations)
{
    // The four lists grow in step, one entry per mesh, because meshScene pairs them by index.
    // Geometry, node, material and effect ids all derive from the mesh's id, so ids should differ
    // within a scene. Every mesh goes on layer 0.
    std::vector<VdaeGeometry> geometries;
    std::vector<std::int32_t> layers;
    std::vector<VdaeEffect> effects;
    std::vector<std::array<float, 3>> positions;
    for (const ColouredMesh& mesh : meshes)
    {
        geometries.push_back(meshGeometry(mesh.id, mesh.positions, mesh.indices));
        layers.push_back(0);
        effects.push_back(colourEffect(mesh.id + "-fx", mesh.colour));
        positions.push_back({mesh.nodePosition[0], mesh.nodePosition[1], mesh.nodePosition[2]});
    }
    return meshScene(geometries, layers, effects, positions, animations);
}

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    // The comparison catches a short write. The file is closed whatever the outcome, and the close
    // result counts as well, because buffered data may fail to reach the disk only then. A failed
    // write can leave a partial file behind.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

} // namespace

std::vector<std::uint8_t> buildSimpleAdditive()
{
    return buildEffectsFile({texturedEffect("SimpleAdditive-fx", "DiffuseMap", {blended(true, true)})});
}

std::vector<std::uint8_t> buildLensFlare()
{
    // Entries 2 and 3 repeat 0 and 1 with the depth test off, so adding 2 to a technique's number
    // gives its untested counterpart.
    return buildEffectsFile({texturedEffect(
        "sof_lensflare-fx", "Texture",
        {blended(false, true), blended(true, true), blended(false, false), blended(true, false)})});
}

std::vector<std::uint8_t> buildSemiSphere()
{
    const float white[4] = {1, 1, 1, 1};
    // An `up` of 2 selects Z, and the base stays at its default of 0, which puts the pole at (0,
    // 0, 10).
    return meshScene({dome("SemiSphere", 10.0f, 2)}, {0}, {colourEffect("SemiSphere-fx", white)});
}

std::vector<std::uint8_t> buildCylinder()
{
    // Only the side wall is built, with no end caps: 32 vertices, the first 16 at z = -5 and the
    // next 16 at z = 5.
    std::vector<float> p;
    for (int end = 0; end < 2; ++end)
        for (int s = 0; s < Segments; ++s)
        {
            const double lon = 6.283185307179586 * s / Segments;
            p.insert(p.end(), {static_cast<float>(10.0 * std::cos(lon)),
                               static_cast<float>(10.0 * std::sin(lon)), end == 0 ? -5.0f : 5.0f});
        }
    std::vector<std::uint32_t> indices;
    for (int s = 0; s < Segments; ++s)
    {
        // Adding Segments to an index moves from the lower circle to the vertex directly above it,
        // so each segment becomes one quad of two triangles.
        const std::uint32_t a = s;
        const std::uint32_t b = (s + 1) % Segments;
        indices.insert(indices.end(), {a, b, b + Segments, a, b + Segments, a + Segments});
    }
    const float white[4] = {1, 1, 1, 1};
    return meshScene({meshGeometry("Cylinder", p, indices)}, {0}, {colourEffect("Cylinder-fx", white)});
}

std::vector<std::uint8_t> buildSky(const std::vector<SkyLayer>& layers)
{
    std::vector<VdaeGeometry> geometries;
    std::vector<std::int32_t> layerValues;
    std::vector<VdaeEffect> effects;
    for (const SkyLayer& layer : layers)
    {
        // Sky domes point along Y, and a layer's height shifts its rim and pole together without
        // changing the radius.
        geometries.push_back(dome(layer.id, layer.radius, 1, layer.height));
        layerValues.push_back(layer.layer);
        effects.push_back(colourEffect(layer.id + "-fx", layer.colour));
    }
    return meshScene(geometries, layerValues, effects);
}

std::vector<std::uint8_t> buildDefaultSky()
{
    SkyLayer dome;
    dome.id = "SkyDome";
    dome.radius = 500.0f;
    dome.layer = 0;
    const float blue[4] = {0.35f, 0.55f, 0.85f, 1.0f};
    std::copy(blue, blue + 4, dome.colour);
    // The rim sits at y = -200 and the pole at 450 - 200 = 250, so the band reaches below the blue
    // dome's rim at y = 0 and stays inside that dome above it.
    SkyLayer band;
    band.id = "SkyBand";
    band.radius = 450.0f;
    band.height = -200.0f;
    band.layer = 1;
    const float pale[4] = {0.75f, 0.82f, 0.9f, 1.0f};
    std::copy(pale, pale + 4, band.colour);
    return buildSky({dome, band});
}

std::vector<std::uint8_t> buildColouredScene(const std::vector<ColouredMesh>& meshes)
{
    return colouredScene(meshes, nullptr);
}

std::vector<std::uint8_t> buildColouredScene(const std::vector<ColouredMesh>& meshes,
                                             const VdaeAnimationLibrary& animations)
{
    return colouredScene(meshes, &animations);
}

bool writeGameData(const std::string& folder)
{
    // An empty folder adds no slash, since "/Sky.vdae" would name the root directory; "data" gives
    // "data/Sky.vdae".
    const std::string base = folder.empty() ? std::string() : folder + "/";
    // The chain stops at the first failure: later files are then neither built nor written, while
    // those already written remain.
    return writeFile(base + SimpleAdditiveFileName, buildSimpleAdditive()) &&
           writeFile(base + LensFlareFileName, buildLensFlare()) &&
           writeFile(base + SemiSphereFileName, buildSemiSphere()) &&
           writeFile(base + CylinderFileName, buildCylinder()) &&
           writeFile(base + SkyFileName, buildDefaultSky());
}

} // namespace testsupport

// The weapons' models of the demo set: a barrel box, a grip and the two effect nodes.
#include "tools/demodata/actors/BoxMesh.h"
#include "tools/demodata/actors/Meshes.h"

namespace demodata
{

// Builds models out of plain boxes and returns them as scene bytes. Each function gathers its
// boxes in one mesh, which the body node instances by id, then passes scene, geometry and material
// through one writer. The weapon adds two nodes without a mesh.
std::vector<std::uint8_t> BuildWeapon(float length, const Colour& colour)
{
    BoxMesh mesh("weapon");
    // The hand holds the grip at the origin; the barrel points along +Y.
    mesh.Box({-2.0f, -4.0f, 0.0f}, {2.0f, length, 5.0f}, colour);
    const Colour grip{colour[0] * 0.6f, colour[1] * 0.6f, colour[2] * 0.6f, 1.0f};
    // The grip's top at z = 0 meets the barrel's underside, so the two boxes touch without
    // overlapping.
    mesh.Box({-1.5f, -3.0f, -9.0f}, {1.5f, 1.0f, 0.0f}, grip);

    testsupport::VdaeWriter writer;
    testsupport::VdaeNode body;
    body.id = "weapon-node";
    body.name = "weapon";
    body.instances.push_back({3, "#weapon", "", 0, {0}});
    testsupport::VdaeNode muzzle;
    muzzle.id = "muzzle-node";
    muzzle.name = "muzzle";
    // Taken from `length`, so the node stays at the barrel's front end, halfway up its 0 to 5
    // height.
    muzzle.position[1] = length;
    muzzle.position[2] = 2.5f;
    testsupport::VdaeNode shell;
    shell.id = "shell-node";
    shell.name = "shell";
    shell.position[0] = 2.0f;
    shell.position[1] = 1.0f;
    shell.position[2] = 4.0f;
    testsupport::writeScene(writer, {body, muzzle, shell});
    testsupport::writeGeometries(writer, {mesh.Geometry()});
    WriteUnlitMaterial(writer);
    return writer.build();
}

std::vector<std::uint8_t> BuildAmmoBox()
{
    BoxMesh mesh("ammo");
    mesh.Box({-15.0f, -10.0f, 0.0f}, {15.0f, 10.0f, 14.0f}, {0.3f, 0.35f, 0.15f, 1.0f});
    // The lid starts where the body ends, at z = 14, and overhangs it by 0.5 on each side, which
    // keeps their side faces out of one plane.
    mesh.Box({-15.5f, -10.5f, 14.0f}, {15.5f, 10.5f, 18.0f}, {0.85f, 0.7f, 0.1f, 1.0f});
    testsupport::VdaeWriter writer;
    testsupport::VdaeNode body;
    body.id = "ammo-node";
    body.name = "ammo";
    body.instances.push_back({3, "#ammo", "", 0, {0}});
    testsupport::writeScene(writer, {body});
    testsupport::writeGeometries(writer, {mesh.Geometry()});
    WriteUnlitMaterial(writer);
    return writer.build();
}

} // namespace demodata

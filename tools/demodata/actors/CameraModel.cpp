// The game camera's scene: one node holding the camera the game switches to.
#include "tools/demodata/actors/Meshes.h"
#include "tools/vdae/VdaeWriter.h"

namespace demodata
{

std::vector<std::uint8_t> BuildCamera()
{
    testsupport::VdaeWriter writer;
    testsupport::VdaeNode node;
    node.id = "camera-node";
    node.name = "camera";
    // A camera looks down its negative Z with +Y up; objects face +Y with +Z up. A quarter turn
    // about X (stored as the engine keeps rotations: the inverse quaternion) turns the one frame
    // into the other, so the camera looks where its object faces.
    node.rotation[0] = -0.70710678f;
    node.rotation[3] = 0.70710678f;
    node.instances.push_back({1, "#camera", "", 0, {}});
    testsupport::writeScene(writer, {node});
    // The game sets the field of view and the clip planes itself; these are the file's defaults.
    testsupport::VdaeCamera camera;
    camera.id = "camera";
    camera.xFovOrXMag = 75.0f;
    camera.aspectRatio = 1024.0f / 600.0f;
    camera.zNear = 5.0f;
    camera.zFar = 10000.0f;
    testsupport::writeCameras(writer, {camera});
    return writer.build();
}

} // namespace demodata

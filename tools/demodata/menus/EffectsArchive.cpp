#include "tools/demodata/menus/MenuArchives.h"
#include "tools/qvapack/CQvaPacker.h"
#include "tools/vdae/DefaultEffects.h"
#include "tools/vdae/FlashEffects.h"
#include "tools/vdae/GameData.h"
#include "tools/vdae/PostEffectsDatabase.h"

#include <cstdio>

namespace demodata::menus
{

namespace
{

std::string Bytes(const std::vector<std::uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

bool WriteEffectsArchive(const std::string& dataDir)
{
    using namespace testsupport;
    // The effect databases the game and its materials open by name, each with the shader files its
    // passes name: the built-in material types, the Flash drawing effect, the laser and lens-flare
    // effects and the full-screen post effects.
    CQvaPacker packer;
    packer.addFile(DefaultEffectsFileName, Bytes(buildDefaultEffects()));
    packer.addFile(DefaultVertexShaderName, defaultVertexShaderSource());
    packer.addFile(DefaultFragmentShaderName, defaultFragmentShaderSource());
    packer.addFile(FlashEffectsFileName, Bytes(buildFlashEffects()));
    packer.addFile(FlashVertexShaderName, flashVertexShaderSource());
    packer.addFile(FlashFragmentShaderName, flashFragmentShaderSource());
    packer.addFile(SimpleAdditiveFileName, Bytes(buildSimpleAdditive()));
    packer.addFile(LensFlareFileName, Bytes(buildLensFlare()));
    packer.addFile(PostEffectsFileName, Bytes(buildPostEffects()));
    packer.addFile(PostEffectsVertexShaderName, postEffectsVertexShaderSource());
    packer.addFile(PostEffectsFragmentShaderName, postEffectsFragmentShaderSource());
    std::string error;
    if (!packer.writeFile(dataDir + "/effects.qva", error))
    {
        std::fprintf(stderr, "demodata: %s\n", error.c_str());
        return false;
    }
    return true;
}

} // namespace demodata::menus

// default-effects: writes the engine's default effects file "DefaultEffects.vdae" with the two
// shader files its passes name, and the game's own resource files that use them (the additive and
// lens-flare effects, the capsule meshes and the sky) and the Flash drawing effect
// "flashrt_effects.vdae" with its two shader files, and the post-effects database
// "sof_post_effects.vdae" with its two shader files, into each folder given (the current folder
// when none is).
//
//   default-effects [folder...]
#include "tools/vdae/DefaultEffects.h"
#include "tools/vdae/FlashEffects.h"
#include "tools/vdae/GameData.h"
#include "tools/vdae/PostEffectsDatabase.h"

#include <cstdio>

int main(int argc, char** argv)
{
    const int folders = argc > 1 ? argc - 1 : 1;
    for (int i = 0; i < folders; ++i)
    {
        const char* folder = argc > 1 ? argv[i + 1] : ".";
        if (!testsupport::writeDefaultEffects(folder) || !testsupport::writeGameData(folder) ||
            !testsupport::writeFlashEffects(folder) || !testsupport::writePostEffects(folder))
        {
            std::fprintf(stderr, "default-effects: cannot write the resource files into %s\n", folder);
            return 1;
        }
    }
    return 0;
}

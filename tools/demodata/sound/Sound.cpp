/*
 * Runs the three writers of sounds, effects and intro, and succeeds only if all of them do.
 */
#include "tools/demodata/DemoData.h"

#include "tools/demodata/sound/EffectsLibrary.h"
#include "tools/demodata/sound/IntroVideo.h"
#include "tools/demodata/sound/SoundArchive.h"

namespace demodata
{

bool WriteSound(const std::string& dataDir)
{
    bool ok = WriteSoundArchive(InputPath("sound/sounds.txt"), dataDir);
    // The call stands left of &&, so it runs even after an earlier failure.
    ok = WriteEffects(dataDir) && ok;
    ok = WriteIntroVideo(dataDir) && ok;
    return ok;
}

} // namespace demodata

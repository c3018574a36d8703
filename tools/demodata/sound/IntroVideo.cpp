/*
 * Has ffmpeg synthesise the intro from two plain colours and a tone into a neighbouring ".part"
 * file, which takes the final name only after ffmpeg succeeded, so a failed run leaves an earlier
 * intro in place.
 */
#include "tools/demodata/sound/IntroVideo.h"

#include "tools/demodata/sound/RunCommand.h"

#include <cstdio>

namespace demodata
{

bool WriteIntroVideo(const std::string& dataDir)
{
    const std::string path = dataDir + "/" + kIntroFile;
    // ffmpeg normally takes the container from the file's extension, which ".part" hides, so the
    // command names mp4 itself.
    const std::string part = path + ".part";
    // Integer division, so the length should be even: 9 would give 4 + 4 seconds of picture under
    // 9 of tone.
    const std::string half = std::to_string(kIntroSeconds / 2);
    const std::string whole = std::to_string(kIntroSeconds);
    const bool made =
        RunCommand({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    "color=c=0x602018:s=256x150:r=25:d=" + half, "-f", "lavfi", "-i",
                    "color=c=0x182060:s=256x150:r=25:d=" + half, "-f", "lavfi", "-i",
                    "sine=frequency=220:sample_rate=44100:duration=" + whole, "-filter_complex",
                    "[0:v][1:v]concat=n=2:v=1:a=0[v]", "-map", "[v]", "-map", "2:a", "-c:v", "libx264",
                    "-threads", "1", "-pix_fmt", "yuv420p", "-c:a", "aac", "-t", whole,
                    // No creation time, encoder versions or other metadata.
                    "-map_metadata", "-1", "-fflags", "+bitexact", "-flags:v", "+bitexact", "-flags:a",
                    "+bitexact", "-f", "mp4", part});
    if (!made || std::rename(part.c_str(), path.c_str()) != 0)
    {
        std::fprintf(stderr, "demodata: cannot write the intro %s\n", path.c_str());
        std::remove(part.c_str());
        return false;
    }
    return true;
}

} // namespace demodata

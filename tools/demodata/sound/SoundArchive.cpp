#include "tools/demodata/sound/SoundArchive.h"

#include "extern/qoro/src/FileSystemInterface.h"
#include "game/sound/QoroSoundManager.h"
#include "tools/demodata/sound/RunCommand.h"
#include "tools/demodata/sound/SoundList.h"
#include "tools/soundpack/CSoundArchivePacker.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace demodata
{

namespace
{

constexpr const char* kSampleRate = "22050";
/// Vorbis quality of the music: small files, clean enough for synthesised tones.
constexpr const char* kMusicQuality = "2";
/// A fixed stream serial number, so the same music gives the same bytes.
constexpr const char* kOggSerial = "1";

/// Makes the sound's file in `folder`; false when sox or oggenc fails.
bool MakeSound(const SSoundDefinition& sound, const TemporaryFolder& folder)
{
    const bool music = sound.kind == ESoundKind::Music;
    const std::string wav = folder.File(sound.label + ".wav");
    // -R gives the noise generators a fixed seed; -V1 keeps sox to its failures.
    std::vector<std::string> sox{"sox", "-V1", "-R", "-n", "-r", kSampleRate, "-c", music ? "2" : "1",
                                 "-b",  "16",  wav};
    sox.insert(sox.end(), sound.soxArguments.begin(), sound.soxArguments.end());
    if (!RunCommand(sox))
    {
        std::fprintf(stderr, "demodata: sox could not make the sound \"%s\"\n", sound.label.c_str());
        return false;
    }
    if (!music)
        return true;
    if (!RunCommand({"oggenc", "-Q", "--serial", kOggSerial, "-q", kMusicQuality, "-o",
                     folder.File(SSoundList::FileName(sound)), wav}))
    {
        std::fprintf(stderr, "demodata: oggenc could not encode the music \"%s\"\n", sound.label.c_str());
        return false;
    }
    return true;
}

} // namespace

bool WriteSoundArchive(const std::string& soundListPath, const std::string& dataDir)
{
    std::string text;
    if (!ReadWholeFile(soundListPath, text))
    {
        std::fprintf(stderr, "demodata: cannot read the sound list %s\n", soundListPath.c_str());
        return false;
    }
    SSoundList list;
    std::string error;
    if (!list.Parse(text, soundListPath, error))
    {
        std::fprintf(stderr, "demodata: %s\n", error.c_str());
        return false;
    }
    TemporaryFolder folder("demodata-sounds");
    if (folder.Path().empty())
        return false;

    CSoundArchivePacker packer;
    const std::string xml = list.PackXml();
    packer.Add(QoroSoundManager::kSoundPackFile, std::vector<std::uint8_t>(xml.begin(), xml.end()));
    for (const SSoundDefinition& sound : list.sounds)
    {
        if (!MakeSound(sound, folder))
            return false;
        const std::string name = SSoundList::FileName(sound);
        if (!packer.AddFile(name, folder.File(name)))
        {
            std::fprintf(stderr, "demodata: cannot read the made sound %s\n", folder.File(name).c_str());
            return false;
        }
    }

    const std::string path = dataDir + "/" + kSoundArchiveFile;
    const std::string part = path + ".part";
    const bool written = packer.Write(part);
    // The member table was written through the audio engine's file system; it is not needed again.
    qoro::FileSystemInterface::DestroyInstance();
    if (!written || std::rename(part.c_str(), path.c_str()) != 0)
    {
        std::fprintf(stderr, "demodata: cannot write %s\n", path.c_str());
        std::remove(part.c_str());
        return false;
    }
    return true;
}

} // namespace demodata

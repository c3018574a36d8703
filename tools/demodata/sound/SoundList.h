#pragma once

#include <string>
#include <vector>

namespace demodata
{

/// How a sound of the demo set is made and played.
enum class ESoundKind
{
    Music, ///< stereo, looping, streamed, encoded to Ogg Vorbis; group "MUSIC"
    Voice, ///< mono, on the listener; group "VFX"
    Ui,    ///< mono, on the listener; group "SFX"
    World  ///< mono, placed in the world; group "SFX", in the world's priority bank
};

struct SSoundDefinition
{
    std::string label;
    ESoundKind kind = ESoundKind::Ui;
    /// What follows the output file on sox's command line (generators and effects).
    std::vector<std::string> soxArguments;
};

/// A label the game plays through the pack's events: one of `sounds` (labels) at random.
struct SSoundEvent
{
    std::string label;
    std::vector<std::string> sounds;
};

/// The sound list of the demo set, read from its text description: lines
/// "sound <label> <music|voice|ui|world> <sox arguments...>" and "event <label> <sound label>...";
/// blank lines and lines starting with '#' are skipped.
struct SSoundList
{
    std::vector<SSoundDefinition> sounds;
    std::vector<SSoundEvent> events;

    /// Parses `text` (named `source` in messages). False, with "<source>:<line>: <reason>" in
    /// `error`, for an unknown line or kind, a sound without sox arguments, a label used twice, a
    /// label that is not a plain file name, or an event that is empty or names an unknown sound.
    bool Parse(const std::string& text, const std::string& source, std::string& error);
    /// The sound's file name inside the archive: the label with ".ogg" for music, else ".wav".
    static std::string FileName(const SSoundDefinition& sound);
    /// The sound-pack XML: groups 1 "VFX", 2 world and 3 listener "SFX", 4 "MUSIC" with their
    /// masks, bank 1 for the world's sounds, one sound per definition (uid in list order) and one
    /// random event per event.
    std::string PackXml() const;
};

} // namespace demodata

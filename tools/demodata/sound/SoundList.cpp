/*
 * Turns the demo's text list of sounds and events into the XML of the sound pack. Parse() fills
 * `sounds` and `events` in the order of the lines, and PackXml() takes the uids from those
 * positions, so reordering the list renumbers them. PackXml() checks nothing itself: it relies on
 * Parse() having made labels unique and event references valid. FileName() serves both the XML and
 * the code that makes the files, which keeps the two in step.
 */
#include "tools/demodata/sound/SoundList.h"

#include "tools/soundpack/CSoundPackWriter.h"

#include <map>
#include <sstream>

namespace demodata
{

namespace
{

// Groups of the pack; the game's volume settings reach them through the masks.
constexpr int kVoiceGroup = 1;
constexpr int kWorldGroup = 2;
constexpr int kListenerGroup = 3;
constexpr int kMusicGroup = 4;
// The world's sounds share one bank, so a fire fight cannot take every voice of the mixer.
constexpr int kWorldBank = 1;
constexpr int kWorldBankPlaybacks = 12;

// Compares the exact word, case included, and leaves `kind` unchanged when nothing matches.
bool KindOf(const std::string& word, ESoundKind& kind)
{
    static const std::pair<const char*, ESoundKind> kinds[] = {{"music", ESoundKind::Music},
                                                               {"voice", ESoundKind::Voice},
                                                               {"ui", ESoundKind::Ui},
                                                               {"world", ESoundKind::World}};
    for (const auto& entry : kinds)
        if (word == entry.first)
        {
            kind = entry.second;
            return true;
        }
    return false;
}

/// Labels become file names in the archive, which the game finds by base name in lower case.
bool PlainLabel(const std::string& label)
{
    if (label.empty())
        return false;
    // Dots, slashes and spaces fail as well as capitals, so a label plus its extension is one
    // plain file name: "shot_2" passes, "Shot" does not.
    for (char c : label)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

} // namespace

// Stops at the first bad line. The lists are emptied at the start but not on failure, so they then
// hold the definitions above that line.
bool SSoundList::Parse(const std::string& text, const std::string& source, std::string& error)
{
    sounds.clear();
    events.clear();
    // True for a sound, false for an event. Both share one set of names, so an event cannot reuse
    // a sound's label.
    std::map<std::string, bool> labels;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    // Returns false so that a check can report and leave in one statement; `number` is captured by
    // reference and so is the current line.
    auto fail = [&](const std::string& reason)
    {
        error = source + ":" + std::to_string(number) + ": " + reason;
        return false;
    };
    while (std::getline(lines, line))
    {
        // Counted before blank lines and comments are skipped, so messages give the real line of
        // the file.
        ++number;
        // Words are split at white space without any quoting, so a single sox argument cannot
        // contain a space.
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        // A '#' counts only at the start of the first word; later in a line it is an ordinary
        // word.
        if (w.empty() || w[0][0] == '#')
            continue;
        if (w.size() < 2)
            return fail("a definition needs a label");
        if (!PlainLabel(w[1]))
            return fail("label \"" + w[1] + "\" is not made of a-z, 0-9 and _");
        if (labels.count(w[1]))
            return fail("label \"" + w[1] + "\" defined twice");
        if (w[0] == "sound")
        {
            SSoundDefinition sound;
            sound.label = w[1];
            // The size test comes first because w[2] may not exist.
            if (w.size() < 3 || !KindOf(w[2], sound.kind))
                return fail("sound \"" + w[1] + "\" needs a kind: music, voice, ui or world");
            if (w.size() < 4)
                return fail("sound \"" + w[1] + "\" has no sox arguments");
            // "sound beep ui synth 0.1 sine 880" gives the label beep, the kind Ui and the four
            // arguments from synth on.
            sound.soxArguments.assign(w.begin() + 3, w.end());
            labels[w[1]] = true;
            sounds.push_back(sound);
        }
        else if (w[0] == "event")
        {
            SSoundEvent event;
            event.label = w[1];
            for (std::size_t i = 2; i < w.size(); ++i)
            {
                // Only labels seen so far are found, so a sound has to stand above the events that
                // use it. An event's own label is found but holds false, so events cannot contain
                // events.
                const auto known = labels.find(w[i]);
                if (known == labels.end() || !known->second)
                    return fail("event \"" + w[1] + "\" names \"" + w[i] + "\", which is no sound above it");
                event.sounds.push_back(w[i]);
            }
            if (event.sounds.empty())
                return fail("event \"" + w[1] + "\" names no sound");
            labels[w[1]] = false;
            events.push_back(event);
        }
        else
        {
            return fail("\"" + w[0] + "\" is neither sound nor event");
        }
    }
    return true;
}

std::string SSoundList::FileName(const SSoundDefinition& sound)
{
    return sound.label + (sound.kind == ESoundKind::Music ? ".ogg" : ".wav");
}

// Writes sounds first, collecting their uids by label, because the events at the end refer to
// sounds by uid.
std::string SSoundList::PackXml() const
{
    CSoundPackWriter pack;
    std::map<std::string, int> uids;
    for (std::size_t i = 0; i < sounds.size(); ++i)
    {
        const SSoundDefinition& sound = sounds[i];
        const int uid = static_cast<int>(i);
        uids[sound.label] = uid;
        // These starting values are the ones for Ui, whose case below changes nothing.
        int group = kListenerGroup;
        int priority = 80;
        switch (sound.kind)
        {
        case ESoundKind::Music:
            group = kMusicGroup;
            priority = 100;
            break;
        case ESoundKind::Voice:
            group = kVoiceGroup;
            priority = 90;
            break;
        case ESoundKind::Ui:
            break;
        case ESoundKind::World:
            group = kWorldGroup;
            priority = 50;
            break;
        }
        const bool music = sound.kind == ESoundKind::Music;
        CSoundPackWriter::Attributes attributes{
            {"uid", std::to_string(uid)},
            {"label", sound.label},
            {"group", std::to_string(group)},
            {"bank", std::to_string(sound.kind == ESoundKind::World ? kWorldBank : 0)},
            {"priority", std::to_string(priority)},
            {"format", music ? "ogg" : "pcm"},
            {"filename", FileName(sound)},
            {"loop", music ? "yes" : "no"},
            // Music streams from the archive; short sounds are read once and kept.
            {"loadingflags", music ? "none" : "load to ram"},
            {"basegain", "1.0"}};
        // Only the world group is marked pos3d, so only its sounds get distance settings.
        if (sound.kind == ESoundKind::World)
        {
            // World units are centimetres: full loudness within 3 m, gone at 40 m.
            attributes.emplace_back("refdistance", "300");
            attributes.emplace_back("maxdistance", "4000");
            attributes.emplace_back("rolloff", "1.0");
        }
        pack.AddSound(attributes);
    }
    // The uids here have to be the numbers written into each sound's "group" attribute above.
    pack.AddGroup({{"uid", std::to_string(kVoiceGroup)}, {"name", "Voices"}, {"pos3d", "no"}});
    pack.AddGroup({{"uid", std::to_string(kWorldGroup)}, {"name", "World"}, {"pos3d", "yes"}});
    pack.AddGroup({{"uid", std::to_string(kListenerGroup)}, {"name", "Interface"}, {"pos3d", "no"}});
    pack.AddGroup({{"uid", std::to_string(kMusicGroup)}, {"name", "Music"}, {"pos3d", "no"}});
    // A group's number is also its bit in the masks: VFX is 1 << 1 = 2, SFX is 4 | 8 = 12 and
    // MUSIC is 1 << 4 = 16.
    pack.AddGroupMask("VFX", 1 << kVoiceGroup);
    pack.AddGroupMask("SFX", (1 << kWorldGroup) | (1 << kListenerGroup));
    pack.AddGroupMask("MUSIC", 1 << kMusicGroup);
    pack.AddBank({{"uid", std::to_string(kWorldBank)},
                  {"name", "World"},
                  {"maxplaybacks", std::to_string(kWorldBankPlaybacks)},
                  {"behaviour", "steal oldest"}});
    // Event uids count from 0 again, apart from those of the sounds.
    for (std::size_t i = 0; i < events.size(); ++i)
    {
        std::string value;
        // Joins the uids into a list: sounds 0 and 2 give "0, 2". Parse() has made sure each label
        // is known; for an unknown one the map would insert uid 0, the first sound.
        for (const std::string& label : events[i].sounds)
            value += (value.empty() ? "" : ", ") + std::to_string(uids[label]);
        pack.AddEvent({{"uid", std::to_string(i)},
                       {"label", events[i].label},
                       {"type", "random"},
                       {"value", value},
                       {"params", "1;100"}});
    }
    return pack.ToXml();
}

} // namespace demodata

/*
 * Turns the text lists of three string packs into the files of one archive. Each list is read
 * whole, parsed into entries, spread over a gap-free run of ids and handed to a string pack writer
 * once per language, and the resulting files go into a shared packer. The builder indexes an array
 * by id without checks of its own, so it relies on the parser having refused ids that are
 * negative, repeated or too large. The archive is written once, after the last pack, so a failure
 * in any pack leaves it unwritten and prints a message to stderr.
 */
#include "tools/demodata/DemoData.h"
#include "tools/demodata/menus/MenuArchives.h"
#include "tools/qvapack/CQvaPacker.h"
#include "tools/strpack/CStringPackWriter.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace demodata::menus
{

const char* const kLevelPack = "DogDayAfternoon";
const char* const kSecondLevelPack = "PoorUrban";

// The order here is also the order of the text columns in a list line, and the parser derives its
// expected field count from the size: two suffixes mean four fields, as in
// "7|HELLO|Hello|Bonjour".
const std::vector<std::string>& Languages()
{
    static const std::vector<std::string> languages = {"_EN", "_FR"};
    return languages;
}

namespace
{

// The name map stores counts as int16.
constexpr int kMaxId = 32766;

// Keeps empty fields, so "a||b|" gives "a", "", "b" and "", and an untranslated text still counts
// as a column. There is no escape for '|', so a text cannot contain one.
std::vector<std::string> SplitFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t bar = line.find('|', start);
        fields.push_back(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            return fields;
        start = bar + 1;
    }
}

// Binary mode leaves line endings untouched, so a CR reaches the parser. An empty file counts as a
// successful read.
bool ReadInput(const std::string& path, std::string& content)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

// On failure `strings` still holds the entries from before the bad line. Content without entries
// succeeds with an empty list.
bool ParseStringList(const std::string& content, const std::string& fileName,
                     std::vector<SPackString>& strings, std::string& error)
{
    strings.clear();
    std::set<int> ids;
    std::set<std::string> names;
    std::istringstream lines(content);
    std::string line;
    int lineNumber = 0;
    // Returns false so that a check can report and leave in one statement.
    auto fail = [&](const std::string& why)
    {
        error = fileName + ":" + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    while (std::getline(lines, line))
    {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> fields = SplitFields(line);
        if (fields.size() != 2 + Languages().size())
            return fail("expected id|NAME and " + std::to_string(Languages().size()) + " texts");
        const std::string& idText = fields[0];
        // Digits only and at most five of them keep std::stoi from throwing, since the largest
        // value it can see is 99999.
        if (idText.empty() || idText.size() > 5 ||
            idText.find_first_not_of("0123456789") != std::string::npos)
            return fail("bad id \"" + idText + "\"");
        const int id = std::stoi(idText);
        if (id > kMaxId)
            return fail("id " + idText + " is too large");
        // Compared as numbers, so "7" and "007" count as the same id.
        if (!ids.insert(id).second)
            return fail("id " + idText + " given twice");
        if (fields[1].empty())
            return fail("empty name");
        if (!names.insert(fields[1]).second)
            return fail("name " + fields[1] + " given twice");
        SPackString entry;
        entry.id = id;
        entry.name = fields[1];
        entry.texts.assign(fields.begin() + 2, fields.end());
        strings.push_back(std::move(entry));
    }
    return true;
}

bool BuildStringPack(const std::string& pack, const std::vector<SPackString>& strings,
                     std::map<std::string, std::string>& files, std::string& error)
{
    int count = 0;
    // The highest id decides the length: ids 0 and 3 give a count of 4, with fillers for 1 and 2.
    for (const SPackString& entry : strings)
        count = std::max(count, entry.id + 1);
    // Points into the caller's `strings`, which stays unchanged while the packs are built.
    std::vector<const SPackString*> byId(static_cast<std::size_t>(count), nullptr);
    std::set<std::string> names;
    for (const SPackString& entry : strings)
    {
        byId[static_cast<std::size_t>(entry.id)] = &entry;
        names.insert(entry.name);
    }

    for (std::size_t language = 0; language < Languages().size(); ++language)
    {
        CStringPackWriter writer;
        for (int id = 0; id < count; ++id)
        {
            const SPackString* entry = byId[static_cast<std::size_t>(id)];
            if (entry)
            {
                writer.add(entry->name, language < entry->texts.size() ? entry->texts[language] : "");
                continue;
            }
            const std::string filler = "STR_" + std::to_string(id);
            // A filler may not repeat a real name: with id 3 missing, an id 5 named "STR_3" fails
            // here. If id 3 itself bears that name, no filler is made and nothing clashes.
            if (names.count(filler))
            {
                error = pack + ": the name " + filler + " is taken by another id";
                return false;
            }
            writer.add(filler, "");
        }
        std::string text, offsets, voice, voiceOffsets, map;
        if (!writer.build(text, offsets, voice, voiceOffsets, map, error))
        {
            error = pack + ": " + error;
            return false;
        }
        const std::string& suffix = Languages()[language];
        files[pack + suffix + ".bin"] = text;
        files[pack + suffix + ".off"] = offsets;
        // These names carry no language suffix, so each round overwrites them and the last
        // language's output remains.
        files[pack + "_VOICE.bin"] = voice;
        files[pack + "_VOICE.off"] = voiceOffsets;
        files[pack + "_map.bin"] = map;
    }
    return true;
}

bool WriteStringsArchive(const std::string& dataDir)
{
    CQvaPacker packer;
    for (const std::string pack : {"MAIN", kLevelPack, kSecondLevelPack})
    {
        const std::string input = "menus/strings_" + pack + ".txt";
        std::string content, error;
        if (!ReadInput(InputPath(input), content))
        {
            std::fprintf(stderr, "demodata: cannot read %s\n", InputPath(input).c_str());
            return false;
        }
        std::vector<SPackString> strings;
        std::map<std::string, std::string> files;
        if (!ParseStringList(content, input, strings, error) || !BuildStringPack(pack, strings, files, error))
        {
            std::fprintf(stderr, "demodata: %s\n", error.c_str());
            return false;
        }
        for (const auto& [name, bytes] : files)
            packer.addFile(name, bytes);
    }
    std::string error;
    if (!packer.writeFile(dataDir + "/strings.qva", error))
    {
        std::fprintf(stderr, "demodata: %s\n", error.c_str());
        return false;
    }
    return true;
}

} // namespace demodata::menus

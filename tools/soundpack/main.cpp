// soundpack: writes the audio engine's sound data.
//
//   soundpack archive -o out.qvza [--no-table] [name=file | -d folder]...
//     A zip of stored members followed by its member table. "-d folder" adds every file below
//     `folder` under its path relative to the folder.
//
//   soundpack xml -o pack.xml [--bom] description
//     A sound pack from a description file, one definition per line:
//       sound uid=0 label=gun_01 format=ogg bank=1
//       group uid=1 bus=AUX1 name="Weapons" pos3d=yes
//       groupmask label=MUSIC mask=2
//       bank uid=1 behaviour="steal oldest" maxplaybacks=4
//       event uid=0 label=shots type=random value="3, 5,9" params=1;80
//       size sounds 12          (a section's size attribute, instead of the derived one)
//     Values may be quoted with "; lines starting with # are comments.
#include "extern/qoro/src/FileSystemInterface.h"
#include "tools/soundpack/CSoundArchivePacker.h"
#include "tools/soundpack/CSoundPackWriter.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

int Usage()
{
    std::fprintf(stderr, "usage: soundpack archive -o out.qvza [--no-table] [name=file | -d folder]...\n"
                         "       soundpack xml -o pack.xml [--bom] description\n");
    return 2;
}

/// Splits a description line into words; a word may hold a quoted part (name="a b").
bool SplitWords(const std::string& line, std::vector<std::string>& words)
{
    std::string word;
    bool quoted = false;
    bool any = false;
    for (char c : line)
    {
        if (c == '"')
        {
            quoted = !quoted;
            any = true;
        }
        else if (!quoted && (c == ' ' || c == '\t' || c == '\r'))
        {
            if (any)
                words.push_back(word);
            word.clear();
            any = false;
        }
        else
        {
            word += c;
            any = true;
        }
    }
    if (any)
        words.push_back(word);
    return !quoted;
}

int WriteXml(int argc, char** argv)
{
    std::string output;
    std::string description;
    bool bom = false;
    for (int i = 0; i < argc; ++i)
    {
        if (!std::strcmp(argv[i], "-o") && i + 1 < argc)
            output = argv[++i];
        else if (!std::strcmp(argv[i], "--bom"))
            bom = true;
        else
            description = argv[i];
    }
    if (output.empty() || description.empty())
        return Usage();
    std::ifstream in(description);
    if (!in)
    {
        std::fprintf(stderr, "soundpack: cannot read %s\n", description.c_str());
        return 1;
    }
    CSoundPackWriter writer;
    std::string line;
    int number = 0;
    while (std::getline(in, line))
    {
        ++number;
        std::vector<std::string> words;
        if (!SplitWords(line, words))
        {
            std::fprintf(stderr, "soundpack: %s:%d: unterminated quote\n", description.c_str(), number);
            return 1;
        }
        if (words.empty() || words[0][0] == '#')
            continue;
        if (words[0] == "size" && words.size() == 3)
        {
            static const char* const sections[] = {"sounds", "groups", "groupmasks", "banks", "events"};
            bool found = false;
            for (int s = 0; s < CSoundPackWriter::SECTION_COUNT; ++s)
                if (words[1] == sections[s])
                    writer.SetSectionSize(static_cast<CSoundPackWriter::Section>(s), words[2]), found = true;
            if (found)
                continue;
        }
        CSoundPackWriter::Attributes attributes;
        bool ok = true;
        for (std::size_t w = 1; w < words.size(); ++w)
        {
            const std::size_t eq = words[w].find('=');
            if (eq == std::string::npos || eq == 0)
                ok = false;
            else
                attributes.emplace_back(words[w].substr(0, eq), words[w].substr(eq + 1));
        }
        if (!ok || !writer.Add(words[0], attributes))
        {
            std::fprintf(stderr, "soundpack: %s:%d: not a definition\n", description.c_str(), number);
            return 1;
        }
    }
    if (!writer.Save(output, bom))
    {
        std::fprintf(stderr, "soundpack: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}

int WriteArchive(int argc, char** argv)
{
    CSoundArchivePacker packer;
    std::string output;
    bool table = true;
    for (int i = 0; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "-o" && i + 1 < argc)
            output = argv[++i];
        else if (arg == "--no-table")
            table = false;
        else if (arg == "-d" && i + 1 < argc)
        {
            const std::filesystem::path folder = argv[++i];
            std::error_code error;
            for (const auto& item : std::filesystem::recursive_directory_iterator(folder, error))
            {
                if (!item.is_regular_file())
                    continue;
                const std::string name = std::filesystem::relative(item.path(), folder).generic_string();
                if (!packer.AddFile(name, item.path().string()))
                {
                    std::fprintf(stderr, "soundpack: cannot read %s\n", item.path().c_str());
                    return 1;
                }
            }
            if (error)
            {
                std::fprintf(stderr, "soundpack: cannot list %s\n", folder.c_str());
                return 1;
            }
        }
        else
        {
            const std::size_t eq = arg.find('=');
            if (eq == std::string::npos || eq == 0)
                return Usage();
            if (!packer.AddFile(arg.substr(0, eq), arg.substr(eq + 1)))
            {
                std::fprintf(stderr, "soundpack: cannot read %s\n", arg.substr(eq + 1).c_str());
                return 1;
            }
        }
    }
    if (output.empty())
        return Usage();
    const bool ok = packer.Write(output, table);
    qoro::FileSystemInterface::DestroyInstance();
    if (!ok)
    {
        std::fprintf(stderr, "soundpack: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    if (!std::strcmp(argv[1], "archive"))
        return WriteArchive(argc - 2, argv + 2);
    if (!std::strcmp(argv[1], "xml"))
        return WriteXml(argc - 2, argv + 2);
    return Usage();
}

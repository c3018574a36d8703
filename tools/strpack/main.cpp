// strpack: writes a string pack with its voice pack and name map.
//
//   strpack input.txt PREFIX [SUFFIX]
//     input.txt   one entry per line: NAME<TAB>TEXT[<TAB>VOICE]; "\n" and "\t" in TEXT stand for a
//                 line feed and a tab, "\\" for a backslash; empty lines and lines starting with '#'
//                 are skipped; the entries take the string ids 0, 1, 2... in file order
//     PREFIX      the pack's path without extension, e.g. out/MAIN
//     SUFFIX      the language suffix of the text files (default "_EN")
//   Writes PREFIX SUFFIX.bin and .off, PREFIX_VOICE.bin and .off, and PREFIX_map.bin.
#include "tools/strpack/CStringPackWriter.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace
{

std::string Unescape(const std::string& in)
{
    std::string out;
    for (std::size_t i = 0; i < in.size(); ++i)
    {
        if (in[i] == '\\' && i + 1 < in.size())
        {
            const char next = in[++i];
            out.push_back(next == 'n' ? '\n' : next == 't' ? '\t' : next);
        }
        else
            out.push_back(in[i]);
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4)
    {
        std::fprintf(stderr, "usage: strpack input.txt PREFIX [SUFFIX]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "strpack: cannot read %s\n", argv[1]);
        return 1;
    }
    CStringPackWriter writer;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line))
    {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos)
        {
            std::fprintf(stderr, "strpack: %s:%d: expected NAME<TAB>TEXT\n", argv[1], lineNumber);
            return 1;
        }
        const std::size_t tab2 = line.find('\t', tab + 1);
        const std::string text =
            line.substr(tab + 1, tab2 == std::string::npos ? std::string::npos : tab2 - tab - 1);
        const std::string voice = tab2 == std::string::npos ? std::string() : line.substr(tab2 + 1);
        writer.add(line.substr(0, tab), Unescape(text), voice);
    }
    std::string error;
    if (!writer.writeFiles(argv[2], argc == 4 ? argv[3] : "_EN", error))
    {
        std::fprintf(stderr, "strpack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

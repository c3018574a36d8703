// qvapack: writes a game archive (".qva").
//
//   qvapack -o out.qva [items...]
//     name=file        an entry stored plain, with the content of `file`
//     -s name=file     an entry stored scrambled
//     -x name=path     an entry served from `path` on the disk when opened (the path is stored)
//     -d folder        every file below `folder`, named by its base name (the game looks entries up
//                      without folders or letter case); "-s -d folder" scrambles them all
#include "tools/qvapack/CQvaPacker.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

int Usage()
{
    std::fprintf(stderr,
                 "usage: qvapack -o out.qva [name=file | -s name=file | -x name=path | [-s] -d folder]...\n");
    return 2;
}

bool ReadWholeFile(const std::string& path, std::string& content)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool SplitItem(const char* item, std::string& name, std::string& value)
{
    const char* eq = std::strchr(item, '=');
    if (!eq || eq == item)
        return false;
    name.assign(item, eq);
    value.assign(eq + 1);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    CQvaPacker packer;
    std::string output;
    std::int32_t nextFlags = 0;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "-o" && i + 1 < argc)
            output = argv[++i];
        else if (arg == "-s")
            nextFlags = 1;
        else if (arg == "-x" && i + 1 < argc)
        {
            std::string name, path;
            if (!SplitItem(argv[++i], name, path))
                return Usage();
            packer.addExternal(name, path);
            nextFlags = 0;
        }
        else if (arg == "-d" && i + 1 < argc)
        {
            std::string error;
            if (!packer.addFolder(argv[++i], nextFlags, error))
            {
                std::fprintf(stderr, "qvapack: %s\n", error.c_str());
                return 1;
            }
            nextFlags = 0;
        }
        else if (!arg.empty() && arg[0] != '-')
        {
            std::string name, path, content;
            if (!SplitItem(arg.c_str(), name, path))
                return Usage();
            if (!ReadWholeFile(path, content))
            {
                std::fprintf(stderr, "qvapack: cannot read %s\n", path.c_str());
                return 1;
            }
            packer.addFile(name, content, nextFlags);
            nextFlags = 0;
        }
        else
            return Usage();
    }
    if (output.empty())
        return Usage();
    std::string error;
    if (!packer.writeFile(output, error))
    {
        std::fprintf(stderr, "qvapack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// Writes the sample level and its object library into a folder:
//   lvc <folder>  ->  <folder>/sample.lvc, <folder>/town.lvc and <folder>/gol.bin

#include "tools/lvc/CollisionRecords.h"
#include "tools/lvc/SampleLevel.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: lvc <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    if (!lvc::WriteFile(folder + "/sample.lvc", lvc::SampleLevel().Write()) ||
        !lvc::WriteFile(folder + "/town.lvc", lvc::TestTownLevel(8).Write()) ||
        !lvc::WriteFile(folder + "/gol.bin", lvc::SampleLibrary()))
    {
        std::fprintf(stderr, "lvc: cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}

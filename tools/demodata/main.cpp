// Writes the demo data set into the folder named on the command line.
#include "tools/demodata/DemoData.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: demodata <data folder>\n");
        return 2;
    }
    const std::string dataDir = argv[1];
    std::error_code error;
    std::filesystem::create_directories(dataDir, error);
    if (error)
    {
        std::fprintf(stderr, "demodata: cannot make %s: %s\n", dataDir.c_str(), error.message().c_str());
        return 1;
    }
    return demodata::WriteAll(dataDir) ? 0 : 1;
}

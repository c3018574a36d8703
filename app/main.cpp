// Process entry: a few options of the platform layer for running without a display, then the game.
#include "app/QVGame.h"
#include "engine/io/CFileSystem.h"
#include "engine/os/Printer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer build's leak report leaves out what the system libraries keep until the process
// ends: the GL driver, SDL and what SDL loads for a real display (the D-Bus library among them).
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" QUILLORI_LSAN_SUPPRESSIONS ":print_suppressions=0";
}
#endif

int main(int argc, char** argv)
{
    int frames = 0;
    bool headless = false;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--headless") == 0)
            headless = true;
        else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            frames = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--verbose") == 0)
            vitrel::io::CFileSystem::setLookupTrace(true);
        else
        {
            std::fprintf(stderr, "usage: %s [--headless] [--frames N] [--verbose]\n", argv[0]);
            return 2;
        }
    }
    // With no display, or on the offscreen driver, the game runs for a bounded number of frames.
    const bool noDisplay = !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
    const char* videoDriver = std::getenv("SDL_VIDEODRIVER");
    const bool offscreen = videoDriver && std::strcmp(videoDriver, "offscreen") == 0;
    if (headless || offscreen || (noDisplay && !videoDriver))
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        if (frames <= 0)
            frames = 300;
    }
    // The engine's log lines go to the standard error stream, as the tablet's system log took them.
    vitrel::os::Printer::setOutputSink([](const char* line, void*) { std::fputs(line, stderr); }, nullptr);
    QVGame::instance()->setFrameLimit(frames);
    return QVGame::instance()->start();
}

/*
 * Wraps the one platform window as a process-wide object created on first use; `init` must succeed
 * before anything is drawn or swapped.
 */
#include "app/Screen.h"

#include <cstdio>

Screen* Screen::instance()
{
    static Screen screen;
    return &screen;
}

bool Screen::init(int width, int height)
{
    if (!m_window.create(width, height, "Quillori"))
    {
        std::printf("Screen: no window or rendering context: %s\n", m_window.lastError().c_str());
        std::fflush(stdout);
        return false;
    }
    return true;
}

void Screen::destroy()
{
    m_window.destroy();
}

void Screen::swapBuffers()
{
    m_window.swapBuffers();
}

void Screen::cleanScreenForVideo()
{
    // Each clear reaches only the current back buffer, so a swap follows both to cover the pair.
    m_window.clear(0.f, 0.f, 0.f, 1.f);
    m_window.swapBuffers();
    m_window.clear(0.0025f, 0.0025f, 0.0025f, 0.0025f);
    m_window.swapBuffers();
}

#pragma once

#include "platform/GLWindow.h"

/// The game's window with its OpenGL ES 2 context: 1024 × 600 (or the size asked), RGBA 8-8-8-8,
/// double-buffered, swap interval 1. Main thread only.
class Screen
{
public:
    static Screen* instance();

    /// Opens the window and makes its context current; false, with a log line, when either cannot
    /// be created.
    bool init(int width = 1024, int height = 600);
    void destroy();
    void swapBuffers();
    /// Clears both buffers of the window before the intro video: opaque black, then near
    /// transparent black.
    void cleanScreenForVideo();

    /// Sets the window's rotation property (degrees), as the orientation reports ask.
    void setRotation(int angle) { m_window.setRotation(angle); }
    int rotation() const { return m_window.rotation(); }

    bool isOpen() const { return m_window.isOpen(); }
    int width() const { return m_window.width(); }
    int height() const { return m_window.height(); }

private:
    Screen() = default;

    platform::GLWindow m_window;
};

#pragma once

#include <string>

struct SDL_Window;

namespace platform
{

/// The game's window with its OpenGL ES 2 context: RGBA 8-8-8-8, double-buffered, swap interval 1.
/// With SDL_VIDEODRIVER=offscreen it runs with no display on Mesa's software renderer.
/// Owned by one thread (the main thread); the context is current on it after `create`.
class GLWindow
{
public:
    GLWindow() = default;
    ~GLWindow();
    GLWindow(const GLWindow&) = delete;
    GLWindow& operator=(const GLWindow&) = delete;

    /// Opens the window and makes its context current. Returns false and logs the reason on failure;
    /// the object is then empty and may be created again.
    bool create(int width, int height, const char* title = "game");

    /// Releases the context and the window; safe to call more than once.
    void destroy();

    /// Presents the back buffer.
    void swapBuffers();

    /// Clears the colour buffer of the current context to the colour.
    void clear(float red, float green, float blue, float alpha);

    /// The window's rotation property in degrees, 0 when the window is created. The desktop window
    /// shows its buffer as drawn; the property is the turn the shell last asked of the platform.
    void setRotation(int degrees) { m_rotation = degrees; }
    int rotation() const { return m_rotation; }

    bool isOpen() const { return m_window != nullptr; }
    int width() const { return m_width; }
    int height() const { return m_height; }

    /// The last error text of the layer (empty when none).
    const std::string& lastError() const { return m_lastError; }

private:
    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_rotation = 0;
    bool m_ownsVideo = false;
    std::string m_lastError;
};

} // namespace platform

/*
 * Opens an SDL window with an OpenGL ES 2 context and takes both down again. create works in
 * steps, video subsystem, window, context, and on a failure at a later step calls destroy, which
 * releases whatever exists so far. Each handle is reset as it is released, which lets destroy run
 * on a half-built or empty object.
 */
#include "platform/GLWindow.h"

#include "platform/GLDriverKeeper.h"

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>
#include <cstdio>

namespace platform
{

GLWindow::~GLWindow()
{
    destroy();
}

bool GLWindow::create(int width, int height, const char* title)
{
    // A second create replaces the first window instead of leaking it.
    destroy();

    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        m_lastError = std::string("SDL video init failed: ") + SDL_GetError();
        std::fprintf(stderr, "platform: %s\n", m_lastError.c_str());
        return false;
    }
    // SDL counts subsystem inits; the flag makes destroy give back exactly the one taken here.
    m_ownsVideo = true;

    // SDL reads these attributes when the window and context are created, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    m_window = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!m_window)
    {
        // The text is taken before destroy, whose SDL calls could replace the error. destroy
        // leaves m_lastError alone, so the caller can still read it.
        m_lastError = std::string("window creation failed: ") + SDL_GetError();
        std::fprintf(stderr, "platform: %s\n", m_lastError.c_str());
        destroy();
        return false;
    }

    m_context = SDL_GL_CreateContext(m_window);
    if (!m_context)
    {
        m_lastError = std::string("OpenGL ES 2 context creation failed: ") + SDL_GetError();
        std::fprintf(stderr, "platform: %s\n", m_lastError.c_str());
        destroy();
        return false;
    }
    if (SDL_GL_MakeCurrent(m_window, static_cast<SDL_GLContext>(m_context)) != 0)
    {
        m_lastError = std::string("making the context current failed: ") + SDL_GetError();
        std::fprintf(stderr, "platform: %s\n", m_lastError.c_str());
        destroy();
        return false;
    }
    // A driver without vsync control (the offscreen one) refuses the interval; that is harmless.
    SDL_GL_SetSwapInterval(1);
    // Closing the window would unload the driver before the process ends; what the driver still
    // holds at exit would then look like leaks to the sanitizer build's leak checker.
    keepGLDriverLoaded();

    m_width = width;
    m_height = height;
    m_rotation = 0;
    m_lastError.clear();
    return true;
}

void GLWindow::destroy()
{
    if (m_context)
    {
        // The context is released from the thread before it is deleted, and deleted before the
        // window it draws to.
        SDL_GL_MakeCurrent(m_window, nullptr);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
        m_context = nullptr;
    }
    if (m_window)
    {
        SDL_DestroyWindow(m_window);
        m_window = nullptr;
    }
    if (m_ownsVideo)
    {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        m_ownsVideo = false;
    }
    m_width = m_height = 0;
}

void GLWindow::swapBuffers()
{
    if (m_window)
        SDL_GL_SwapWindow(m_window);
}

// Clears colour only; depth is untouched. An enabled scissor test or colour mask limits the clear.
void GLWindow::clear(float red, float green, float blue, float alpha)
{
    if (!m_context)
        return;
    glClearColor(red, green, blue, alpha);
    glClear(GL_COLOR_BUFFER_BIT);
}

} // namespace platform

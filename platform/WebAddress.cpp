#include "platform/WebAddress.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>

namespace platform
{

namespace
{

bool openWithDesktop(const char* address)
{
    // SDL starts the desktop's opener with the address as a single argument (no shell).
    if (SDL_OpenURL(address) != 0)
    {
        std::fprintf(stderr, "platform: the web address %s could not be opened: %s\n", address,
                     SDL_GetError());
        return false;
    }
    return true;
}

WebAddressOpener s_opener = &openWithDesktop;

bool startsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

} // namespace

bool OpenWebAddress(const char* address)
{
    if (!address || !(startsWith(address, "https://") || startsWith(address, "http://")))
    {
        std::fprintf(stderr, "platform: refused to open \"%s\": not an http or https address\n",
                     address ? address : "(null)");
        return false;
    }
    return s_opener(address);
}

void SetWebAddressOpener(WebAddressOpener opener)
{
    s_opener = opener ? opener : &openWithDesktop;
}

} // namespace platform

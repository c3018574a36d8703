#include "platform/WebAddress.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace platform
{

namespace
{

/// Whether the address's host lies in the reserved "example" domain, which never resolves: the
/// game's own pages stand there until the game has a web site, and a browser would show nothing.
bool isPlaceholder(const char* address)
{
    const std::string text = address;
    const std::size_t scheme = text.find("://");
    const std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    const std::size_t end = text.find_first_of("/:?#", start);
    const std::string host = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::string suffix = ".example";
    return host == "example" || (host.size() > suffix.size() &&
                                 host.compare(host.size() - suffix.size(), suffix.size(), suffix) == 0);
}

bool openWithDesktop(const char* address)
{
    if (isPlaceholder(address))
    {
        std::fprintf(stderr, "platform: %s is a placeholder address with no page behind it\n", address);
        return false;
    }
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

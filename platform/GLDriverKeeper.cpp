#include "platform/GLDriverKeeper.h"

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <link.h>

namespace platform
{

namespace
{

int collectDriverModule(dl_phdr_info* info, size_t, void* data)
{
    if (info->dlpi_name && isGLDriverModule(info->dlpi_name))
        static_cast<std::vector<std::string>*>(data)->push_back(info->dlpi_name);
    return 0;
}

bool endsWith(const std::string& text, const char* suffix)
{
    const std::size_t length = std::strlen(suffix);
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

} // namespace

bool isGLDriverModule(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // "_dri.so" alone is not a driver's name.
    if (name.size() > std::strlen("_dri.so") && endsWith(name, "_dri.so"))
        return true;
    const char* const gallium = "libgallium";
    return name.compare(0, std::strlen(gallium), gallium) == 0 && name.find(".so") != std::string::npos;
}

std::vector<std::string> loadedGLDriverModules()
{
    std::vector<std::string> modules;
    dl_iterate_phdr(&collectDriverModule, &modules);
    return modules;
}

int keepGLDriverLoaded()
{
    int kept = 0;
    // Opened outside the walk over the loaded modules: the walk holds the loader's lock.
    for (const std::string& module : loadedGLDriverModules())
    {
        // RTLD_NOLOAD only finds a module that is already there; RTLD_NODELETE marks it (and with
        // it what it depends on) to stay until the process ends. The handle is kept open on purpose.
        if (dlopen(module.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE))
            ++kept;
        else
            std::fprintf(stderr, "platform: cannot keep the graphics driver %s loaded: %s\n", module.c_str(),
                         dlerror());
    }
    return kept;
}

} // namespace platform

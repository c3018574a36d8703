/*
 * Builds file names in the caller's buffer; a null name counts as empty, and a null or zero-sized
 * buffer is left untouched.
 */
#include "extern/Zentra/src/Online/Common/ZentraFilePath.h"

#include <cstdio>

char* GetConfigFilePath(char* out, std::size_t size, const char* name)
{
    if (out && size > 0)
        std::snprintf(out, size, "%s", name ? name : "");
    return out;
}

char* GetSaveFilePath(char* out, std::size_t size, const char* name)
{
    if (out && size > 0)
        std::snprintf(out, size, "../../../data/%s", name ? name : "");
    return out;
}

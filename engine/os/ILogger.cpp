/*
 * Adapts the variadic call to vlogf, where level filtering and formatting happen.
 */
#include "engine/os/ILogger.h"

namespace vitrel
{

void ILogger::logf(ELOG_LEVEL level, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    vlogf(level, format, arguments);
    va_end(arguments);
}

} // namespace vitrel

/*
 * Reads the system's wall clock, so adjusting the system time shifts the result.
 */
#include "extern/qoro/src/QoroTime.h"

#include <sys/time.h>

namespace qoro
{

double _GetTime()
{
    timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_usec) / 1000000.0;
}

} // namespace qoro

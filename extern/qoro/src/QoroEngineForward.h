#pragma once

#include "extern/qoro/src/QoroLog.h"

// Without internals a forwarder prints the assertion line with its own name and returns `fallback`.
#define QORO_FORWARD(name, fallback, call)                                                                   \
    do                                                                                                       \
    {                                                                                                        \
        if (!m_internal)                                                                                     \
        {                                                                                                    \
            QORO_ASSERT_FAILED(name, "QoroInternal doesn't exist\n\n");                                      \
            return fallback;                                                                                 \
        }                                                                                                    \
        return m_internal->call;                                                                             \
    } while (0)

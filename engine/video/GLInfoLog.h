#pragma once

#include "engine/core/SScopedProcessArray.h"

#include <GLES2/gl2.h>

namespace vitrel
{
namespace video
{

/// Reads the info log of a shader or program object (`getLog` is glGetShaderInfoLog or
/// glGetProgramInfoLog) into a new process buffer of `size` bytes held by `log`, always
/// zero-terminated. `log` stays empty when the size is not positive or the heap has no room.
template <typename TGetLog>
void readInfoLog(core::SScopedProcessArray<char>& log, GLuint object, GLint size, TGetLog getLog)
{
    log.reset(size > 0 ? core::allocProcessBuffer(size) : nullptr);
    if (!log)
        return;
    log[0] = '\0';
    getLog(object, size, nullptr, log.get());
    log[size - 1] = '\0';
}

} // namespace video
} // namespace vitrel

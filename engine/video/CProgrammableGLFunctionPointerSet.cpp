/*
 * Holds the one process-wide function table, built on the first getDefault call and handed out by
 * mutable reference.
 */
#include "engine/video/CProgrammableGLFunctionPointerSet.h"

namespace vitrel
{
namespace video
{
namespace detail
{

CProgrammableGLFunctionPointerSet& CProgrammableGLFunctionPointerSet::getDefault()
{
    static CProgrammableGLFunctionPointerSet functions;
    return functions;
}

} // namespace detail
} // namespace video
} // namespace vitrel

/*
 * Builds the file name a plug-in would have and prints that it can't be loaded; no loading is
 * attempted.
 */
#include "flashrt/rt_loadlib.h"

#include "flashrt/rt_string.h"

#include <cstdio>

namespace flashrt
{

rt_loadlib::rt_loadlib(const char* name) : m_handle(nullptr)
{
    rt_string file_name("lib");
    file_name += name != nullptr ? name : "";
    file_name += ".so";
    std::printf("can't load shared library '%s'\n", file_name.c_str());
}

} // namespace flashrt

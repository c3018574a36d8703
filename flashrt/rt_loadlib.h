#pragma once

namespace flashrt
{

/// A plug-in library. Nothing is ever loaded: every function looked up is null.
class rt_loadlib
{
public:
    explicit rt_loadlib(const char* name);

    void* get_function(const char* /*symbol*/) const { return nullptr; }

private:
    void* m_handle;
};

} // namespace flashrt

#pragma once

#include "engine/core/vitrelString.h"
#include "engine/io/IReadFile.h"

#include <cstdint>

namespace vitrel
{
namespace io
{

/// A window onto bytes [start, start + size) of another read file, shown as a file of its own with
/// positions counted from the window's start. It keeps no buffer: every read goes to the underlying
/// file, which it holds one reference to and re-seeks whenever another user moved it.
class CLimitReadFile : public IReadFile
{
public:
    /// A window over the `size` bytes that follow `file`'s position, reading through its own clone.
    CLimitReadFile(IReadFile* file, long size, const char* name);
    /// The same with an explicit full path (null: the file's full path, "/" and `name`), reading
    /// through a clone of `file` when `cloneFile`, else through `file` itself.
    CLimitReadFile(IReadFile* file, long size, const char* name, const char* fullPath, bool cloneFile);
    ~CLimitReadFile() override;

    /// Reads up to the window's end; 0 at or past it.
    int read(void* buffer, unsigned int count) override;
    bool readAsync(void* buffer, unsigned int count, ReadFileCallback callback, void* userData) override;
    /// Reads through the underlying file's positioned form, clipped to the window; the callback gets
    /// the underlying file. False (no callback) for an offset outside the window.
    bool readAsync(void* buffer, unsigned int count, long offset, ReadFileCallback callback,
                   void* userData) override;
    /// A relative move past the end is clipped to the end; an absolute one is refused. Any target
    /// before the window's start is refused. Otherwise the underlying file's seek decides.
    bool seek(long position, bool relative = false) override;
    IReadFile* clone(bool keepPosition) const override;
    long getSize() const override { return m_windowEnd - m_windowStart; }
    long getPos() const override { return m_current - m_windowStart; }
    const char* getFileName() const override { return m_name.c_str(); }
    const char* getFullPath() const override { return m_fullPath.c_str(); }

protected:
    /// Opens the window at the absolute offsets given, reading through `file` (grabbed).
    CLimitReadFile(const CLimitReadFile& other, IReadFile* file, bool keepPosition);

    core::stringc m_name;
    core::stringc m_fullPath;
    std::int32_t m_windowStart = 0;
    std::int32_t m_windowEnd = 0;
    IReadFile* m_file = nullptr;
    std::int32_t m_current = 0;
};

/// A new window named `name` over the next `size` bytes of `file`, reading through its own clone.
IReadFile* createLimitReadFile(const char* name, IReadFile* file, long size);

} // namespace io
} // namespace vitrel

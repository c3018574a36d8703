#pragma once

#include "extern/qoro/src/FileSystemInterface.h"

namespace qoro
{

/// The back end over the standard library's buffered files; its constructor fills `m_IOFunc`.
class FileSystemStdio : public FileSystemInterface
{
public:
    FileSystemStdio();
    /// Leaves `m_IOFunc` as it is.
    ~FileSystemStdio() override = default;
};

} // namespace qoro

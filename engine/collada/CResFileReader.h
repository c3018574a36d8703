#pragma once

#include "engine/collada/FileReader.h"

namespace vitrel
{
namespace io
{
class IReadFile;
}

namespace collada
{

/// The streamed load's reader over an engine file. It keeps the file without a reference: the
/// caller keeps the file open while the reader is used (one is built on the stack per load).
class CResFileReader : public res::FileReader
{
public:
    explicit CResFileReader(io::IReadFile* file) : m_file(file) {}

    long tell() override;
    unsigned int read(void* buffer, unsigned int count) override;
    bool seek(long offset, bool relative) override;
    long getSize() override;
    const char* getName() const override;

private:
    io::IReadFile* m_file;
};

} // namespace collada
} // namespace vitrel

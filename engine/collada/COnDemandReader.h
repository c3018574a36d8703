#pragma once

#include "engine/collada/onDemandReader.h"

namespace vitrel
{
namespace io
{
class IReadFile;
}
namespace collada
{

/// Reads on-demand data from an open file; holds one reference on the file while it lives.
class COnDemandReader : public res::onDemandReader
{
public:
    /// Takes a reference on `file` (none for null).
    explicit COnDemandReader(io::IReadFile* file);
    ~COnDemandReader() override;
    COnDemandReader(const COnDemandReader&) = delete;
    COnDemandReader& operator=(const COnDemandReader&) = delete;

    /// Seeks to `offset` from the start and reads `size` bytes; what the file's read returns
    /// (0 when there is no file or the seek fails).
    int read(int size, int offset, void* buffer) override;
    /// Reads at once as above, then calls `callback` (when given) with the result.
    int read(int size, int offset, void* buffer, Callback callback, void* user) override;

private:
    io::IReadFile* m_file;
};

} // namespace collada
} // namespace vitrel

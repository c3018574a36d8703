#pragma once

#include "engine/io/CReadFile.h"

namespace vitrel
{
namespace io
{

/// A disk read file opened by a folder archive: it reports the name it was asked for, while its full
/// path stays the disk path.
class CUnzipReadFile : public CReadFile
{
public:
    CUnzipReadFile(const char* diskName, const char* askedName);

    const char* getFileName() const override { return m_askedName.c_str(); }

private:
    core::stringc m_askedName;
};

} // namespace io
} // namespace vitrel

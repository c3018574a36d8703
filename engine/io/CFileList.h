#pragma once

#include "engine/io/IFileList.h"

namespace vitrel
{
namespace io
{

/// The file system's file list, which is always empty: no entries, null names.
class CFileList : public IFileList
{
public:
    unsigned int getFileCount() const override { return 0; }
    const char* getFileName(unsigned int index) const override { return nullptr; }
    const char* getFullFileName(unsigned int index) const override { return nullptr; }
    bool isDirectory(unsigned int index) const override { return false; }
};

} // namespace io
} // namespace vitrel

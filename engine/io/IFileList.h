#pragma once

#include "engine/core/IReferenceCounted.h"

namespace vitrel
{
namespace io
{

/// A list of file names.
class IFileList : public IReferenceCounted
{
public:
    virtual unsigned int getFileCount() const = 0;
    virtual const char* getFileName(unsigned int index) const = 0;
    virtual const char* getFullFileName(unsigned int index) const = 0;
    virtual bool isDirectory(unsigned int index) const = 0;
};

} // namespace io
} // namespace vitrel

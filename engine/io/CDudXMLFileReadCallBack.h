#pragma once

#include "engine/io/IXMLReader.h"

namespace vitrel
{
namespace io
{

/// An XML reader's source over an engine read file; holds one reference to the file while it lives.
class CDudXMLFileReadCallBack : public IFileReadCallBack
{
public:
    explicit CDudXMLFileReadCallBack(IReadFile* file);
    ~CDudXMLFileReadCallBack() override;

    CDudXMLFileReadCallBack(const CDudXMLFileReadCallBack&) = delete;
    CDudXMLFileReadCallBack& operator=(const CDudXMLFileReadCallBack&) = delete;

    int read(void* buffer, int sizeToRead) override;
    long getSize() override;

private:
    IReadFile* m_file;
};

} // namespace io
} // namespace vitrel

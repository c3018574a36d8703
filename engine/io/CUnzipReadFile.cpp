/*
 * Opens the disk path for reading and keeps the asked name, empty for null.
 */
#include "engine/io/CUnzipReadFile.h"

namespace vitrel
{
namespace io
{

CUnzipReadFile::CUnzipReadFile(const char* diskName, const char* askedName)
    : CReadFile(diskName, false), m_askedName(askedName ? askedName : "")
{
}

} // namespace io
} // namespace vitrel

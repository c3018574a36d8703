/*
 * Ties a pooled window to its zip reader: a reference is held from construction until the slot has
 * been given back.
 */
#include "engine/io/CZipPoolReadFile.h"

#include "engine/io/CZipReader.h"

namespace vitrel
{
namespace io
{

CZipPoolReadFile::CZipPoolReadFile(CZipReader* owner, std::int32_t slot, IReadFile* handle, long size,
                                   const char* name, const char* fullPath)
    : CLimitReadFile(handle, size, name, fullPath, false), m_owner(owner), m_slot(slot)
{
    m_owner->grab();
}

CZipPoolReadFile::~CZipPoolReadFile()
{
    // The slot goes back first, because drop may destroy the reader.
    m_owner->releasePoolSlot(m_slot);
    m_owner->drop();
}

} // namespace io
} // namespace vitrel

/*
 * Reads record fields one by one from a memory stream, with `m_ok` as the latch that all of them
 * share. Each read tests it before touching the stream, so callers can read a whole record and
 * check the result once at the end. Lists read their count first and pass it through CountFits
 * before any storage is sized by it.
 */
#include "game/objects/CRecordReader.h"

#include "engine/os/Printer.h"
#include "engine/video/SColor.h"

void CRecordReader::Fail(const char* what)
{
    if (m_ok)
        vitrel::os::Printer::logf(vitrel::ELL_ERROR, "%s: record ends inside its %s field", m_record, what);
    m_ok = false;
}

void CRecordReader::RefuseCount(int count)
{
    vitrel::os::Printer::logf(vitrel::ELL_ERROR, "%s: list count %d is negative", m_record, count);
    m_ok = false;
}

void CRecordReader::Read(int& value)
{
    if (m_ok && !m_stream->Read(value))
        Fail("int");
}

void CRecordReader::Read(float& value)
{
    if (m_ok && !m_stream->Read(value))
        Fail("float");
}

void CRecordReader::Read(bool& value)
{
    // The byte goes through a local, so `value` keeps its old content when the read fails.
    unsigned char byte = 0;
    if (m_ok && !m_stream->Read(byte))
        Fail("flag");
    if (m_ok)
        value = byte != 0;
}

void CRecordReader::Read(unsigned char& value)
{
    if (m_ok && !m_stream->Read(value))
        Fail("byte");
}

void CRecordReader::Read(vitrel::core::stringc& value)
{
    if (m_ok && !m_stream->ReadString(value))
        Fail("string");
}

void CRecordReader::Read(vitrel::video::SColor& value)
{
    unsigned char bytes[4] = {};
    if (m_ok && !m_stream->ReadData(bytes, 4))
        Fail("colour");
    if (m_ok)
        value = vitrel::video::SColor(bytes[0], bytes[1], bytes[2], bytes[3]);
}

void CRecordReader::Read(std::vector<int>& list)
{
    int count = 0;
    Read(count);
    // Cleared before the checks, so a refused count leaves an empty list, not the old elements.
    list.clear();
    if (!m_ok || count <= 0 || !CountFits(count, 4))
        return;
    list.resize(static_cast<std::size_t>(count));
    for (int& value : list)
        Read(value);
}

bool CRecordReader::CountFits(int count, int minBytes)
{
    // The product is taken in 64 bits: 1073741824 elements of 4 bytes would overflow an int. With
    // 36 bytes left, 9 ints fit and 10 are refused.
    const std::int64_t left = static_cast<std::int64_t>(m_stream->GetSize()) - m_stream->GetPos();
    if (static_cast<std::int64_t>(count) * minBytes <= left)
        return true;
    vitrel::os::Printer::logf(vitrel::ELL_ERROR,
                              "%s: list of %d elements does not fit in the %lld bytes left", m_record, count,
                              static_cast<long long>(left));
    m_ok = false;
    // Nothing after an impossible count can be trusted: stop at the end with the stream's error set.
    m_stream->SetPos(m_stream->GetSize());
    unsigned char probe = 0;
    // Reading at the end must fail, and that failure is what sets the stream's error flag; the
    // result itself is not needed.
    m_stream->Read(probe);
    return false;
}

#pragma once

#include "engine/io/CMemoryStream.h"

#include <cstdint>
#include "engine/core/vitrelString.h"
#include <vector>

namespace vitrel
{
namespace core
{
template <class T>
class vector3d;
} // namespace core
namespace video
{
struct SColor;
} // namespace video
} // namespace vitrel

/// Reads the fields of one template record from a `CMemoryStream`, in the record encodings: int,
/// float, flag (true for any nonzero byte), byte, string (16-bit length and bytes), colour (four
/// bytes red, green, blue, alpha) and counted lists. The first field that the stream cannot supply
/// stops the reader: later reads change nothing and `Ok` answers false. A list count that claims
/// more elements than the bytes left could hold fails before anything is allocated; the stream is
/// then left at its end with its error flag set.
class CRecordReader
{
public:
    /// How `ReadList` takes a negative count.
    enum ENegativeCount
    {
        EEmptyOnNegativeCount,
        /// A negative count refuses the record (logged).
        ERefuseNegativeCount
    };

    /// `record` names the record in log lines.
    CRecordReader(CMemoryStream* stream, const char* record) : m_stream(stream), m_record(record) {}

    bool Ok() const { return m_ok; }

    void Read(int& value);
    void Read(float& value);
    /// A flag: one byte, true when not 0.
    void Read(bool& value);
    /// One byte kept unchanged.
    void Read(unsigned char& value);
    void Read(vitrel::core::stringc& value);
    /// Four bytes copied into the colour's red, green, blue and alpha bytes.
    void Read(vitrel::video::SColor& value);
    /// Three floats.
    template <class T>
    void Read(vitrel::core::vector3d<T>& value)
    {
        Read(value.X);
        Read(value.Y);
        Read(value.Z);
    }
    template <class T, std::size_t N>
    void Read(T (&values)[N])
    {
        for (T& value : values)
            Read(value);
    }

    /// A list of ints: a 32-bit count (0 or less: empty), then the elements.
    void Read(std::vector<int>& list);

    /// A list of elements whose class has `bool Load(CMemoryStream*)` and the constant `kMinBytes`
    /// (the fewest bytes one element occupies).
    template <class Element>
    void ReadList(std::vector<Element>& list, ENegativeCount negative = EEmptyOnNegativeCount)
    {
        int count = 0;
        Read(count);
        list.clear();
        if (m_ok && count < 0 && negative == ERefuseNegativeCount)
            RefuseCount(count);
        if (!m_ok || count <= 0)
            return;
        if (!CountFits(count, Element::kMinBytes))
            return;
        for (int i = 0; i < count && m_ok; ++i)
        {
            list.emplace_back();
            if (!list.back().Load(m_stream))
                m_ok = false;
        }
    }

private:
    /// Whether `count` elements of at least `minBytes` each fit in the bytes left; on failure logs,
    /// moves the stream to its end and sets its error flag.
    bool CountFits(int count, int minBytes);
    void Fail(const char* what);
    /// Logs the negative list count and stops the reader.
    void RefuseCount(int count);

    CMemoryStream* m_stream;
    const char* m_record;
    bool m_ok = true;
};

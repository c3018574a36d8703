/*
 * Loads a whole XML source into memory as text of one character type and hands out its nodes one
 * at a time, without checking that the document is well formed. The constructor fetches the bytes
 * through the callback, readFile picks the encoding from the leading mark, and takeText stores the
 * resulting buffer. After that read() moves m_p forward through the buffer, and parseCurrentNode
 * picks the parser for each construct. The parsers leave m_p behind what they consumed and
 * overwrite the shared node type, name and attributes, so these have to be used before the next
 * read().
 */
#include "engine/io/CXMLReaderImpl.h"

#include "engine/core/VitrelMemory.h"
#include "engine/core/vitrelString.h"
#include "engine/io/CDudXMLFileReadCallBack.h"
#include "engine/io/fast_atof.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace vitrel
{
namespace io
{

namespace
{

// The source is read with one call taking an int count; four zero bytes follow the data.
constexpr long kMaxSourceBytes = INT_MAX - 8;

// Lets the same parsing code compare against plain character literals in both the narrow and the
// wide reader.
template <class char_type>
constexpr char_type ch(char c)
{
    return static_cast<char_type>(c);
}

template <class char_type>
bool isWhiteSpace(char_type c)
{
    return c == ch<char_type>(' ') || c == ch<char_type>('\t') || c == ch<char_type>('\n') ||
           c == ch<char_type>('\r');
}

// Two overloads under one name, so that the number getters can be written once for both character
// types.
core::stringc toNarrow(const char* text)
{
    return core::stringc(text);
}

core::stringc toNarrow(const wchar_t* text)
{
    return core::string2stringc(text);
}

// Copied with memcpy because a cast pointer would depend on alignment and break the aliasing
// rules. The unit comes out in the machine's byte order.
std::uint32_t loadUnit32(const unsigned char* bytes)
{
    std::uint32_t unit;
    std::memcpy(&unit, bytes, 4);
    return unit;
}

std::uint16_t loadUnit16(const unsigned char* bytes)
{
    std::uint16_t unit;
    std::memcpy(&unit, bytes, 2);
    return unit;
}

// Reverses the four bytes: 0x11223344 becomes 0x44332211.
std::uint32_t swap32(std::uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

// The cast drops the bits that the left shift moves above 16: 0x3C00 becomes 0x003C.
std::uint16_t swap16(std::uint16_t v)
{
    return static_cast<std::uint16_t>((v >> 8) | (v << 8));
}

// Byte-swaps the units after the mark, up to the first zero unit, in place.
void swapUnits32(unsigned char* bytes, long unitCount)
{
    for (long i = 0; i < unitCount; ++i)
    {
        unsigned char* at = bytes + 4 + 4 * i;
        std::uint32_t unit = loadUnit32(at);
        // Zero is the same in either byte order and marks the end of the text, so nothing behind
        // it needs swapping.
        if (unit == 0)
            break;
        unit = swap32(unit);
        std::memcpy(at, &unit, 4);
    }
}

void swapUnits16(unsigned char* bytes, long unitCount)
{
    for (long i = 0; i < unitCount; ++i)
    {
        unsigned char* at = bytes + 2 + 2 * i;
        std::uint16_t unit = loadUnit16(at);
        if (unit == 0)
            break;
        unit = swap16(unit);
        std::memcpy(at, &unit, 2);
    }
}

// Returns zeroed room for `count` characters, or null when the allocation fails. Callers test for
// null in their copy loops and leave the rest to takeText.
template <class char_type>
char_type* allocText(long count)
{
    void* block = VitrelAlloc(static_cast<std::size_t>(count) * sizeof(char_type), memory::E_MEMORY_HINT(0));
    if (block)
        std::memset(block, 0, static_cast<std::size_t>(count) * sizeof(char_type));
    return static_cast<char_type*>(block);
}

} // namespace

template <class char_type, class super_class>
CXMLReaderImpl<char_type, super_class>::CXMLReaderImpl(IFileReadCallBack* callback)
{
    // One-byte characters make this the UTF-8 reader, wider ones the UTF-32 reader.
    m_targetFormat = sizeof(char_type) == 1 ? ETF_UTF8 : ETF_UTF32_LE;
    if (callback)
        readFile(callback);

    // Each entry is the replacement character followed by the entity's name without its '&'. In
    // "<lt;" the '<' replaces the text "&lt;". replaceSpecialCharacters relies on this layout.
    static const char* const kSpecial[5] = {"&amp;", "<lt;", ">gt;", "\"quot;", "'apos;"};
    for (const char* entry : kSpecial)
    {
        string_type s;
        for (const char* c = entry; *c; ++c)
            s += ch<char_type>(*c);
        m_specialCharacters.push_back(s);
    }
    // Must come after readFile, which sets m_textBegin.
    m_p = m_textBegin;
}

template <class char_type, class super_class>
CXMLReaderImpl<char_type, super_class>::~CXMLReaderImpl()
{
    // Frees the block itself and not m_textBegin, which may point behind a byte order mark inside
    // it.
    VitrelFree(m_textData);
}

// Takes ownership of `block`, which is freed at once when there is no text to keep. `begin` may
// lie inside the block, so both pointers are stored. `size` counts the closing zero characters
// too, and m_textEnd points at the last character, not behind it.
template <class char_type, class super_class>
void CXMLReaderImpl<char_type, super_class>::takeText(void* block, const char_type* begin, long size)
{
    if (!block || size <= 0)
    {
        VitrelFree(block);
        return;
    }
    m_textData = block;
    m_textBegin = begin;
    m_textSize = size;
    m_textEnd = begin + size - 1;
}

template <class char_type, class super_class>
void CXMLReaderImpl<char_type, super_class>::readFile(IFileReadCallBack* callback)
{
    // For 5 bytes the block is (5 + 4 + 3) / 4 * 4 + 4 = 16 bytes, which holds the data and the
    // four closing zeros.
    const long size = callback->getSize();
    if (size < 0 || size > kMaxSourceBytes)
        return;

    // Whole 32-bit units plus one spare, all zero, so every unit read below lies inside the block.
    const std::size_t blockBytes = (static_cast<std::size_t>(size) + 4 + 3) / 4 * 4 + 4;
    unsigned char* bytes = static_cast<unsigned char*>(VitrelAlloc(blockBytes, memory::E_MEMORY_HINT(0)));
    if (!bytes)
        return;
    std::memset(bytes, 0, blockBytes);

    // An empty source is not read at all and ends like a failed read, with no text.
    long n = size > 0 ? callback->read(bytes, static_cast<int>(size)) : 0;
    if (n <= 0)
    {
        VitrelFree(bytes);
        return;
    }
    // Only bytes that were read belong to the text.
    if (n > size)
        n = size;
    // Clears whatever lies behind the last byte read, so a short read still ends in zeros.
    std::memset(bytes + n, 0, blockBytes - static_cast<std::size_t>(n));

    // The 32-bit marks must be tested first, since the little-endian one, FF FE 00 00, begins with
    // the 16-bit mark FF FE. Sources without one of these marks are taken byte by byte.
    if (bytes[0] == 0x00 && bytes[1] == 0x00 && bytes[2] == 0xFE && bytes[3] == 0xFF)
        m_sourceFormat = ETF_UTF32_BE;
    else if (bytes[0] == 0xFF && bytes[1] == 0xFE && bytes[2] == 0x00 && bytes[3] == 0x00)
        m_sourceFormat = ETF_UTF32_LE;
    else if (bytes[0] == 0xFE && bytes[1] == 0xFF)
        m_sourceFormat = ETF_UTF16_BE;
    else if (bytes[0] == 0xFF && bytes[1] == 0xFE)
        m_sourceFormat = ETF_UTF16_LE;
    else
        m_sourceFormat = ETF_ASCII;

    if (m_sourceFormat == ETF_UTF32_BE || m_sourceFormat == ETF_UTF32_LE)
    {
        // Whole units without the mark but with a closing zero: 12 bytes hold the mark and two
        // characters, and (12 + 4) / 4 - 1 = 3. A source shorter than its four-byte mark gives 0
        // and so no text.
        const long count = (n + 4) / 4 - 1;
        if (m_sourceFormat == ETF_UTF32_BE)
            swapUnits32(bytes, count);
        if (sizeof(char_type) == 4)
        {
            // The units already have the right width, so the source block becomes the text and is
            // not freed here.
            takeText(bytes, reinterpret_cast<const char_type*>(bytes + 4), count);
            return;
        }
        char_type* text = count > 0 ? allocText<char_type>(count) : nullptr;
        for (long i = 0; text && i < count; ++i)
            text[i] = static_cast<char_type>(loadUnit32(bytes + 4 + 4 * i) & 0xFFu);
        VitrelFree(bytes);
        takeText(text, text, count);
        return;
    }

    if (m_sourceFormat == ETF_UTF16_BE || m_sourceFormat == ETF_UTF16_LE)
    {
        // The same count in 16-bit units: 6 bytes hold the mark and two units, and (6 + 4) / 2 - 1
        // = 4 takes in two closing zeros.
        const long count = (n + 4) / 2 - 1;
        if (m_sourceFormat == ETF_UTF16_BE)
            swapUnits16(bytes, count);
        char_type* text = allocText<char_type>(count);
        for (long i = 0; text && i < count; ++i)
        {
            const std::uint16_t unit = loadUnit16(bytes + 2 + 2 * i);
            text[i] =
                sizeof(char_type) == 4 ? static_cast<char_type>(unit) : static_cast<char_type>(unit & 0xFFu);
        }
        // The characters now live in their own block, so the source bytes can go before takeText
        // stores the new one.
        VitrelFree(bytes);
        takeText(text, text, count);
        return;
    }

    // There is no mark to step over, so the text starts at the first byte and the count includes
    // the four closing zeros.
    const long count = n + 4;
    if (sizeof(char_type) == 1)
    {
        takeText(bytes, reinterpret_cast<const char_type*>(bytes), count);
        return;
    }
    char_type* text = allocText<char_type>(count);
    for (long i = 0; text && i < count; ++i)
        text[i] = static_cast<char_type>(static_cast<signed char>(bytes[i]));
    VitrelFree(bytes);
    takeText(text, text, count);
}

template <class char_type, class super_class>
bool CXMLReaderImpl<char_type, super_class>::read()
{
    // An element such as <a/> is reported twice, first as an element and then as its end, so
    // callers can pair the two without a special case. The name is kept for the end, the
    // attributes are not.
    if (m_isEmptyElement)
    {
        m_currentNodeType = EXN_ELEMENT_END;
        m_isEmptyElement = false;
        m_attributes.clear();
        return true;
    }
    // Reading is over at the last character or at a zero character, whichever comes first.
    if (!m_textBegin || (m_p - m_textBegin) >= m_textSize - 1 || *m_p == 0)
        return false;
    return parseCurrentNode();
}

// Skips text, comments and element ends alike; false means that no further element follows.
template <class char_type, class super_class>
bool CXMLReaderImpl<char_type, super_class>::readToNextElement()
{
    while (read())
    {
        if (m_currentNodeType == EXN_ELEMENT)
            return true;
    }
    return false;
}

// Reports one node per call. Text in front of a tag is returned first with m_p left on the '<', so
// the following call handles the tag: "<a>hi</a>" gives the element a, the text "hi" and the end
// of a.
template <class char_type, class super_class>
bool CXMLReaderImpl<char_type, super_class>::parseCurrentNode()
{
    const char_type* start = m_p;
    while (!atEnd(m_p) && *m_p != ch<char_type>('<'))
        ++m_p;
    // Text after the last tag is never reported.
    if (atEnd(m_p))
        return false;

    // When there is no text, or setText turns it down as blank, the same call goes on to the tag.
    if (m_p != start && setText(start, m_p))
        return true;

    ++m_p;
    if (atEnd(m_p))
    {
        // "<" as the last character: a cut element.
        m_currentNodeType = EXN_ELEMENT;
        m_isEmptyElement = false;
        m_attributes.clear();
        return true;
    }
    // The character behind '<' decides the kind, and each parser starts with m_p on that
    // character. Every "<!" construct other than "<![", a DOCTYPE included, is reported as a
    // comment.
    switch (static_cast<int>(*m_p))
    {
    case '/':
        parseClosingXMLElement();
        break;
    case '?':
        ignoreDefinition();
        break;
    case '!':
        if (!atEnd(m_p + 1) && m_p[1] == ch<char_type>('['))
            parseCDATA();
        else
            parseComment();
        break;
    default:
        parseOpeningXMLElement();
        break;
    }
    return true;
}

// Stores the text in m_nodeName, the member that otherwise holds element names. Returns false for
// a short blank run, which then produces no node; three or more blanks in a row are reported as
// text.
template <class char_type, class super_class>
bool CXMLReaderImpl<char_type, super_class>::setText(const char_type* begin, const char_type* end)
{
    // One or two blanks between tags are layout, not text.
    if (end - begin < 3)
    {
        bool blank = true;
        for (const char_type* p = begin; p != end; ++p)
            blank = blank && isWhiteSpace(*p);
        if (blank)
            return false;
    }
    m_nodeName = replaceSpecialCharacters(begin, end);
    m_currentNodeType = EXN_TEXT;
    return true;
}

// The name is everything between "</" and '>', taken without trimming.
template <class char_type, class super_class>
void CXMLReaderImpl<char_type, super_class>::parseClosingXMLElement()
{
    m_currentNodeType = EXN_ELEMENT_END;
    m_isEmptyElement = false;
    m_attributes.clear();

    ++m_p;
    const char_type* begin = m_p;
    while (!atEnd(m_p) && *m_p != ch<char_type>('>'))
        ++m_p;
    m_nodeName.assign(begin, m_p);
    if (!atEnd(m_p))
        ++m_p;
}

// Reports the definition as an unknown node and skips to the next '>'. The name and attributes
// remain those of the node before it.
template <class char_type, class super_class>
void CXMLReaderImpl<char_type, super_class>::ignoreDefinition()
{
    m_currentNodeType = EXN_UNKNOWN;
    while (!atEnd(m_p) && *m_p != ch<char_type>('>'))
        ++m_p;
    if (!atEnd(m_p))
        ++m_p;
}

template <class char_type, class super_class>
void CXMLReaderImpl<char_type, super_class>::parseComment()
{
    m_currentNodeType = EXN_COMMENT;
    // Points back at the comment's '<', from which the text limits below are measured.
    const char_type* open = m_p - 1;
    ++m_p;

    // Counts the open '<' characters, starting with the comment's own. In "<!-- <b> -->" the count
    // goes 2, 1, 0, so the tag inside does not end the comment.
    int depth = 1;
    while (!atEnd(m_p))
    {
        if (*m_p == ch<char_type>('<'))
            ++depth;
        else if (*m_p == ch<char_type>('>') && --depth == 0)
            break;
        ++m_p;
    }

    // The text lies between "<!--" and "-->"; a comment too short for both has none, and a comment
    // cut by the end of the text keeps what follows its opening.
    const bool closed = !atEnd(m_p);
    // Leaves out the two dashes before '>'. For "<!--ab-->" the '>' is at offset 8, so 6 remains
    // and the text runs from offset 4 to 6, giving "ab".
    const long available = (m_p - open) - (closed ? 2 : 0);
    if (available > 4)
        m_nodeName.assign(open + 4, open + available);
    else
        m_nodeName.clear();
    if (closed)
        ++m_p;
}

template <class char_type, class super_class>
void CXMLReaderImpl<char_type, super_class>::parseCDATA()
{
    m_currentNodeType = EXN_CDATA;
    // Over "![CDATA[", whatever those eight characters are.
    for (int i = 0; i < 8; ++i)
    {
        if (atEnd(m_p))
            return;
        ++m_p;
    }

    // The content is kept as it stands, with no entity replacement.
    const char_type* begin = m_p;
    while (!atEnd(m_p))
    {
        // All three characters are tested at each position, so "a]]]>" gives the text "a]". The
        // end is checked before each look ahead.
        if (*m_p == ch<char_type>(']') && !atEnd(m_p + 1) && m_p[1] == ch<char_type>(']') &&
            !atEnd(m_p + 2) && m_p[2] == ch<char_type>('>'))
        {
            m_nodeName.assign(begin, m_p);
            m_p += 3;
            return;
        }
        ++m_p;
    }
    // A section that is never closed reports no text.
    m_nodeName.clear();
}

// Reads the element name, then loops over the attributes until '>' or a '/'. The name is stored
// only after the loop, once a trailing slash has been cut off.
template <class char_type, class super_class>
void CXMLReaderImpl<char_type, super_class>::parseOpeningXMLElement()
{
    m_currentNodeType = EXN_ELEMENT;
    m_isEmptyElement = false;
    m_attributes.clear();

    const char_type* nameBegin = m_p;
    while (!atEnd(m_p) && *m_p != ch<char_type>('>') && !isWhiteSpace(*m_p))
        ++m_p;
    const char_type* nameEnd = m_p;

    // A construct cut by the end of the text leaves the name of the previous node and the position at
    // the end, so the next read reports no further node.
    while (*m_p != ch<char_type>('>'))
    {
        if (atEnd(m_p))
            return;
        if (isWhiteSpace(*m_p))
        {
            ++m_p;
            continue;
        }
        // Reached for a slash between attributes and '>', as in <a b="1"/>. Slashes inside quoted
        // values are consumed with the value and do not get here.
        if (*m_p == ch<char_type>('/'))
        {
            ++m_p;
            m_isEmptyElement = true;
            break;
        }

        const char_type* attributeNameBegin = m_p;
        while (!atEnd(m_p) && !isWhiteSpace(*m_p) && *m_p != ch<char_type>('='))
            ++m_p;
        if (atEnd(m_p))
            return;
        const char_type* attributeNameEnd = m_p;
        // Steps over the '=' or the blank that ended the name. The search for a quote then skips
        // what is left, so b="1" and b = "1" read the same.
        ++m_p;

        while (!atEnd(m_p) && *m_p != ch<char_type>('"') && *m_p != ch<char_type>('\''))
            ++m_p;
        if (atEnd(m_p))
            return;
        // The value ends only at the same kind of quote, so the other kind may appear inside it.
        const char_type quote = *m_p;
        ++m_p;
        const char_type* valueBegin = m_p;
        while (!atEnd(m_p) && *m_p != quote)
            ++m_p;
        if (atEnd(m_p))
            return;
        const char_type* valueEnd = m_p;
        ++m_p;

        SAttribute attribute;
        attribute.Name.assign(attributeNameBegin, attributeNameEnd);
        attribute.Value = replaceSpecialCharacters(valueBegin, valueEnd);
        m_attributes.push_back(attribute);
    }

    // In <a/> no blank separates the slash from the name, so the name was read as "a/". The slash
    // is removed here and the element marked as empty.
    if (nameEnd != nameBegin && *(nameEnd - 1) == ch<char_type>('/'))
    {
        m_isEmptyElement = true;
        --nameEnd;
    }
    m_nodeName.assign(nameBegin, nameEnd);
    if (!atEnd(m_p))
        ++m_p;
}

// Replaces the five known entities in a single pass: "a&lt;b" becomes "a<b". Replaced text is not
// scanned again, so "&amp;lt;" gives "&lt;" and not "<". Unknown entities and a bare '&' stay as
// written.
template <class char_type, class super_class>
typename CXMLReaderImpl<char_type, super_class>::string_type
CXMLReaderImpl<char_type, super_class>::replaceSpecialCharacters(const char_type* begin,
                                                                 const char_type* end) const
{
    string_type s(begin, end);
    std::size_t pos = s.find(ch<char_type>('&'));
    if (pos == string_type::npos)
        return s;

    // Signed, so that n - 2 goes below zero for very short strings instead of wrapping around. An
    // '&' among the last two characters cannot start an entity, since even "lt;" needs three more.
    const long n = static_cast<long>(s.size());
    string_type result;
    std::size_t start = 0;
    while (pos != string_type::npos && static_cast<long>(pos) < n - 2)
    {
        const string_type* match = nullptr;
        for (const string_type& special : m_specialCharacters)
        {
            // Compares from the entry's second character on, because the first is the replacement.
            // For "<lt;" the length is 3.
            const std::size_t length = special.size() - 1;
            if (pos + 1 + length <= s.size() && s.compare(pos + 1, length, special, 1, length) == 0)
            {
                match = &special;
                break;
            }
        }
        if (match)
        {
            result.append(s, start, pos - start);
            result += (*match)[0];
            // The entry is as long as the entity, its first character standing in for the '&', so
            // this lands just behind the ';'.
            pos += match->size();
        }
        else
        {
            // Keeps the '&' and searches on behind it, otherwise the same one would be found
            // again.
            result.append(s, start, pos - start + 1);
            ++pos;
        }
        start = pos;
        pos = s.find(ch<char_type>('&'), pos);
    }
    result.append(s, start, string_type::npos);
    return result;
}

// Compares names exactly, including case. With duplicate names the first one in the tag wins.
template <class char_type, class super_class>
const typename CXMLReaderImpl<char_type, super_class>::SAttribute*
CXMLReaderImpl<char_type, super_class>::getAttributeByName(const char_type* name) const
{
    if (!name)
        return nullptr;
    for (const SAttribute& attribute : m_attributes)
    {
        if (attribute.Name == name)
            return &attribute;
    }
    return nullptr;
}

// Null for an index out of range. The pointer refers into m_attributes, so it must not be kept
// across a read().
template <class char_type, class super_class>
const char_type* CXMLReaderImpl<char_type, super_class>::getAttributeName(int idx) const
{
    if (idx < 0 || idx >= static_cast<int>(m_attributes.size()))
        return nullptr;
    return m_attributes[static_cast<std::size_t>(idx)].Name.c_str();
}

template <class char_type, class super_class>
const char_type* CXMLReaderImpl<char_type, super_class>::getAttributeValue(int idx) const
{
    if (idx < 0 || idx >= static_cast<int>(m_attributes.size()))
        return nullptr;
    return m_attributes[static_cast<std::size_t>(idx)].Value.c_str();
}

// Null tells a missing attribute from an empty one; getAttributeValueSafe gives up that difference
// for a pointer that is never null.
template <class char_type, class super_class>
const char_type* CXMLReaderImpl<char_type, super_class>::getAttributeValue(const char_type* name) const
{
    const SAttribute* attribute = getAttributeByName(name);
    return attribute ? attribute->Value.c_str() : nullptr;
}

template <class char_type, class super_class>
const char_type* CXMLReaderImpl<char_type, super_class>::getAttributeValueSafe(const char_type* name) const
{
    const SAttribute* attribute = getAttributeByName(name);
    return attribute ? attribute->Value.c_str() : m_emptyString.c_str();
}

// Converts through float, so whole numbers above 16777216 can come out rounded. A missing
// attribute is converted from 0.
template <class char_type, class super_class>
int CXMLReaderImpl<char_type, super_class>::getAttributeValueAsInt(const char_type* name) const
{
    return core::truncateToInt(getAttributeValueAsFloat(name));
}

template <class char_type, class super_class>
int CXMLReaderImpl<char_type, super_class>::getAttributeValueAsInt(int idx) const
{
    return core::truncateToInt(getAttributeValueAsFloat(idx));
}

// Parses with atof, while the overload that takes an index uses fast_atof. A missing attribute
// gives 0 in both.
template <class char_type, class super_class>
float CXMLReaderImpl<char_type, super_class>::getAttributeValueAsFloat(const char_type* name) const
{
    const SAttribute* attribute = getAttributeByName(name);
    if (!attribute)
        return 0.0f;
    const core::stringc value = toNarrow(attribute->Value.c_str());
    return static_cast<float>(std::atof(value.c_str()));
}

template <class char_type, class super_class>
float CXMLReaderImpl<char_type, super_class>::getAttributeValueAsFloat(int idx) const
{
    const char_type* value = getAttributeValue(idx);
    if (!value)
        return 0.0f;
    return core::fast_atof(toNarrow(value).c_str());
}

// The member templates are defined in this source file, so other code can link only against the
// two readers instantiated here.
template class CXMLReaderImpl<char, IReferenceCounted>;
template class CXMLReaderImpl<wchar_t, IReferenceCounted>;

IXMLReader* createIXMLReader(IReadFile* file)
{
    if (!file)
        return nullptr;
    // The callback can live on the stack because the constructor reads the whole source before it
    // returns. A failed read is not reported, so a non-null reader does not promise any text.
    CDudXMLFileReadCallBack callback(file);
    return new CXMLReaderImpl<wchar_t, IReferenceCounted>(&callback);
}

// The narrow counterpart, with the same handling of a null file and of the callback.
IXMLReaderUTF8* createIXMLReaderUTF8(IReadFile* file)
{
    if (!file)
        return nullptr;
    CDudXMLFileReadCallBack callback(file);
    return new CXMLReaderImpl<char, IReferenceCounted>(&callback);
}

} // namespace io
} // namespace vitrel

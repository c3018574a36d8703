#pragma once

#include "engine/io/CMemoryReadFile.h"
#include "engine/io/IXMLReader.h"

#include <string>
#include <vector>

namespace xmltest
{

/// Encodes a document of code points below 0x10000 in one of the reader's source formats, with the
/// byte-order mark that selects it (none for 8-bit text, each code point one byte).
inline std::vector<unsigned char> Encode(const std::u32string& text, vitrel::io::E_XML_TEXT_FORMAT format)
{
    using namespace vitrel::io;
    std::vector<unsigned char> bytes;
    auto put16 = [&](unsigned v, bool big)
    {
        if (big)
            bytes.insert(bytes.end(), {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)});
        else
            bytes.insert(bytes.end(), {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)});
    };
    auto put32 = [&](unsigned v, bool big)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<unsigned char>(v >> (big ? 24 - 8 * i : 8 * i)));
    };
    const bool big = format == ETF_UTF16_BE || format == ETF_UTF32_BE;
    const bool wide16 = format == ETF_UTF16_BE || format == ETF_UTF16_LE;
    const bool wide32 = format == ETF_UTF32_BE || format == ETF_UTF32_LE;
    if (wide16)
        put16(0xFEFF, big);
    if (wide32)
        put32(0xFEFF, big);
    for (char32_t c : text)
    {
        if (wide16)
            put16(static_cast<unsigned>(c), big);
        else if (wide32)
            put32(static_cast<unsigned>(c), big);
        else
            bytes.push_back(static_cast<unsigned char>(c));
    }
    return bytes;
}

inline std::u32string U32(const char* ascii)
{
    std::u32string s;
    for (; *ascii; ++ascii)
        s += static_cast<char32_t>(static_cast<unsigned char>(*ascii));
    return s;
}

/// A memory file over the bytes, which must outlive it.
inline vitrel::io::IReadFile* MemoryFile(std::vector<unsigned char>& bytes)
{
    return vitrel::io::createMemoryReadFile(bytes.data(), static_cast<long>(bytes.size()), "test.xml", false);
}

/// One node as a reader reports it, its strings narrowed to 8 bits so both readers compare.
struct Node
{
    int type = 0;
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    bool empty = false;

    bool operator==(const Node& o) const
    {
        return type == o.type && name == o.name && attributes == o.attributes && empty == o.empty;
    }
};

template <class C>
std::string Narrow(const C* text)
{
    std::string s;
    for (; text && *text; ++text)
        s += static_cast<char>(static_cast<unsigned>(*text) & 0xFFu);
    return s;
}

/// Every node up to the first false `read`, at most `limit` of them.
template <class Reader>
std::vector<Node> ReadAll(Reader* reader, int limit = 10000)
{
    std::vector<Node> nodes;
    while (static_cast<int>(nodes.size()) < limit && reader->read())
    {
        Node node;
        node.type = reader->getNodeType();
        node.name = Narrow(reader->getNodeName());
        node.empty = reader->isEmptyElement();
        for (int i = 0; i < reader->getAttributeCount(); ++i)
            node.attributes.emplace_back(Narrow(reader->getAttributeName(i)),
                                         Narrow(reader->getAttributeValue(i)));
        nodes.push_back(node);
    }
    return nodes;
}

} // namespace xmltest

/*
 * Writes XML as wide characters straight onto a file, indenting elements with tabs and escaping
 * text. The public calls end in writeChars, which does not test the file, so each of them returns
 * early when the file is null. Two pieces of state link the calls: m_tabs, the depth of open
 * elements, and m_textWrittenLast, which tells writeClosingTag whether the tag must stay on the
 * line of the text before it. An element opened as non-empty needs a matching writeClosingTag to
 * bring the depth back.
 */
#include "engine/io/CXMLWriter.h"

#include "engine/io/IWriteFile.h"

#include <cwchar>

namespace vitrel
{
namespace io
{

// Characters go to the file as their in-memory 32-bit units, which are little-endian here.
static_assert(sizeof(wchar_t) == 4 && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the XML writer writes UTF-32 little-endian from memory");

const SXMLWSChar XMLWSChar[] = {
    {L'&', L"&amp;"}, {L'<', L"&lt;"}, {L'>', L"&gt;"}, {L'"', L"&quot;"}, {L'\0', nullptr}};

CXMLWriter::CXMLWriter(IWriteFile* file) : m_file(file)
{
    if (m_file)
        m_file->grab();
}

CXMLWriter::~CXMLWriter()
{
    if (m_file)
        m_file->drop();
}

void CXMLWriter::writeChars(const wchar_t* text, std::size_t count)
{
    m_file->write(text, static_cast<unsigned int>(count * sizeof(wchar_t)));
}

void CXMLWriter::writeString(const wchar_t* text)
{
    writeChars(text, std::wcslen(text));
}

void CXMLWriter::writeTabs()
{
    for (int i = 0; i < m_tabs; ++i)
        writeChars(L"\t", 1);
}

void CXMLWriter::writeXMLHeader()
{
    if (!m_file)
        return;
    // The byte order mark must be the first thing in the file, so this call belongs before the
    // other writes.
    const wchar_t mark = static_cast<wchar_t>(0xFEFF);
    writeChars(&mark, 1);
    writeString(L"<?xml version=\"1.0\"?>");
    writeLineBreak();
    m_textWrittenLast = false;
}

void CXMLWriter::writeElement(const wchar_t* name, bool empty, const wchar_t* attr1Name,
                              const wchar_t* attr1Value, const wchar_t* attr2Name, const wchar_t* attr2Value,
                              const wchar_t* attr3Name, const wchar_t* attr3Value, const wchar_t* attr4Name,
                              const wchar_t* attr4Value, const wchar_t* attr5Name, const wchar_t* attr5Value)
{
    if (!m_file || !name)
        return;
    writeTabs();
    writeChars(L"<", 1);
    writeString(name);
    writeAttribute(attr1Name, attr1Value);
    writeAttribute(attr2Name, attr2Value);
    writeAttribute(attr3Name, attr3Value);
    writeAttribute(attr4Name, attr4Value);
    writeAttribute(attr5Name, attr5Value);
    closeOpeningTag(empty);
}

void CXMLWriter::writeElement(const wchar_t* name, bool empty, const core::stringw_vector& names,
                              const core::stringw_vector& values)
{
    if (!m_file || !name)
        return;
    writeTabs();
    writeChars(L"<", 1);
    writeString(name);
    // The shorter list decides, so a name without a value, or the reverse, is left out.
    const std::size_t count = names.size() < values.size() ? names.size() : values.size();
    for (std::size_t i = 0; i < count; ++i)
        writeAttribute(names[i].c_str(), values[i].c_str());
    closeOpeningTag(empty);
}

void CXMLWriter::closeOpeningTag(bool empty)
{
    if (empty)
    {
        writeString(L" />");
    }
    else
    {
        // Only a non-empty element deepens the indentation. One written with " />" must not get a
        // writeClosingTag, which would take away a level that was never added.
        writeChars(L">", 1);
        ++m_tabs;
    }
    // Attribute values pass through writeText, which sets this flag. Clearing it after the
    // attributes keeps them from counting as element text.
    m_textWrittenLast = false;
}

void CXMLWriter::writeAttribute(const wchar_t* name, const wchar_t* value)
{
    if (!m_file || !name || !value)
        return;
    writeChars(L" ", 1);
    writeString(name);
    writeString(L"=\"");
    writeText(value);
    writeChars(L"\"", 1);
}

void CXMLWriter::writeComment(const wchar_t* comment)
{
    if (!m_file || !comment)
        return;
    writeString(L"<!--");
    writeText(comment);
    writeString(L"-->");
}

void CXMLWriter::writeClosingTag(const wchar_t* name)
{
    if (!m_file || !name)
        return;
    // The level drops before indenting, so the closing tag lines up with its opening tag.
    --m_tabs;
    // After text the tag follows directly, since tabs here would become part of the element's
    // content.
    if (m_tabs > 0 && !m_textWrittenLast)
        writeTabs();
    writeString(L"</");
    writeString(name);
    writeChars(L">", 1);
    m_file->flush();
    m_textWrittenLast = false;
}

void CXMLWriter::writeText(const wchar_t* text)
{
    if (!m_file || !text)
        return;
    // Each source character is looked up once and replacements are not scanned again, so a<b
    // becomes a&lt;b and its new ampersand stays as it is.
    core::stringw escaped;
    for (const wchar_t* c = text; *c; ++c)
    {
        const SXMLWSChar* entry = XMLWSChar;
        while (entry->Character && entry->Character != *c)
            ++entry;
        if (entry->Character)
            escaped += entry->Replacement;
        else
            escaped += *c;
    }
    writeChars(escaped.c_str(), escaped.size());
    m_textWrittenLast = true;
}

void CXMLWriter::writeLineBreak()
{
    if (!m_file)
        return;
    writeChars(L"\n", 1);
}

} // namespace io
} // namespace vitrel

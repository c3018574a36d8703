#pragma once

#include "engine/io/IXMLWriter.h"

namespace vitrel
{
namespace io
{

class IWriteFile;

/// The escape table of `writeText`: pairs of a character and its replacement, ended by a zero character.
struct SXMLWSChar
{
    wchar_t Character;
    const wchar_t* Replacement;
};
extern const SXMLWSChar XMLWSChar[];

/// Writes XML onto an engine write file, which it holds a reference to.
class CXMLWriter : public IXMLWriter
{
public:
    /// `file` may be null: every operation then does nothing.
    explicit CXMLWriter(IWriteFile* file);
    ~CXMLWriter() override;

    CXMLWriter(const CXMLWriter&) = delete;
    CXMLWriter& operator=(const CXMLWriter&) = delete;

    void writeXMLHeader() override;
    void writeElement(const wchar_t* name, bool empty = false, const wchar_t* attr1Name = nullptr,
                      const wchar_t* attr1Value = nullptr, const wchar_t* attr2Name = nullptr,
                      const wchar_t* attr2Value = nullptr, const wchar_t* attr3Name = nullptr,
                      const wchar_t* attr3Value = nullptr, const wchar_t* attr4Name = nullptr,
                      const wchar_t* attr4Value = nullptr, const wchar_t* attr5Name = nullptr,
                      const wchar_t* attr5Value = nullptr) override;
    void writeElement(const wchar_t* name, bool empty, const core::stringw_vector& names,
                      const core::stringw_vector& values) override;
    void writeComment(const wchar_t* comment) override;
    void writeClosingTag(const wchar_t* name) override;
    void writeText(const wchar_t* text) override;
    void writeLineBreak() override;

    /// A space, the name, `="`, the escaped value and `"`; nothing when either is null.
    void writeAttribute(const wchar_t* name, const wchar_t* value);

private:
    void writeChars(const wchar_t* text, std::size_t count);
    void writeString(const wchar_t* text);
    void writeTabs();
    void closeOpeningTag(bool empty);

    IWriteFile* m_file;
    int m_tabs = 0;
    bool m_textWrittenLast = false;
};

} // namespace io
} // namespace vitrel

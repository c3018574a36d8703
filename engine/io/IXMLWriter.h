#pragma once

#include "engine/core/IReferenceCounted.h"
#include "engine/io/stringw_vector.h"

namespace vitrel
{
namespace io
{

/// A streaming writer of wide-character XML (UTF-32 little-endian). Each call writes its piece to the
/// file at once; the writer keeps only the indentation depth and whether text was written last, and
/// checks no nesting. With no file every operation does nothing; null names and texts are skipped.
class IXMLWriter : public IReferenceCounted
{
public:
    /// The byte-order mark, `<?xml version="1.0"?>` and a line break.
    virtual void writeXMLHeader() = 0;
    /// An opening tag (or an empty-element tag when `empty`) with up to five attributes; a pair whose
    /// name or value is null is left out. Values are escaped, names are not.
    virtual void writeElement(const wchar_t* name, bool empty = false, const wchar_t* attr1Name = nullptr,
                              const wchar_t* attr1Value = nullptr, const wchar_t* attr2Name = nullptr,
                              const wchar_t* attr2Value = nullptr, const wchar_t* attr3Name = nullptr,
                              const wchar_t* attr3Value = nullptr, const wchar_t* attr4Name = nullptr,
                              const wchar_t* attr4Value = nullptr, const wchar_t* attr5Name = nullptr,
                              const wchar_t* attr5Value = nullptr) = 0;
    /// The same with pairs from two lists; pair i for every i below the smaller size.
    virtual void writeElement(const wchar_t* name, bool empty, const core::stringw_vector& names,
                              const core::stringw_vector& values) = 0;
    /// `<!--`, the escaped comment, `-->`.
    virtual void writeComment(const wchar_t* comment) = 0;
    /// A closing tag, indented unless text was written last; flushes the file.
    virtual void writeClosingTag(const wchar_t* name) = 0;
    /// The text with &, <, > and the double quote escaped.
    virtual void writeText(const wchar_t* text) = 0;
    /// One line feed.
    virtual void writeLineBreak() = 0;
};

} // namespace io
} // namespace vitrel

#pragma once

#include "engine/io/IAttribute.h"

namespace vitrel
{
namespace io
{

/// Narrow or wide text, kept in the width it was built with. The binary operations always use the
/// narrow text as lowercase hex.
class CStringAttribute : public IAttribute
{
public:
    CStringAttribute(const char* name, const char* text, bool flag);
    CStringAttribute(const char* name, const wchar_t* text, bool flag);

    int getInt() override;
    float getFloat() override;
    bool getBool() override;
    core::stringc getString() override;
    core::stringw getStringW() override;
    void getBinary(void* out, int maxSize) override;
    void setInt(int value) override;
    void setFloat(float value) override;
    void setString(const char* text) override;
    void setString(const wchar_t* text) override;
    void setBinary(const void* data, int size) override;
    E_ATTRIBUTE_VALUE_TYPE getType() const override { return EAVT_STRING; }
    const wchar_t* getTypeString() const override { return L"string"; }

protected:
    bool m_isWide;
    core::stringc m_value;
    core::stringw m_valueW;
};

/// Bytes kept as lowercase hex text.
class CBinaryAttribute : public CStringAttribute
{
public:
    CBinaryAttribute(const char* name, const void* data, int size, bool flag);

    E_ATTRIBUTE_VALUE_TYPE getType() const override { return EAVT_BINARY; }
    const wchar_t* getTypeString() const override { return L"binary"; }
};

} // namespace io
} // namespace vitrel

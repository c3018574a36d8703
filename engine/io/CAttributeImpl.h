#pragma once

#include "engine/io/CNumbersAttribute.h"
#include "engine/io/CStringAttribute.h"
#include "engine/io/IAttribute.h"

#include <vector>

namespace vitrel
{
namespace io
{

/// "true" or "false"; the text "true" (exact case) reads as true, anything else as false.
class CBoolAttribute : public IAttribute
{
public:
    CBoolAttribute(const char* name, bool value, bool flag) : IAttribute(name, flag), m_value(value) {}

    int getInt() override { return m_value ? 1 : 0; }
    float getFloat() override { return m_value ? 1.0f : 0.0f; }
    bool getBool() override { return m_value; }
    core::stringw getStringW() override;
    void setInt(int value) override { m_value = value != 0; }
    void setFloat(float value) override { m_value = value != 0.0f; }
    void setBool(bool value) override { m_value = value; }
    using IAttribute::setString;
    void setString(const char* text) override;
    E_ATTRIBUTE_VALUE_TYPE getType() const override { return EAVT_BOOL; }
    const wchar_t* getTypeString() const override { return L"bool"; }

private:
    bool m_value;
};

/// A signed 32-bit integer; text in decimal, read back with `atoi`.
class CIntAttribute : public IAttribute
{
public:
    CIntAttribute(const char* name, int value, bool flag) : IAttribute(name, flag), m_value(value) {}

    int getInt() override { return m_value; }
    float getFloat() override { return static_cast<float>(m_value); }
    bool getBool() override { return m_value != 0; }
    core::stringw getStringW() override;
    void setInt(int value) override { m_value = value; }
    void setFloat(float value) override;
    using IAttribute::setString;
    void setString(const char* text) override;
    E_ATTRIBUTE_VALUE_TYPE getType() const override { return EAVT_INT; }
    const wchar_t* getTypeString() const override { return L"int"; }

private:
    int m_value;
};

/// A float; text in six significant digits, read back with the fast decimal parser.
class CFloatAttribute : public IAttribute
{
public:
    CFloatAttribute(const char* name, float value, bool flag) : IAttribute(name, flag), m_value(value) {}

    int getInt() override;
    float getFloat() override { return m_value; }
    bool getBool() override { return m_value != 0.0f; }
    core::stringw getStringW() override;
    void setInt(int value) override { m_value = static_cast<float>(value); }
    void setFloat(float value) override { m_value = value; }
    using IAttribute::setString;
    void setString(const char* text) override;
    E_ATTRIBUTE_VALUE_TYPE getType() const override { return EAVT_FLOAT; }
    const wchar_t* getTypeString() const override { return L"float"; }

private:
    float m_value;
};

/// A value text and a list of literals; numeric questions answer with the value's position among them.
class CEnumAttribute : public IAttribute
{
public:
    CEnumAttribute(const char* name, const char* value, const char* const* literals, bool flag);

    int getInt() override;
    float getFloat() override { return static_cast<float>(getInt()); }
    bool getBool() override { return getInt() != 0; }
    core::stringc getString() override { return m_value; }
    core::stringw getStringW() override { return core::stringc2stringw(m_value); }
    const char* getEnum() override { return m_value.c_str(); }
    void setInt(int value) override;
    void setFloat(float value) override;
    using IAttribute::setString;
    void setString(const char* text) override { m_value = text ? text : ""; }
    void setEnum(const char* value, const char* const* literals) override;
    E_ATTRIBUTE_VALUE_TYPE getType() const override { return EAVT_ENUM; }
    const wchar_t* getTypeString() const override { return L"enum"; }

    const core::stringc_vector& getLiterals() const { return m_literals; }

private:
    core::stringc m_value;
    core::stringc_vector m_literals;
};

/// A counted texture reference; its text is the texture reference form through the driver.
class CTextureAttribute : public IAttribute
{
public:
    CTextureAttribute(const char* name, const boost::intrusive_ptr<video::ITexture>& texture,
                      video::IVideoDriver* driver, bool flag);
    ~CTextureAttribute() override;

    bool getBool() override;
    boost::intrusive_ptr<video::ITexture> getTexture() override;
    core::stringc getString() override;
    core::stringw getStringW() override;
    using IAttribute::setString;
    void setString(const char* text) override;
    void setTexture(const boost::intrusive_ptr<video::ITexture>& texture) override;
    E_ATTRIBUTE_VALUE_TYPE getType() const override { return EAVT_TEXTURE; }
    const wchar_t* getTypeString() const override { return L"texture"; }

private:
    boost::intrusive_ptr<video::ITexture> m_value;
    video::IVideoDriver* m_driver;
};

/// A counted light reference; a light has no text form to read.
class CLightAttribute : public IAttribute
{
public:
    CLightAttribute(const char* name, const boost::intrusive_ptr<video::CLight>& light,
                    video::IVideoDriver* driver, bool flag);
    ~CLightAttribute() override;

    bool getBool() override;
    boost::intrusive_ptr<video::CLight> getLight() override;
    core::stringc getString() override { return core::stringc("light"); }
    core::stringw getStringW() override;
    void setLight(boost::intrusive_ptr<video::CLight> light) override;
    E_ATTRIBUTE_VALUE_TYPE getType() const override { return EAVT_LIGHT; }
    const wchar_t* getTypeString() const override { return L"light"; }

private:
    boost::intrusive_ptr<video::CLight> m_value;
    video::IVideoDriver* m_driver;
};

/// A list of wide strings; it has no text form.
class CStringWArrayAttribute : public IAttribute
{
public:
    CStringWArrayAttribute(const char* name, const core::stringw_vector& value, bool flag)
        : IAttribute(name, flag), m_value(value)
    {
    }

    core::stringw_vector getArray() override { return m_value; }
    void setArray(const core::stringw_vector& value) override { m_value = value; }
    E_ATTRIBUTE_VALUE_TYPE getType() const override { return EAVT_STRINGWARRAY; }
    const wchar_t* getTypeString() const override { return L"stringwarray"; }

private:
    core::stringw_vector m_value;
};

/// An untyped pointer, not owned. Its text form is empty; a text that names an address ("0x" and hex
/// digits) becomes the pointer's bits, any other text leaves the pointer as it is.
class CUserPointerAttribute : public IAttribute
{
public:
    CUserPointerAttribute(const char* name, void* value, bool flag) : IAttribute(name, flag), m_value(value)
    {
    }

    int getInt() override;
    bool getBool() override { return m_value != nullptr; }
    void* getUserPointer() override { return m_value; }
    void setUserPointer(void* value) override { m_value = value; }
    using IAttribute::setString;
    void setString(const char* text) override;
    E_ATTRIBUTE_VALUE_TYPE getType() const override { return EAVT_USERPOINTER; }
    const wchar_t* getTypeString() const override { return L"userPointer"; }

private:
    void* m_value;
};

} // namespace io
} // namespace vitrel

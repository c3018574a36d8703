/*
 * Implements the attribute classes whose conversions need more than a one-line body: scalars,
 * enumerations, counted texture and light references, and raw user pointers. Each object keeps one
 * typed value, and its setters and getters translate between that value and the form the caller
 * uses. Texture and light attributes also hold a reference on the video driver from construction
 * to destruction; the texture attribute passes it along whenever it turns a texture into text or
 * text into a texture.
 */
#include "engine/io/CAttributeImpl.h"

#include "engine/io/TextureReference.h"
#include "engine/io/fast_atof.h"
#include "engine/video/CLight.h"
#include "engine/video/ITexture.h"
#include "engine/video/IVideoDriver.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace vitrel
{
namespace io
{

namespace
{

void grabDriver(video::IVideoDriver* driver)
{
    if (driver)
        driver->grab();
}

void dropDriver(video::IVideoDriver* driver)
{
    if (driver)
        driver->drop();
}

} // namespace

// Scalars.

core::stringw CBoolAttribute::getStringW()
{
    return m_value ? core::stringw(L"true") : core::stringw(L"false");
}

void CBoolAttribute::setString(const char* text)
{
    // Null is tested before the string is built and reads as false, as do "1" and "True".
    m_value = text && core::stringc(text) == "true";
}

core::stringw CIntAttribute::getStringW()
{
    return core::stringc2stringw(core::int2stringc(m_value));
}

void CIntAttribute::setFloat(float value)
{
    m_value = core::truncateToInt(value);
}

void CIntAttribute::setString(const char* text)
{
    // `atoi` stops at the first character that is no digit: "12px" gives 12, "px" gives 0.
    m_value = text ? std::atoi(text) : 0;
}

int CFloatAttribute::getInt()
{
    return core::truncateToInt(m_value);
}

core::stringw CFloatAttribute::getStringW()
{
    return core::stringc2stringw(core::float2stringc(m_value));
}

void CFloatAttribute::setString(const char* text)
{
    m_value = text ? core::fast_atof(text) : 0.0f;
}

// Enumerations.

CEnumAttribute::CEnumAttribute(const char* name, const char* value, const char* const* literals, bool flag)
    : IAttribute(name, flag)
{
    setEnum(value, literals);
}

int CEnumAttribute::getInt()
{
    for (std::size_t i = 0; i < m_literals.size(); ++i)
    {
        // Case is ignored here, so "Linear" finds the literal "linear"; the first match gives the
        // position.
        if (strcasecmp(m_literals[i].c_str(), m_value.c_str()) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

void CEnumAttribute::setInt(int value)
{
    // A position outside the list clears the text instead of keeping the former value.
    if (value >= 0 && static_cast<std::size_t>(value) < m_literals.size())
        m_value = m_literals[static_cast<std::size_t>(value)];
    else
        m_value.clear();
}

void CEnumAttribute::setFloat(float value)
{
    setInt(core::truncateToInt(value));
}

void CEnumAttribute::setEnum(const char* value, const char* const* literals)
{
    // The array must end with a null pointer. A null array adds nothing and leaves the literals
    // already held in place.
    for (const char* const* literal = literals; literal && *literal; ++literal)
        m_literals.push_back(core::stringc(*literal));
    setString(value);
}

// References.

CTextureAttribute::CTextureAttribute(const char* name, const boost::intrusive_ptr<video::ITexture>& texture,
                                     video::IVideoDriver* driver, bool flag)
    : IAttribute(name, flag), m_value(texture), m_driver(driver)
{
    grabDriver(m_driver);
}

CTextureAttribute::~CTextureAttribute()
{
    // The texture goes first, so the driver is still held should this be the texture's last
    // reference.
    m_value = nullptr;
    dropDriver(m_driver);
}

bool CTextureAttribute::getBool()
{
    return m_value != nullptr;
}

boost::intrusive_ptr<video::ITexture> CTextureAttribute::getTexture()
{
    return m_value;
}

core::stringc CTextureAttribute::getString()
{
    return toString(m_value, m_driver);
}

core::stringw CTextureAttribute::getStringW()
{
    return core::stringc2stringw(getString());
}

void CTextureAttribute::setString(const char* text)
{
    // Null and empty text both mean "no texture" and are settled without asking the driver.
    if (!text || !*text)
        m_value = nullptr;
    else
        m_value = fromString(core::stringc(text), m_driver);
}

void CTextureAttribute::setTexture(const boost::intrusive_ptr<video::ITexture>& texture)
{
    m_value = texture;
}

CLightAttribute::CLightAttribute(const char* name, const boost::intrusive_ptr<video::CLight>& light,
                                 video::IVideoDriver* driver, bool flag)
    : IAttribute(name, flag), m_value(light), m_driver(driver)
{
    grabDriver(m_driver);
}

CLightAttribute::~CLightAttribute()
{
    m_value = nullptr;
    dropDriver(m_driver);
}

bool CLightAttribute::getBool()
{
    return m_value != nullptr;
}

boost::intrusive_ptr<video::CLight> CLightAttribute::getLight()
{
    return m_value;
}

core::stringw CLightAttribute::getStringW()
{
    // The wide text is empty when no light is held.
    return m_value ? core::stringw(L"light") : core::stringw();
}

void CLightAttribute::setLight(boost::intrusive_ptr<video::CLight> light)
{
    m_value = light;
}

void CUserPointerAttribute::setString(const char* text)
{
    // "0x" and hex digits, read as far as they go, are the pointer's bits; other text changes
    // nothing. Nothing in the engine follows such a pointer: it is the user's to interpret.
    if (!text || text[0] != '0' || text[1] != 'x' || !std::isxdigit(static_cast<unsigned char>(text[2])))
        return;
    std::uintptr_t bits = 0;
    // "0x1F" gives 0 * 16 + 1 = 1, then 1 * 16 + 15 = 31. Digits beyond the pointer's width push
    // the leading ones out at the top.
    for (const char* p = text + 2; std::isxdigit(static_cast<unsigned char>(*p)); ++p)
    {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
        bits = bits * 16 + static_cast<std::uintptr_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    m_value = reinterpret_cast<void*>(bits);
}

int CUserPointerAttribute::getInt()
{
    // Only the low 32 bits are kept: on a 64-bit platform 0x100000002 answers 2.
    return static_cast<int>(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(m_value)));
}

} // namespace io
} // namespace vitrel

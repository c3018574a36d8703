/*
 * Checks three text parsers with tables of rows: the GL version, the GLSL version with its token,
 * and the extension list matched against known names. Malformed, empty and null texts sit beside
 * good ones because they too must give defined results. Some outputs start with junk, so a parser
 * that leaves them untouched is caught.
 */
#include "engine/video/GLVersionParse.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace vitrel::video::detail;

TEST(GLVersionParse, GLVersionTexts)
{
    struct Case
    {
        const char* text;
        std::uint32_t version;
    };
    // The result is major x 100 + minor, so "ES 3.2" gives 302. A major number with no dot and
    // minor part gives 0.
    const Case cases[] = {
        {"OpenGL ES 2.0 build 1.2", 200},
        {"OpenGL ES-CM 1.1 vendor", 101},
        {"OpenGL ES 3.2 Mesa 23.2.1-1", 302},
        {"2.1", 201},
        {"OpenGL ES", 0},
        {"", 0},
        {nullptr, 0},
        {"OpenGL ES 3", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseGLVersion(c.text), c.version) << (c.text ? c.text : "(null)");
}

TEST(GLVersionParse, GLSLVersionTokens)
{
    struct Case
    {
        const char* text;
        bool ok;
        std::uint32_t number;
        const char* token;
    };
    // The token keeps the text as written, and "x.00" shows that it can be filled even when
    // parsing fails.
    const Case cases[] = {
        {"OpenGL ES GLSL ES 3.20", true, 302, "3.20"},
        {"1.00", true, 100, "1.00"},
        {"OpenGL ES GLSL ES 1.00 build 7", true, 100, "1.00"},
        {"1.05", true, 101, "1.05"}, // the fraction x 10 is rounded up
        {"0.90", true, 9, "0.90"},
        {".100", false, 0, ""},
        {"no version", false, 0, ""},
        {"GLSL x.00", false, 0, "x.00"},
        {nullptr, false, 0, ""},
    };
    for (const Case& c : cases)
    {
        // Preset to a value no row expects, so the failing rows prove that the parser itself
        // writes 0.
        std::uint32_t number = 77;
        vitrel::core::stringc token;
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(parseGLSLVersion(c.text, number, token), c.ok);
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(token, c.token);
    }
}

TEST(GLVersionParse, ExtensionStrings)
{
    const char* const names[] = {"GL_A", "GL_AB", "GL_C", nullptr};
    struct Case
    {
        const char* text;
        std::vector<bool> set;
        std::size_t listed;
    };
    const Case cases[] = {
        {"GL_A GL_C", {true, false, true}, 2},
        {"GL_C GL_AB ", {false, true, true}, 2}, // trailing blank
        {"GL_AB", {false, true, false}, 1},      // the last name, no blank after it; no prefix match
        {"", {false, false, false}, 0},
        {nullptr, {false, false, false}, 0},
        {"GL_A GL_A", {true, false, false}, 2},        // repeated
        {"GL_X GL_ABC GL_", {false, false, false}, 3}, // unknown names are listed only
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        // One stale true flag: the parser must resize to the 3 names and clear what was there.
        std::vector<bool> set{true};
        std::vector<vitrel::core::stringc> listed;
        parseExtensionString(c.text, names, 3, set, listed);
        EXPECT_EQ(set, c.set);
        EXPECT_EQ(listed.size(), c.listed);
    }
}

} // namespace

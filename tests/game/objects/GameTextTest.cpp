/*
 * Tests integer printing, digit grouping, and the UTF-8 rewriting of case and accents, part of
 * which depends on the game language. The fixture installs a source that reads g_language, and a
 * test sets that through language() before it calls a language-dependent function. Where a length
 * limit is under test, the buffer is allocated to exactly that limit, so an overrun leaves the
 * allocation.
 */
#include "game/objects/GameText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

namespace
{

// Neither the fixture's constructor nor its destructor resets this, so a value lasts into the next
// test.
int g_language = -1;

/// Sets the language that the text functions read, and restores the default afterwards.
class GameTextTest : public testing::Test
{
protected:
    GameTextTest()
    {
        SetGameLanguageSource([] { return g_language; });
    }
    ~GameTextTest() override { SetGameLanguageSource(nullptr); }

    static void language(int id) { g_language = id; }
};

/// Runs a rewriter on an exact-size heap copy, so that a read or write past the text shows.
std::string rewrite(void (*rewriter)(char*), const std::string& text)
{
    std::unique_ptr<char[]> copy(new char[text.size() + 1]);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    rewriter(copy.get());
    // The result is read up to the first zero byte, so a rewriter may shorten the text in place.
    return copy.get();
}

TEST_F(GameTextTest, Itoa)
{
    struct Case
    {
        int value;
        const char* text;
    };
    const Case cases[] = {
        {-305, "-305"}, {0, "0"}, {7, "7"}, {2147483647, "2147483647"}, {INT_MIN, "-2147483648"}};
    for (const Case& c : cases)
    {
        // The longest value, -2147483648, takes 11 characters plus the terminator.
        char out[12];
        EXPECT_EQ(itoa(c.value, out), static_cast<int>(std::strlen(c.text)));
        EXPECT_STREQ(out, c.text);
    }
}

TEST_F(GameTextTest, FormatNumberByLanguage)
{
    struct Case
    {
        int language;
        int value;
        bool group;
        const char* text;
    };
    // Grouping starts at different sizes: English and Italian group 1000, Japanese leaves 9999
    // whole but groups 10000, and French leaves 1234 whole. Korean and Russian print plain digits,
    // and so do negative numbers even with group set.
    const Case cases[] = {
        {ELANG_DE, 1234567, true, "1.234.567"},   {ELANG_EN, 1234567, true, "1,234,567"},
        {ELANG_FR, 1234, true, "1234"},           {ELANG_FR, 12345, true, "12 345"},
        {ELANG_KR, 1234567, true, "1234567"},     {ELANG_EN, 999, true, "999"},
        {ELANG_EN, 1000, true, "1,000"},          {ELANG_IT, 1000, true, "1 000"},
        {ELANG_JP, 9999, true, "9999"},           {ELANG_JP, 10000, true, "10,000"},
        {ELANG_SP, 100000, true, "100 000"},      {ELANG_RU, 1234567, true, "1234567"},
        {ELANG_DE, 1234567, false, "1234567"},    {ELANG_EN, -1234567, true, "-1234567"},
        {ELANG_EN, INT_MIN, true, "-2147483648"}, {ELANG_EN, INT_MAX, true, "2,147,483,647"},
        {-1, 1234567, true, "1,234,567"}, // a language not chosen yet reads as English
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        language(c.language);
        char buf[33];
        FormatNumber(buf, c.value, 32, c.group);
        EXPECT_STREQ(buf, c.text);
    }
}

TEST_F(GameTextTest, FormatNumberNeverWritesPastItsBuffer)
{
    language(ELANG_EN);
    struct Case
    {
        int value;
        bool group;
        int bufLen;
        const char* text;
    };
    // Separators count towards the limit and the terminator does not: 1,234,567 needs 9, and with
    // 8 the result is an empty string, not a cut number.
    const Case cases[] = {
        {1234567, true, 9, "1,234,567"},
        {1234567, true, 8, ""},
        {123456, false, 6, "123456"},
        {123456, false, 5, ""},
        {INT_MIN, false, 11, "-2147483648"},
        {INT_MIN, false, 10, ""},
        {0, false, 0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.value << " in " << c.bufLen);
        std::unique_ptr<char[]> buf(new char[static_cast<std::size_t>(c.bufLen) + 1]);
        // With no zero byte in the buffer beforehand, the empty results pass only if FormatNumber
        // writes the terminator itself, even at length 0.
        std::memset(buf.get(), 'X', static_cast<std::size_t>(c.bufLen) + 1);
        FormatNumber(buf.get(), c.value, c.bufLen, c.group);
        EXPECT_STREQ(buf.get(), c.text);
    }
    // A negative length writes nothing at all.
    char guard = 'X';
    FormatNumber(&guard, 5, -1, true);
    EXPECT_EQ(guard, 'X');
}

TEST_F(GameTextTest, UpperCaseAndAccentsByLanguage)
{
    struct Case
    {
        int language;
        const char* source;
        bool upper;
        const char* text;
    };
    // French loses the accent of a capital even without upper, while English keeps accents and
    // Japanese leaves the text as it is. Literals are split after an escape because the c of
    // "cole" would otherwise be read as another hex digit.
    const Case cases[] = {
        {ELANG_FR,
         "\xC3\x89"
         "cole",
         false, "Ecole"},
        {ELANG_FR,
         "\xC3\x89"
         "cole",
         true, "ECOLE"},
        {ELANG_FR, "\xC3\xA9t\xC3\xA9", true, "ETE"},
        {ELANG_EN,
         "\xC3\xA9"
         "cole",
         true,
         "\xC3\x89"
         "COLE"},
        {ELANG_EN,
         "\xC3\x89"
         "cole",
         false,
         "\xC3\x89"
         "cole"},
        {ELANG_JP,
         "\xC3\xA9"
         "cole",
         true,
         "\xC3\xA9"
         "cole"},
        {ELANG_TW, "abc", true, "abc"},
        {ELANG_BR, "abc", true, "ABC"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        language(c.language);
        char out[32];
        GXCharToChar(out, sizeof out, c.source, c.upper);
        EXPECT_STREQ(out, c.text);
    }
}

TEST_F(GameTextTest, GXCharToCharCutsAtACharacterBoundary)
{
    language(ELANG_EN);
    const char* source = "a\xC3\xA9"
                         "b";
    struct Case
    {
        std::size_t size;
        const char* text;
    };
    // The size includes the terminator, unlike FormatNumber's. Size 3 has room for A and one more
    // byte, but the accented letter needs two, so it is dropped whole.
    const Case cases[] = {{5, "A\xC3\x89"
                              "B"},
                          {4, "A\xC3\x89"},
                          {3, "A"},
                          {2, "A"},
                          {1, ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        std::unique_ptr<char[]> out(new char[c.size]);
        GXCharToChar(out.get(), c.size, source, true);
        EXPECT_STREQ(out.get(), c.text);
    }
}

TEST_F(GameTextTest, RewritingHandlesEveryByteSequence)
{
    struct Case
    {
        const char* name;
        std::string source;
        std::string upper;
    };
    // In the two-byte row A0 becomes 80 and BD becomes 9D, each 0x20 lower, while BF and 9F stay.
    // Cut or stray sequences pass through unchanged, and a plain letter after them is still
    // raised.
    const Case cases[] = {
        {"ascii", "abz AZ{", "ABZ AZ{"},
        {"two-byte", "\xC3\xA0\xC3\xBD", "\xC3\x80\xC3\x9D"},
        {"beyond the rule", "\xC3\xBF\xC3\x9F", "\xC3\xBF\xC3\x9F"},
        {"euro sign", "\xE2\x82\xAC", "\xE2\x82\xAC"},
        {"lead byte at the end", "a\xC3", "A\xC3"},
        {"three-byte lead cut short", "a\xE2\x82", "A\xE2\x82"},
        {"lead without continuation",
         "\xC3"
         "a",
         "\xC3"
         "A"},
        {"lone continuation", "\x80z\xBF", "\x80Z\xBF"},
        {"four-byte sequence", "\xF0\x9F\x98\x80q", "\xF0\x9F\x98\x80Q"},
        {"bytes F8 to FF", "\xF8\xFE\xFFx", "\xF8\xFE\xFFX"},
        {"over-long terminator", "\xC0\x80y", "\xC0\x80Y"},
        {"empty", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rewrite(ToUpperUTF8, c.source), c.upper);
    }

    // Each replaced pair shrinks to one byte, so 22 bytes become 12; the final pair, C3 81, is not
    // replaced and stays.
    EXPECT_EQ(rewrite(RemoveUppercaseAccentsUTF8,
                      "\xC3\x80\xC3\x82\xC3\x87\xC3\x88\xC3\x8B\xC3\x8E\xC3\x8F\xC3\x94\xC3"
                      "\x98\xC3\x99\xC3\x81"),
              "AACEEIIOUU\xC3\x81");
}

} // namespace

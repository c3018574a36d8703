/*
 * Checks the string type and what is built on it. Short texts live inside the object and longer
 * ones on the heap, and the tests cross that border in both directions while comparing contents.
 * They also pin the cached case-insensitive hash, the UTF-8 decoder and encoder, and the
 * operations that count characters instead of bytes. The cache at the end hands out one permanent
 * string per exact text, so equal texts can be compared by pointer.
 */
#include "flashrt/permanent_string_cache.h"
#include "flashrt/rt_string.h"

#include <gtest/gtest.h>

#include <string>

using flashrt::rt_string;
using flashrt::rt_stringi;

TEST(RtString, KeepsFourteenCharactersInlineAndMovesBetweenForms)
{
    rt_string s("abcdefghijklmn");
    ASSERT_EQ(s.length(), 14);
    const char* inline_text = s.c_str();
    // Inline text lives inside the object itself.
    EXPECT_TRUE(inline_text >= reinterpret_cast<const char*>(&s) &&
                inline_text < reinterpret_cast<const char*>(&s) + sizeof(s));

    // The fifteenth character no longer fits inline, so the text moves to the heap and a pointer
    // taken earlier from c_str no longer refers to it.
    s += "o";
    EXPECT_EQ(s.length(), 15);
    EXPECT_STREQ(s.c_str(), "abcdefghijklmno");
    EXPECT_FALSE(s.c_str() >= reinterpret_cast<const char*>(&s) &&
                 s.c_str() < reinterpret_cast<const char*>(&s) + sizeof(s));

    rt_string forty(std::string(40, 'x').c_str());
    // The change is made through the raw buffer, to show that it is carried along when the string
    // is cut to the inline limit.
    forty.get_buffer()[0] = 'a';
    forty.resize(14);
    EXPECT_STREQ(forty.c_str(), "axxxxxxxxxxxxx");
    // After growing, only the first 14 characters and the terminator are compared; what lies
    // between them is not pinned.
    forty.resize(30);
    EXPECT_EQ(forty.length(), 30);
    EXPECT_EQ(forty.c_str()[30], '\0');
    EXPECT_EQ(std::string(forty.c_str(), 14), "axxxxxxxxxxxxx");
}

TEST(RtString, NullAndSelfAssignmentAndAliasing)
{
    rt_string empty(nullptr);
    EXPECT_EQ(empty.length(), 0);
    EXPECT_STREQ(empty.c_str(), "");

    rt_string s("keep me");
    // Assigning null is ignored, whereas constructing from null gives an empty string.
    s = static_cast<const char*>(nullptr);
    EXPECT_STREQ(s.c_str(), "keep me");
    s = s;
    EXPECT_STREQ(s.c_str(), "keep me");

    rt_string long_text("a fairly long string that lives on the heap");
    // The new text lies inside the string's own buffer, so it has to be copied before that buffer
    // is overwritten or freed.
    long_text = long_text.c_str() + 2;
    EXPECT_STREQ(long_text.c_str(), "fairly long string that lives on the heap");
    // Appending a string to itself may move the buffer while the argument still points at the old
    // one. The length goes from 41 to 82.
    long_text += long_text.c_str();
    EXPECT_EQ(long_text.length(), 2 * 41);
}

TEST(RtString, CaseInsensitiveHashIsCachedAndCopied)
{
    EXPECT_EQ(rt_string("").get_hashi(), 5381);
    EXPECT_EQ(rt_string("Hello World").get_hashi(), rt_string("hello world").get_hashi());
    EXPECT_NE(rt_string("abc").get_hashi(), rt_string("abd").get_hashi());

    // Expected value computed by hand over the characters from last to first.
    unsigned int h = 5381;
    const char text[] = "ab";
    for (int i = 1; i >= 0; --i)
    {
        h = (h * 33) ^ static_cast<unsigned char>(text[i]);
    }
    // Only 24 bits are kept, and bit 23 becomes the sign. For "ab" the steps are 5381 × 33 ^ 'b' =
    // 177607, then 177607 × 33 ^ 'a' = 5861062, which is below 0x800000 and so stays positive.
    const int expected = static_cast<int>((h & 0xFFFFFF) << 8) >> 8;
    rt_string ab("AB");
    // The text is in capitals and the expected value was made from small letters, so the hash
    // folds case to lower.
    EXPECT_EQ(ab.get_hashi(), expected);

    rt_string copy(ab);
    EXPECT_EQ(copy.get_hashi(), expected);
    // Assigning new text must drop the hash cached for the old one.
    copy = "changed";
    EXPECT_EQ(copy.get_hashi(), rt_string("CHANGED").get_hashi());
}

TEST(RtString, PermanentFlagIsNotCopied)
{
    flashrt::permanent_string p("name");
    EXPECT_TRUE(p.is_permanent());
    rt_string copy(p);
    EXPECT_FALSE(copy.is_permanent());
    // The flag belongs to the object and not to its text, so it neither travels with a copy nor
    // goes away on assignment.
    p = rt_string("other");
    EXPECT_TRUE(p.is_permanent());
}

TEST(RtStringi, ComparesWithoutCase)
{
    EXPECT_TRUE(rt_stringi("_Root") == rt_stringi("_root"));
    EXPECT_TRUE(rt_stringi("_Root") == "_ROOT");
    EXPECT_FALSE(rt_string("_Root") == rt_string("_root"));
}

TEST(Utf8, DecodesValidAndInvalidSequences)
{
    struct Case
    {
        const char* bytes;
        std::vector<unsigned int> codes;
    };
    // Sequences of five and six bytes are accepted as well. In the first two-byte case, C3 A9
    // gives (0x03 << 6) | 0x29 = 0xE9. The literal for the stray continuation is split because a
    // hexadecimal escape would otherwise take the letter a as another digit.
    const Case cases[] = {
        {"A", {'A'}},
        {"\xC3\xA9", {0xE9}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xF8\x88\x80\x80\x80", {0x200000}},
        {"\xFC\x84\x80\x80\x80\x80", {0x4000000}},
        {"\xC3\x28", {0xFFFD, 0x28}}, // bad continuation is decoded again
        {"\xE0\x80\x80", {0xFFFD}},   // overlong
        {"\xC1\xBF", {0xFFFD}},       // overlong 2-byte
        {"\xED\xA0\x80", {0xFFFD}},   // surrogate
        {"\xEF\xBF\xBE", {0xFFFD}},   // U+FFFE
        {"\x80"
         "a",
         {0xFFFD, 'a'}}, // stray continuation
        {"\xFE\xFF", {0xFFFD, 0xFFFD}},
        {"\xE2\x82", {}}, // a zero byte inside a sequence ends the text
    };
    for (const Case& c : cases)
    {
        const char* cursor = c.bytes;
        std::vector<unsigned int> decoded;
        // The decoder moves the cursor itself and answers 0 at the end of the text.
        for (unsigned int code = flashrt::decode_next_unicode_character(&cursor); code != 0;
             code = flashrt::decode_next_unicode_character(&cursor))
        {
            decoded.push_back(code);
        }
        EXPECT_EQ(decoded, c.codes) << "input " << c.bytes;
        // The cursor must rest on the terminator, never beyond it, even when the last sequence is
        // cut short.
        EXPECT_EQ(*cursor, '\0');
    }
}

TEST(Utf8, EncodesEveryLengthAndRoundTrips)
{
    // The values sit at the borders where the encoded length changes, such as 0x7FF and 0x800. The
    // upper three-byte value is 0xFFFD because U+FFFE would decode as the replacement character
    // and not round-trip.
    const unsigned int codes[] = {0x41,     0x7FF,    0x800,     0xFFFD,    0x10000,
                                  0x1FFFFF, 0x200000, 0x3FFFFFF, 0x4000000, 0x7FFFFFFF};
    const int lengths[] = {1, 2, 3, 3, 4, 4, 5, 5, 6, 6};
    for (int i = 0; i < 10; ++i)
    {
        // Six bytes is the longest form, so the zeroed buffer always keeps a terminator for the
        // decoder.
        char buffer[8] = {};
        int index = 0;
        flashrt::encode_unicode_character(buffer, &index, codes[i]);
        EXPECT_EQ(index, lengths[i]);
        const char* cursor = buffer;
        EXPECT_EQ(flashrt::decode_next_unicode_character(&cursor), codes[i]);
    }
    char buffer[8] = {};
    int index = 0;
    // A value that needs 32 bits has no encoded form, so nothing is written and the index stays.
    flashrt::encode_unicode_character(buffer, &index, 0x80000000u);
    EXPECT_EQ(index, 0);
}

TEST(Utf8, StringOperations)
{
    rt_string s("a\xC3\xA9\xE2\x82\xAC"); // a, é, €
    EXPECT_EQ(rt_string::utf8_char_count(s.c_str(), s.length()), 3);
    EXPECT_EQ(rt_string::utf8_char_count(s.c_str(), 2), 2); // stops after the character reaching byte 2
    EXPECT_EQ(rt_string::utf8_char_count(s.c_str(), 0), 0);
    EXPECT_EQ(s.utf8_char_at(1), 0xE9u);
    // An index past the last character gives 0 instead of reading beyond the text.
    EXPECT_EQ(s.utf8_char_at(3), 0u);
    EXPECT_STREQ(s.utf8_substring(2, 2).c_str(), "");
    // The arguments are character indices, start included and end excluded, and an end past the
    // text is cut to its length.
    EXPECT_STREQ(s.utf8_substring(1, 99).c_str(), "\xC3\xA9\xE2\x82\xAC");
    EXPECT_STREQ(s.utf8_substring(0, 1).c_str(), "a");
    EXPECT_STREQ(s.utf8_substring(5, 9).c_str(), "");

    // Only ASCII letters change case; the accented capital passes through as it is.
    EXPECT_STREQ(rt_string("MiXeD \xC3\x89t\xC3\xA9").utf8_to_lower().c_str(), "mixed \xC3\x89t\xC3\xA9");
    EXPECT_STREQ(rt_string("abc\xE2\x82\xAC").utf8_to_upper().c_str(), "ABC\xE2\x82\xAC");

    const unsigned short euro[] = {0x20AC, 0};
    rt_string out("old text");
    // The result replaces what the string held before.
    rt_string::encode_utf8_from_wchar(&out, euro);
    EXPECT_STREQ(out.c_str(), "\xE2\x82\xAC");
    const unsigned short pair[] = {'x', 0xD83D, 0xDE00, 0};
    rt_string::encode_utf8_from_wchar(&out, pair);
    EXPECT_EQ(out.length(), 7); // each surrogate unit becomes its own 3-byte sequence

    rt_string appended("ab");
    appended.append_wide_char(0x20AC);
    // A zero character adds nothing, so the length never counts an embedded terminator.
    appended.append_wide_char(0);
    EXPECT_STREQ(appended.c_str(), "ab\xE2\x82\xAC");
}

TEST(PermanentStringCache, InternsByExactText)
{
    flashrt::permanent_string_cache cache;
    rt_string name("label");
    const rt_string* first = cache.get_const_string(name);
    EXPECT_TRUE(first->is_permanent());
    // The cache keeps its own copy, so the caller's string may change or go away.
    EXPECT_NE(first, &name);
    EXPECT_EQ(cache.get_const_string(rt_string("label")), first);
    const rt_string* other_case = cache.get_const_string(rt_string("LABEL"));
    EXPECT_NE(other_case, first);
    // Texts that differ only in case share a hash, so an equal hash alone must not count as a
    // match.
    EXPECT_EQ(other_case->get_hashi(), first->get_hashi());
    EXPECT_EQ(cache.size(), 2);
}

TEST(PermanentStringCache, OneByteTextsShareTheInternedCopies)
{
    flashrt::permanent_string_cache cache;
    // Made through the short path first, then the general one, and the other way round.
    const rt_string* v = cache.get_one_byte_string("v");
    EXPECT_EQ(cache.get_const_string(rt_string("v")), v);
    const rt_string* upper = cache.get_const_string(rt_string("V"));
    EXPECT_EQ(cache.get_one_byte_string("V"), upper);
    EXPECT_NE(upper, v);
    const rt_string* empty = cache.get_one_byte_string("");
    EXPECT_EQ(empty->length(), 0);
    EXPECT_EQ(cache.get_const_string(rt_string("")), empty);
    // Where char is signed this byte is negative, so it has to be treated as unsigned before it
    // can select anything.
    const rt_string* high = cache.get_one_byte_string("\xff");
    EXPECT_EQ(high->length(), 1);
    EXPECT_EQ(static_cast<unsigned char>(high->c_str()[0]), 0xFF);
    EXPECT_EQ(cache.get_one_byte_string("v"), v);
    // Seven further lookups after the first added only three entries, one for each distinct text.
    EXPECT_EQ(cache.size(), 4);
}

/*
 * Checks the helpers under the online code: number and field parsing, the replaceable clock, debug
 * output, file handles and the request codec. Many tests run a table of inputs against expected
 * results. File tests share a fixture that creates a temporary folder and installs it as the
 * global data path, to which file names are appended. Codec tests compare the encoder with fixed
 * vectors and with DecodeBlob, an inverse that looks characters up through the same alphabet
 * function.
 */
#include "extern/Zentra/src/Online/Common/Porting.h"

#include "LoopbackServer.h"
#include "tools/TempFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

namespace
{

// The encoder returns a new[] array that the caller must free. It is given a length, so zero bytes
// in the input are encoded like others.
std::string Encode(const std::string& bytes)
{
    std::unique_ptr<char[]> blob(SSEncDec_ByteArray2Blob(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                         static_cast<int>(bytes.size())));
    return blob.get();
}

TEST(ZentraPorting, ItoaWritesDigitsOfEveryBase)
{
    // INT_MIN is included because its positive counterpart does not fit in an int.
    struct Case
    {
        int value;
        int base;
        const char* expected;
    } cases[] = {
        {0, 10, "0"},
        {0, 16, "0"},
        {-255, 16, "-FF"},
        {35, 36, "Z"},
        {255, 2, "11111111"},
        {1234, 10, "1234"},
        {-7, 10, "-7"},
        {INT_MIN, 10, "-2147483648"},
        {INT_MAX, 16, "7FFFFFFF"},
        // Bases that would divide by zero or never end write nothing.
        {5, 0, ""},
        {5, 1, ""},
        {5, 37, ""},
    };
    for (const Case& c : cases)
    {
        // The longest result, INT_MIN in base 2, takes a sign, 32 digits and the terminator: 34
        // bytes.
        char buffer[40];
        EXPECT_STREQ(c.expected, ZT_API_ITOA(c.value, buffer, c.base)) << c.value << " base " << c.base;
    }
}

TEST(ZentraPorting, ParseDataPicksFieldsAndTheirOffsets)
{
    // Fields count from 0, and an empty field keeps its number: in "a|bc||d" field 2 is empty and
    // field 3 is "d" at offset 6. An empty field reports -1 just like a missing one, so the offset
    // cannot tell them apart.
    struct Case
    {
        const char* text;
        char separator;
        int n;
        const char* field;
        int offset;
    } cases[] = {
        {"http://host/path", '/', 2, "host", 7},
        {"http://host/path", '/', 1, "", -1},
        {"http://host/path", '/', 0, "http:", 0},
        {"http://host/path", '/', 3, "path", 12},
        {"a|bc||d", '|', 1, "bc", 2},
        {"a|bc||d", '|', 2, "", -1},
        {"a|bc||d", '|', 3, "d", 6},
        {"a|bc||d", '|', 4, "", -1},
        {"", '|', 0, "", -1},
        {"a|b", '|', -1, "", -1},
    };
    for (const Case& c : cases)
    {
        // Prefilled to prove that a missing field overwrites the output with an empty string.
        char out[32] = "garbage";
        EXPECT_EQ(c.offset, ZT_API_PARSE_DATA(c.text, out, c.n, c.separator)) << c.text << " n=" << c.n;
        EXPECT_STREQ(c.field, out) << c.text << " n=" << c.n;
        char value[32] = "garbage";
        EXPECT_EQ(0, getValue(c.text, value, c.n, c.separator));
        EXPECT_STREQ(c.field, value);

        // The allocating form hands back an array even for a missing field, so the caller must
        // delete it whatever the offset says.
        char* copy = nullptr;
        EXPECT_EQ(c.offset, ZT_API_PARSE_DATA_NEW(c.text, &copy, c.n, c.separator));
        ASSERT_NE(nullptr, copy);
        EXPECT_STREQ(c.field, copy);
        delete[] copy;
    }
}

TEST(ZentraPorting, ParseDataCutsAFieldLongerThanTheOutput)
{
    char small[4];
    // The cut leaves three characters and the terminator in the four bytes; the offset still tells
    // where the whole field starts.
    EXPECT_EQ(2, ZT_API_PARSE_DATA("x|abcdefgh|y", small, 1, '|'));
    EXPECT_STREQ("abc", small);
    char sized[6];
    // The explicit size of 3 wins over the array's 6.
    EXPECT_EQ(0, ZT_API_PARSE_DATA("abcdefgh", sized, 0, '|', 3));
    EXPECT_STREQ("ab", sized);
}

TEST(ZentraPorting, TextHelpers)
{
    char trimmed[] = "  a b  ";
    EXPECT_STREQ("a b  ", ZT_API_STRTRIM(trimmed));
    char blanks[] = "   ";
    EXPECT_STREQ("", ZT_API_STRTRIM(blanks));

    char lower[16];
    // '@' and '[' are the ASCII neighbours of 'A' and 'Z', so a range check that is off by one
    // would change them.
    ZT_API_TOLOWER("AbZ-9@[", lower);
    EXPECT_STREQ("abz-9@[", lower);
    ZT_API_TOLOWER(nullptr, lower);
    ZT_API_TOLOWER("A", nullptr);

    EXPECT_EQ(nullptr, ZT_API_STRNEW(nullptr));
    std::unique_ptr<char[]> copy(ZT_API_STRNEW("abc"));
    EXPECT_STREQ("abc", copy.get());
    EXPECT_EQ(0, ZT_API_STRLEN(nullptr));
    EXPECT_EQ(3, ZT_API_STRLEN("abc"));
    EXPECT_EQ(-12, ZT_API_ATOI("  -12x"));
}

TEST(ZentraPorting, RandomAddsTheSignedBytesOfTheText)
{
    // Without this call the first use below would do the seeding and undo srand(7).
    ZT_API_GET_RANDOM(nullptr); // seeds once
    std::srand(7);
    int plain = std::rand();
    int second = std::rand();
    std::srand(7);
    // 97 + 98 - 1 = 194 is added to the next rand() value, as 0xFF counts as -1. Each call takes
    // one rand(), so the empty text returns the second value unchanged.
    EXPECT_EQ(plain + 'a' + 'b' - 1, ZT_API_GET_RANDOM("ab\xff"));
    EXPECT_EQ(second, ZT_API_GET_RANDOM(""));
}

TEST(ZentraPorting, TimeComesFromTheInstalledClock)
{
    ZT_API_SET_TIME_SOURCE(&FakeClock::Read);
    FakeClock::Now() = 123456;
    EXPECT_EQ(123456, ZT_API_GET_TIME());
    ZT_API_SET_TIME_SOURCE(nullptr);
    int a = ZT_API_GET_TIME();
    EXPECT_GE(ZT_API_GET_TIME(), a);
}

TEST(ZentraPorting, DebugOutHandlesOnlyDAndS)
{
    testing::internal::CaptureStdout();
    ZT_DEBUG_OUT("%d %s %x", 5, static_cast<const char*>(nullptr));
    // An unknown letter loses its percent sign and takes no argument, so %q prints q. In %%d the
    // first sign is dropped and the second still forms %d, which prints the 8.
    ZT_DEBUG_OUT("[%s|%d|%q%%d]", "t", -3, 8);
    EXPECT_EQ("5  x\n[t|-3|q8]\n", testing::internal::GetCapturedStdout());
}

TEST(ZentraPorting, DebugOutCutsAnOverlongLine)
{
    std::string huge(100000, 'q');
    testing::internal::CaptureStdout();
    ZT_DEBUG_OUT("<%s>", huge.c_str());
    std::string out = testing::internal::GetCapturedStdout();
    // The limit includes the newline: '<', 81918 times 'q' and '\n' make 81920, and the closing
    // '>' is lost.
    ASSERT_EQ(81920u, out.size());
    EXPECT_EQ('<', out[0]);
    EXPECT_EQ('q', out[81918]);
    EXPECT_EQ('\n', out[81919]);
}

class ZentraPortingFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        testsupport::TempPattern pattern{"zentra_files_"};
        ASSERT_NE(nullptr, mkdtemp(pattern));
        // mkdtemp has written the real folder name into the pattern. The slash is needed because
        // the helpers add none.
        m_folder = std::string(pattern) + "/";
        ZT_API_SET_APP_PATH(m_folder.c_str());
    }
    void TearDown() override
    {
        ZT_API_SET_APP_PATH(nullptr);
        std::string command = "rm -rf '" + m_folder + "'";
        EXPECT_EQ(0, std::system(command.c_str()));
    }
    std::string m_folder;
};

TEST_F(ZentraPortingFiles, EightSlotsAndTheFreedHandleIsReused)
{
    int handles[8];
    // Handles run from 1 to 8, which leaves 0 to mean failure, as the ninth open shows.
    for (int i = 0; i < 8; ++i)
    {
        handles[i] = ZT_API_FILE_OPEN(("f" + std::to_string(i)).c_str(), "wb");
        EXPECT_EQ(i + 1, handles[i]);
    }
    EXPECT_EQ(0, ZT_API_FILE_OPEN("ninth", "wb"));
    ZT_API_FILE_CLOSE(3);
    EXPECT_EQ(3, ZT_API_FILE_OPEN("again", "wb"));
    // The slots are global, so files left open here would use up handles the later tests need.
    for (int handle = 1; handle <= 8; ++handle)
        ZT_API_FILE_CLOSE(handle);
}

TEST_F(ZentraPortingFiles, WriteReadAndLengthThroughTheDataFolder)
{
    int out = ZT_API_FILE_OPEN("data.bin", "wb");
    ASSERT_NE(0, out);
    const char bytes[] = {'a', 0, 'b', 'c', 0};
    EXPECT_EQ(5u, ZT_API_FILE_WRITE(bytes, 1, 5, out));
    ZT_API_FILE_CLOSE(out);

    // The name is put directly after the data folder.
    FILE* direct = std::fopen((m_folder + "data.bin").c_str(), "rb");
    ASSERT_NE(nullptr, direct);
    std::fclose(direct);

    int in = ZT_API_FILE_OPEN("data.bin", "rb");
    ASSERT_NE(0, in);
    // Moves the position first: if the length query did not return to the start, the read after it
    // would get 3 bytes, not 5.
    char skip[2];
    ZT_API_FILE_READ(skip, 1, 2, in);
    EXPECT_EQ(5, ZT_API_FILE_GET_LENGTH(in));
    char back[8] = {0};
    EXPECT_EQ(5u, ZT_API_FILE_READ(back, 1, 8, in)); // positioned at the start again
    EXPECT_EQ(0, std::memcmp(bytes, back, 5));
    ZT_API_FILE_CLOSE(in);
}

TEST_F(ZentraPortingFiles, FailuresGiveHandleZero)
{
    EXPECT_EQ(0, ZT_API_FILE_OPEN("missing.txt", "rb"));
    // Folder and name make 1024 characters, which leaves no room for a terminator in 1024 bytes;
    // substr(1) brings them to 1023.
    std::string longName(1024 - m_folder.size(), 'n');
    EXPECT_EQ(0, ZT_API_FILE_OPEN(longName.c_str(), "wb"));
    EXPECT_EQ(0, ZT_API_FILE_OPEN(longName.substr(1).c_str(), "rb")); // fits; just missing
    char buffer[4];
    // Three kinds of bad handle follow: 0 from a failed open, 9 beyond the slots, and 2, in range
    // but not open.
    EXPECT_EQ(0u, ZT_API_FILE_READ(buffer, 1, 4, 0));
    EXPECT_EQ(0u, ZT_API_FILE_READ(buffer, 1, 4, 9));
    EXPECT_EQ(0u, ZT_API_FILE_WRITE(buffer, 1, 4, 2));
    ZT_API_FILE_CLOSE(-1);
}

TEST_F(ZentraPortingFiles, RenameReplacesAndRemoveDeletesBelowTheDataFolder)
{
    for (const char* name : {"new.sav", "old.sav"})
    {
        int out = ZT_API_FILE_OPEN(name, "wb");
        ASSERT_NE(0, out);
        // Each file holds the first three letters of its own name, so reading "new" from old.sav
        // proves the replacement.
        ZT_API_FILE_WRITE(name, 1, 3, out);
        ZT_API_FILE_CLOSE(out);
    }
    EXPECT_TRUE(ZT_API_FILE_RENAME("new.sav", "old.sav"));
    int in = ZT_API_FILE_OPEN("old.sav", "rb");
    ASSERT_NE(0, in);
    char back[4] = {0};
    EXPECT_EQ(3u, ZT_API_FILE_READ(back, 1, 3, in));
    ZT_API_FILE_CLOSE(in);
    EXPECT_STREQ("new", back);
    EXPECT_EQ(0, ZT_API_FILE_OPEN("new.sav", "rb"));
    EXPECT_FALSE(ZT_API_FILE_RENAME("new.sav", "other.sav"));
    EXPECT_FALSE(ZT_API_FILE_RENAME("old.sav", std::string(1024, 'n').c_str()));
    EXPECT_TRUE(ZT_API_FILE_REMOVE("old.sav"));
    EXPECT_FALSE(ZT_API_FILE_REMOVE("old.sav"));
    EXPECT_FALSE(ZT_API_FILE_RENAME(nullptr, "x"));
}

TEST(ZentraRequestCodec, KnownVectors)
{
    // Six bits make a character, lowest bits first: 0xFF gives 63, '_', and the two bits left give
    // 3, 'd'. The input is a std::string so that zero bytes keep their place.
    struct Case
    {
        std::string bytes;
        const char* encoded;
    } cases[] = {
        {"", ""},
        {std::string(1, '\0'), "aa"},
        {"\xff", "_d"},
        {"\x01\x02\x03", "biWaa"},
        {"\xff\xff\xff", "____a"},
        {"f|1|", "MXxm8b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.encoded, Encode(c.bytes)) << "input of " << c.bytes.size() << " bytes";
}

TEST(ZentraRequestCodec, LengthsFollowTheBitCount)
{
    // Above zero bytes the length is 8n / 6 rounded down, plus one: 2 bytes give 2 + 1 = 3. Three
    // bytes fill four characters exactly and still get a fifth.
    const int expected[] = {0, 2, 3, 5, 6, 7, 9, 10, 11, 13};
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(static_cast<std::size_t>(expected[n]),
                  Encode(std::string(static_cast<std::size_t>(n), 'x')).size())
            << n << " bytes";
}

TEST(ZentraRequestCodec, AlphabetIsUrlSafeAndDistinct)
{
    std::set<char> seen;
    for (int v = 0; v < 64; ++v)
    {
        char c = SSEncDec_AlphabetChar(v);
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') << c;
        seen.insert(c);
    }
    EXPECT_EQ(64u, seen.size());
}

TEST(ZentraRequestCodec, RoundTripsEveryByteAndLength)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    // Steps of 7 pass through every remainder of 3, so the input ends at each possible place
    // within a group of characters.
    for (std::size_t length = 0; length <= all.size(); length += 7)
    {
        std::string input = all.substr(all.size() - length);
        // DecodeBlob drops bits that do not fill a byte: five characters carry 30 bits, so three
        // bytes come back and six bits are ignored.
        EXPECT_EQ(input, DecodeBlob(Encode(input))) << length;
    }
    std::unique_ptr<char[]> viaString(SSEncDec_String2Blob("f|15|i|3|u|me|"));
    EXPECT_EQ("f|15|i|3|u|me|", DecodeBlob(viaString.get()));
    std::unique_ptr<char[]> empty(SSEncDec_String2Blob(""));
    EXPECT_STREQ("", empty.get());
}

} // namespace

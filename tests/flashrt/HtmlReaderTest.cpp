/*
 * Parses short HTML strings with html_reader and checks the text runs, images and attributes that
 * come out. The reader is a template over the field type, so a small recording field takes the
 * place of a real text field and copies what each append call receives. Most tests go through
 * read(), which builds a field, parses it once and returns it for inspection. Others call
 * parse_tag directly or compare the runs joined into one string. The field's height, colour and
 * font supply the base attributes that tags then alter and closing tags restore.
 */
#include "flashrt/html_reader.h"
#include "flashrt/ref_counted.h"

namespace flashrt
{
class player;
}

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

namespace
{

using flashrt::rgba;
using flashrt::rt_string;
using flashrt::smart_ptr;

/// A font that only carries what the reader changes on its copies.
class test_font : public flashrt::ref_counted
{
public:
    explicit test_font(flashrt::player*) {}
    // Copies the three style values only; the reference count belongs to each object and stays out
    // of it.
    void copy_from(const test_font* other)
    {
        m_name = other->m_name;
        m_bold = other->m_bold;
        m_italic = other->m_italic;
    }

    std::string m_name = "Base";
    bool m_bold = false;
    bool m_italic = false;
};

// One append_text call, held by value so that later changes to the reader's attributes or fonts
// cannot alter what was recorded.
struct appended
{
    std::string text;
    std::string font;
    bool bold;
    bool italic;
    int size;
    rgba color;
    bool underline;
    bool from_markup;
};

struct image_call
{
    std::string src;
    int width;
    int height;
};

/// A text field that records what the reader hands it.
class recording_field
{
public:
    typedef test_font font_type;
    // The nested type names and method signatures of this class form the interface the reader
    // template compiles against, so renaming one breaks the build.
    struct text_attributes
    {
        smart_ptr<test_font> m_font;
        int m_size = 0;
        rgba m_color;
        bool m_underline = false;
    };

    // The height becomes the base text size, so the default of 240 is the number behind the
    // expected sizes in the tests below.
    explicit recording_field(const char* text, float height = 240.0f) : m_text(text), m_height(height)
    {
        m_font = new (swf::MEMHINT_DEFAULT) test_font(nullptr);
    }

    const rt_string& get_text() const { return m_text; }
    test_font* get_font() const { return m_font.get_ptr(); }
    float get_text_height() const { return m_height; }
    // An unusual colour with alpha 4: parsed colours are expected with alpha 255, so an untouched
    // base colour cannot be mistaken for one of them.
    rgba get_text_color() const { return rgba(1, 2, 3, 4); }
    flashrt::player* get_player() const { return nullptr; }
    void append_text(const rt_string& run, text_attributes& a, bool from_markup)
    {
        // Reads the font through the attributes, so a run must arrive with a font set.
        m_runs.push_back({run.c_str(), a.m_font->m_name, a.m_font->m_bold, a.m_font->m_italic, a.m_size,
                          a.m_color, a.m_underline, from_markup});
    }
    void append_image(const rt_string& src, int width, int height)
    {
        m_images.push_back({src.c_str(), width, height});
    }

    // Ends each run with a bar so that run boundaries show: "One|\n|Two|" is three runs, the
    // middle one being a line break.
    std::string joined() const
    {
        std::string s;
        for (const appended& r : m_runs)
        {
            s += r.text + "|";
        }
        return s;
    }

    rt_string m_text;
    float m_height;
    smart_ptr<test_font> m_font;
    std::vector<appended> m_runs;
    std::vector<image_call> m_images;
};

// The reader is gone once this returns; the results live on in the returned field.
recording_field read(const char* text, float height = 240.0f)
{
    recording_field field(text, height);
    flashrt::html_reader<recording_field> reader;
    reader.parse(&field);
    return field;
}

TEST(HtmlReaderTest, RunsBreaksAndStopsFollowTheMarkup)
{
    struct Case
    {
        const char* html;
        const char* runs;
    };
    // A paragraph break appears only between paragraphs, not before the first or after the last. A
    // tag that is never closed by ">" is dropped with its contents, so "a<b" leaves just "a", and
    // an unknown tag still splits the text around it.
    const Case cases[] = {
        {"Hello", "Hello|"},
        {"<p>One</p><p>Two</p>", "One|\n|Two|"},
        {"a<b", "a|"},
        {"abc<", "abc|"},
        {"x<unknown attr='1'>y", "x|y|"},
        {"<p>A<p>B<p>C", "A|\n|B|\n|C|"},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.html);
        const recording_field f = read(c.html);
        EXPECT_EQ(f.joined(), c.runs);
        for (const appended& r : f.m_runs)
        {
            EXPECT_TRUE(r.from_markup);
        }
    }
}

TEST(HtmlReaderTest, BaseEntryCarriesTheFieldsAttributes)
{
    const recording_field f = read("Hello", 250.9f);
    ASSERT_EQ(f.m_runs.size(), 1u);
    EXPECT_EQ(f.m_runs[0].font, "Base");
    EXPECT_EQ(f.m_runs[0].size, 250); // truncated
    EXPECT_EQ(f.m_runs[0].color, rgba(1, 2, 3, 4));
    EXPECT_FALSE(f.m_runs[0].underline);
}

TEST(HtmlReaderTest, EveryClosingTagPopsAboveTheBase)
{
    // The span pushes nothing, yet its closing tag pops the bold entry, so z is already plain. The
    // later </b> finds only the base entry, which stays, and w keeps the field's attributes.
    const recording_field f = read("<b>x<span>y</span>z</b>w");
    ASSERT_EQ(f.joined(), "x|y|z|w|");
    EXPECT_TRUE(f.m_runs[0].bold);
    EXPECT_TRUE(f.m_runs[1].bold);
    EXPECT_FALSE(f.m_runs[2].bold);
    EXPECT_FALSE(f.m_runs[3].bold);

    // Tag names are matched with case: <B> pushes nothing, yet </B> pops the italic entry.
    const recording_field g = read("<i>a<B>b</B>c");
    ASSERT_EQ(g.joined(), "a|b|c|");
    EXPECT_TRUE(g.m_runs[0].italic);
    EXPECT_TRUE(g.m_runs[1].italic);
    EXPECT_FALSE(g.m_runs[1].bold);
    EXPECT_FALSE(g.m_runs[2].italic);

    // Three nested tags accumulate on one run, and three closing tags lead back to the base.
    const recording_field u = read("<u><b><i>s</i></b></u>t");
    EXPECT_TRUE(u.m_runs[0].underline && u.m_runs[0].bold && u.m_runs[0].italic);
    EXPECT_FALSE(u.m_runs[1].underline || u.m_runs[1].bold || u.m_runs[1].italic);
}

TEST(HtmlReaderTest, FontColoursFaceAndCaseOfAttributeNames)
{
    struct Case
    {
        const char* html;
        rgba color;
    };
    // With "#" the digits are hexadecimal, otherwise decimal: 255 is 0x0000FF, pure blue. Short
    // forms are not expanded, so #F00 is 0x000F00, green 15. Of longer values the low 24 bits
    // count, so #12345678 gives 34, 56, 78. An empty value leaves the colour alone.
    const Case cases[] = {
        {"<font color='#FF0000'>t", rgba(255, 0, 0, 255)},
        {"<font color='255'>t", rgba(0, 0, 255, 255)},
        {"<font color='#F00'>t", rgba(0, 15, 0, 255)},
        {"<font color='#'>t", rgba(0, 0, 0, 255)},
        {"<font color='#12345678'>t", rgba(0x34, 0x56, 0x78, 255)},
        {"<font color='#zz00ff'>t", rgba(0, 0, 255, 255)},
        {"<font color=''>t", rgba(1, 2, 3, 4)},
        {"<font color=\"#00ff00\">t", rgba(0, 255, 0, 255)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.html);
        const recording_field f = read(c.html);
        ASSERT_EQ(f.m_runs.size(), 1u);
        EXPECT_EQ(f.m_runs[0].color, c.color);
    }

    // The run after </font> is in "Base" again, which shows that the face was set on a copy and
    // not on the field's own font.
    const recording_field f = read("<font face='Arial' COLOR='#00ff00'>t</font>u");
    ASSERT_EQ(f.m_runs.size(), 2u);
    EXPECT_EQ(f.m_runs[0].font, "Arial");
    EXPECT_EQ(f.m_runs[0].color, rgba(0, 255, 0, 255));
    EXPECT_EQ(f.m_runs[1].font, "Base");
}

TEST(HtmlReaderTest, SizesAreRelativeOrAbsoluteAndSaturate)
{
    struct Case
    {
        const char* size;
        int twips;
    };
    // One point is 20 units on a base of 240: "+2" gives 240 + 40, "10" gives 10 * 20 and "150%"
    // gives 360. Zero or unreadable sizes keep 240. 107374183 * 20 is 2147483660, just above
    // INT_MAX. The negative case needs a larger number because the base is added back: -107374200
    // * 20 + 240 is -2147483760, still below INT_MIN.
    const Case cases[] = {
        {"150%", 360},
        {"+2", 280},
        {"-2", 200},
        {"10", 200},
        {"0", 240},
        {"abc", 240},
        {"-0", 240},
        // Values that would wrap a 32-bit size saturate instead.
        {"99999999999999999999999%", INT_MAX},
        {"-99999999999999999999999%", INT_MIN},
        {"+107374183", INT_MAX},
        {"-107374200", INT_MIN},
        {"4294967296", INT_MAX},
        {"99999999999999999999999", INT_MAX},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        const std::string html = std::string("<font size='") + c.size + "'>t";
        const recording_field f = read(html.c_str());
        ASSERT_EQ(f.m_runs.size(), 1u);
        EXPECT_EQ(f.m_runs[0].size, c.twips);
    }
    // Relative sizes apply to the entry on top of the stack.
    const recording_field f = read("<font size='+2'><font size='200%'>t");
    // 240 + 40 is 280, doubled to 560; applying both to the base in the other order would give
    // 520.
    EXPECT_EQ(f.m_runs[0].size, 560);
}

TEST(HtmlReaderTest, ImagesAreAppendedWithoutChangingAttributes)
{
    // Images go to their own list and add no run, while the text around them is still split in
    // two. Missing dimensions are reported as 0.
    const recording_field f = read("a<img src='icon' width='16' height='16'>b<img src='x'>");
    ASSERT_EQ(f.m_images.size(), 2u);
    EXPECT_EQ(f.m_images[0].src, "icon");
    EXPECT_EQ(f.m_images[0].width, 16);
    EXPECT_EQ(f.m_images[0].height, 16);
    EXPECT_EQ(f.m_images[1].src, "x");
    EXPECT_EQ(f.m_images[1].width, 0);
    EXPECT_EQ(f.m_images[1].height, 0);
    ASSERT_EQ(f.joined(), "a|b|");
    EXPECT_EQ(f.m_runs[1].size, 240);

    const recording_field huge = read("<img src='i' width='99999999999' height='-99999999999'>");
    ASSERT_EQ(huge.m_images.size(), 1u);
    EXPECT_EQ(huge.m_images[0].width, INT_MAX);
    EXPECT_EQ(huge.m_images[0].height, INT_MIN);
}

TEST(HtmlReaderTest, ParseTagSplitsNamesAndQuotedValues)
{
    // The text is the inside of a tag, without the angle brackets. Entries list only the keys to
    // check, so the table may hold others.
    struct Case
    {
        const char* text;
        bool result;
        std::vector<std::pair<const char*, const char*>> entries; // a null value: absent
    };
    // A closing tag yields false and no name, while a trailing slash is cut from the name. With a
    // space before the equals sign, the value is filed under an empty name and color stays absent.
    const Case cases[] = {
        {"/font", false, {{"name", nullptr}}},
        {"br/", true, {{"name", "br"}}},
        {"font color='red' size=\"3\"", true, {{"name", "font"}, {"color", "red"}, {"SIZE", "3"}}},
        {"font color ='red'", true, {{"name", "font"}, {"", "red"}, {"color", nullptr}}},
        // A value without quotes takes the next quoted text of the tag.
        {"font a=b c='d'", true, {{"a", "d"}, {"c", nullptr}}},
        // An attribute called name replaces the tag's name.
        {"font name='img'", true, {{"name", "img"}}},
        // A malformed attribute ends the list; earlier ones stay.
        {"font a='1' b=2", false, {{"a", "1"}, {"b", nullptr}}},
        {"font a='1' b='2", false, {{"a", "1"}, {"b", nullptr}}},
        {"font a='say \"hi\"'", true, {{"a", "say \"hi\""}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // A fresh table for each case, since entries left by an earlier tag would hide an absent
        // one.
        flashrt::stringi_hash<rt_string> table;
        EXPECT_EQ(flashrt::html::parse_tag(table, c.text), c.result);
        for (const auto& e : c.entries)
        {
            rt_string value;
            const bool found = table.get(flashrt::rt_stringi(e.first), &value);
            if (e.second == nullptr)
            {
                EXPECT_FALSE(found) << e.first;
            }
            else
            {
                ASSERT_TRUE(found) << e.first;
                EXPECT_STREQ(value.c_str(), e.second);
            }
        }
    }
}

TEST(HtmlReaderTest, LongTagsAreCutAt511Characters)
{
    // The closing quote lies beyond the 511 characters kept, so the attribute is malformed and the
    // font keeps its colour; the text after the tag still shows.
    std::string html = "<font color='#ff0000" + std::string(600, ' ') + "'>t";
    // Inside the tag, 19 characters precede the 600 spaces, which puts the closing quote at
    // character 620.
    const recording_field f = read(html.c_str());
    ASSERT_EQ(f.joined(), "t|");
    EXPECT_EQ(f.m_runs[0].color, rgba(1, 2, 3, 4));
}

TEST(HtmlReaderTest, RandomMarkupNeitherCrashesNorRunsAway)
{
    const char alphabet[] = "<>/=\"' #%+-0123456789abfipuimgsrcolzeFONT\n";
    // The fixed seed makes a failing input come up again on the next run.
    std::mt19937 rng(52);
    for (int i = 0; i < 3000; ++i)
    {
        std::string text;
        const int length = static_cast<int>(rng() % 120);
        for (int k = 0; k < length; ++k)
        {
            // The subtraction keeps the terminating zero of the array out of the choice.
            text += alphabet[rng() % (sizeof(alphabet) - 1)];
        }
        const recording_field f = read(text.c_str());
        std::size_t total = 0;
        for (const appended& r : f.m_runs)
        {
            total += r.text.size();
        }
        // Text comes from the input except for line breaks made by tags, which are runs of one
        // character, so one extra character per run bounds the output.
        EXPECT_LE(total, text.size() + f.m_runs.size());
    }
}

} // namespace

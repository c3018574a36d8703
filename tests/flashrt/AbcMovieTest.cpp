/*
 * Checks how a movie's ABC block gives a character its class: SymbolClass ties a character id to a
 * class name, the block supplies traits and constructor, and instanciate_class brings the two
 * together. The first tests write the tags by hand and look at members, returned methods and the
 * log. The last one has haxe compile real sources, takes the tags apart with a small reader of its
 * own, parses the block alone and then plays the whole movie. It is skipped where haxe is not
 * installed.
 */
#include "AbcTestSupport.h"

#include "flashrt/flashrt_player.h"
#include "flashrt/root.h"
#include "flashrt/sprite_instance.h"
#include "tools/TempFolder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

using namespace abc_test;
using flashrt::abc_def;
using flashrt::as_3_function;
using flashrt::as_value;
using flashrt::movie_def_impl;
using flashrt::root;
using flashrt::rt_string;
using flashrt::rt_stringi;
using flashrt::smart_ptr;
using testsupport::SwfWriter;

namespace
{

/// A display object with a chosen character id and no parent.
class id_clip : public flashrt::character
{
public:
    // The id decides which class instanciate_class looks for. The tests pass -1 to get the class
    // that SymbolClass binds to id 0, the root.
    id_clip(flashrt::player* owner, int id) : flashrt::character(owner, nullptr, id, KIND_SPRITE) {}
};

class AbcMovieTest : public movie_test::movie_fixture
{
protected:
    /// A movie binding id 0 to "Main", whose first class has `traits` and runs `code`.
    smart_ptr<movie_def_impl> class_movie(one_class_block& block, const AbcCode& code)
    {
        // The block is turned into bytes here, so its names, traits, methods and bodies must be
        // complete before the call.
        SwfWriter tags;
        testsupport::writeSymbolClass(tags, {{0, "Main"}});
        testsupport::writeDoAbc(tags, "frame1", block.bytes(code.bytes()));
        return load(tags);
    }

    smart_ptr<root> m_root;
};

} // namespace

TEST_F(AbcMovieTest, RootClassConstructorRunsWhenTheRootIsConstructed)
{
    one_class_block block;
    block.class_name = block.name("Main");
    // Names and strings become pool indices, and the code below carries those indices as operands.
    const std::uint32_t trace = block.name("trace");
    const std::uint32_t hi = block.block.addString("hi");
    AbcTrait count;
    count.name = block.name("count");
    // Kind 0 is a slot, preset to 0; kind 1 is a method, whose index points into the method table.
    count.kind = 0;
    AbcTrait bump;
    bump.name = block.name("bump");
    bump.kind = 1;
    bump.index = 1;
    block.traits = {count, bump};
    // Method 0 is the constructor and 1 is bump; the trait's index and the body's method number
    // both refer to the second entry.
    block.block.methods.resize(2);
    AbcBody bump_body;
    bump_body.method = 1;
    bump_body.code = {0x47};
    block.block.bodies.push_back(bump_body);
    AbcCode code;
    // Calls trace with one argument, the string hi, and returns. It leaves count alone, so the 0
    // checked below comes from the trait.
    code.op(0xD0).op(0x30).op(0x5D).u30(trace).op(0x2C).u30(hi).op(0x4F).u30(trace).u30(1).op(0x47);

    smart_ptr<movie_def_impl> def = class_movie(block, code);
    ASSERT_NE(def->get_abc(), nullptr);
    m_root = def->create_instance();
    m_root->advance(1.0f / 30.0f, false);

    EXPECT_EQ(count_logged("hi\n"), 1);
    flashrt::character* movie = m_root->get_root_movie();
    const as_value count_value = script_test::member(movie, "count");
    EXPECT_TRUE(count_value.is_number());
    EXPECT_EQ(count_value.to_number(), 0);
    // The member is the block's own function object, not a copy made for this character.
    EXPECT_EQ(script_test::member(movie, "bump").to_object(), def->get_abc()->get_method(1));

    // A second root of the same movie runs the registered constructor again.
    smart_ptr<root> again = def->create_instance();
    again->advance(1.0f / 30.0f, false);
    // The log still holds the line of the first root, hence 2.
    EXPECT_EQ(count_logged("hi\n"), 2);
}

TEST_F(AbcMovieTest, TraitKindsPresetTheMembersOfTheCharacter)
{
    one_class_block block;
    block.block.methods.resize(2);
    std::vector<AbcTrait> traits;
    const char* names[] = {"slot", "method", "getter", "setter", "klass", "func", "konst", "odd", "stray"};
    // One trait per kind, 0 to 7, named by the entry at the same place in the list. They share
    // index 1, a method that exists, so a kind that sets no member is passed over for its kind and
    // not for a bad index.
    for (int kind = 0; kind <= 7; ++kind)
    {
        AbcTrait t;
        t.name = block.name(names[kind]);
        t.kind = static_cast<std::uint8_t>(kind);
        t.index = 1;
        traits.push_back(t);
    }
    AbcTrait stray;
    stray.name = block.name("stray");
    stray.kind = 1;
    stray.index = 9; // outside the method table
    traits.push_back(stray);
    AbcTrait nameless;
    nameless.name = 77; // outside the multiname pool: the empty name
    nameless.kind = 0;
    traits.push_back(nameless);
    block.traits = traits;
    AbcCode code;
    code.op(0x47);
    smart_ptr<movie_def_impl> def = class_movie(block, code);
    ASSERT_NE(def->get_abc(), nullptr);
    as_3_function* method = def->get_abc()->get_method(1);

    // There is no root here: instanciate_class is called directly on a clip, so the members seen
    // below come from the traits and not from a played movie.
    smart_ptr<id_clip> clip = new (swf::MEMHINT_DEFAULT) id_clip(get_player(), -1);
    // The return value is the class's constructor, method 0; the members are in place by then.
    EXPECT_EQ(def->instanciate_class(clip.get_ptr()), def->get_abc()->get_method(0));
    EXPECT_EQ(script_test::member(clip.get_ptr(), "slot").to_number(), 0);
    EXPECT_EQ(script_test::member(clip.get_ptr(), "konst").to_number(), 0);
    // Getter and setter traits give the plain function object, just as a method trait does.
    for (const char* name : {"method", "getter", "setter"})
    {
        EXPECT_EQ(script_test::member(clip.get_ptr(), name).to_object(), method) << name;
    }
    // klass, func and odd have a valid index but kinds 4, 5 and 7, which set nothing; stray is of
    // kind 1, but its index 9 is past the 2 methods.
    for (const char* name : {"klass", "func", "odd", "stray"})
    {
        EXPECT_TRUE(script_test::member(clip.get_ptr(), name).is_undefined()) << name;
    }

    // No symbol class for the id: null, and no member set.
    smart_ptr<id_clip> unbound = new (swf::MEMHINT_DEFAULT) id_clip(get_player(), 3);
    EXPECT_EQ(def->instanciate_class(unbound.get_ptr()), nullptr);
    as_value none;
    // A false return tells a member that was not set from one that is set to undefined.
    EXPECT_FALSE(unbound->get_member(rt_stringi("slot"), &none));
}

TEST_F(AbcMovieTest, SymbolClassIdBeyondTheInstanceListGivesNoClass)
{
    one_class_block block;
    AbcCode code;
    code.op(0x47);
    SwfWriter tags;
    // Two names are bound but the block has one class, so the entry for id 4 has no instance to go
    // with.
    testsupport::writeSymbolClass(tags, {{0, "Main"}, {4, "Other"}});
    testsupport::writeDoAbc(tags, "frame1", block.bytes(code.bytes()));
    smart_ptr<movie_def_impl> def = load(tags);
    smart_ptr<id_clip> clip = new (swf::MEMHINT_DEFAULT) id_clip(get_player(), 4);
    EXPECT_EQ(def->instanciate_class(clip.get_ptr()), nullptr);
    EXPECT_TRUE(logged("movie_def_impl::instanciate_class() -- class 'Other' of character 4 has no instance "
                       "record\n"));

    // A symbol class without any block: no class either.
    SwfWriter bare;
    testsupport::writeSymbolClass(bare, {{0, "Main"}});
    // The name is bound but the movie carries no block, so the lookup has to give up without one.
    smart_ptr<movie_def_impl> without = load(bare);
    smart_ptr<id_clip> root_clip = new (swf::MEMHINT_DEFAULT) id_clip(get_player(), -1);
    EXPECT_EQ(without->instanciate_class(root_clip.get_ptr()), nullptr);
}

TEST_F(AbcMovieTest, ConstructorReachingItselfThroughItsTraitStopsAtTheCap)
{
    one_class_block block;
    AbcTrait again;
    again.name = block.name("again");
    again.kind = 1;
    again.index = 0; // the constructor itself
    block.traits = {again};
    AbcCode code;
    // Calls its own trait without arguments, then returns, so each run starts exactly one more.
    code.op(0xD0).op(0x4F).u30(again.name).u30(0).op(0x47);
    smart_ptr<movie_def_impl> def = class_movie(block, code);
    m_root = def->create_instance();
    m_root->advance(1.0f / 30.0f, false);
    // Only the innermost call is refused; the callers above it then return without calling again,
    // hence a single line.
    EXPECT_EQ(count_logged("error: script calls nested deeper than 256; the call to 'again' is skipped\n"),
              1);
}

namespace
{

/// Tags of a movie file: (code, body), the compressed form inflated first.
std::vector<std::pair<int, std::vector<std::uint8_t>>> movie_tags(const std::vector<std::uint8_t>& file)
{
    std::vector<std::pair<int, std::vector<std::uint8_t>>> tags;
    // The fixed head is 8 bytes: three of signature, the version and the 32-bit file length. A
    // shorter file gives no tags.
    if (file.size() < 8)
    {
        return tags;
    }
    std::vector<std::uint8_t> body;
    // Little-endian, and the length of the uncompressed file with its head, so the body is total -
    // 8 bytes. The head itself is not compressed.
    const std::uint32_t total =
        file[4] | (file[5] << 8) | (file[6] << 16) | (static_cast<std::uint32_t>(file[7]) << 24);
    if (file[0] == 'C')
    {
        body.resize(total - 8);
        // uncompress reads this as the room in the buffer and sets it to the bytes written, which
        // the resize below relies on.
        uLongf length = static_cast<uLongf>(body.size());
        if (uncompress(body.data(), &length, file.data() + 8, static_cast<uLong>(file.size() - 8)) != Z_OK)
        {
            return tags;
        }
        body.resize(length);
    }
    else
    {
        body.assign(file.begin() + 8, file.end());
    }
    // The body opens with a rectangle whose first 5 bits give the width of its four fields. A
    // first byte of 0x78 holds 15, so 5 + 60 = 65 bits, rounded up to 9 bytes; 4 more for frame
    // rate and frame count put the first tag at 13.
    const int rect_bits = 5 + 4 * (body[0] >> 3);
    std::size_t p = static_cast<std::size_t>((rect_bits + 7) / 8) + 4;
    while (p + 2 <= body.size())
    {
        // The code is in the upper 10 bits, the length in the lower 6: 0x1305 is tag 76 with 5
        // bytes. A length of 0x3F means that the real one follows in 32 bits.
        const int header = body[p] | (body[p + 1] << 8);
        p += 2;
        std::size_t length = header & 0x3F;
        if (length == 0x3F)
        {
            length = body[p] | (body[p + 1] << 8) | (body[p + 2] << 16) |
                     (static_cast<std::size_t>(body[p + 3]) << 24);
            p += 4;
        }
        tags.emplace_back(header >> 6,
                          std::vector<std::uint8_t>(body.begin() + static_cast<long>(p),
                                                    body.begin() + static_cast<long>(p + length)));
        p += length;
        // Code 0 marks the end of the movie; its entry is already in the list, and bytes after it
        // are not read as tags.
        if ((header >> 6) == 0)
        {
            break;
        }
    }
    return tags;
}

struct haxe_variant
{
    // Becomes the suffix of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    const char* source;
    const char* options;
    /// The first opcode of Main's constructor that the interpreter does not know.
    const char* stop_line;
    // Set when the block must also hold metadata and a multiname of kind 0x1D.
    bool metadata;
};

// The test looks for the trace text in the string pool, so the two must change together.
const char* const plain_main = R"(class Main extends flash.display.MovieClip {
    public var count:Int;
    public function new() {
        super();
        trace("hello from main");
    }
    public function bump():Void { count++; }
    static function main() {}
}
)";

// The meta tag gives the block a metadata entry, and the Vector of Int a parameterised type name.
// The text is joined to a number at run time, so the test compares only how a pooled string
// begins.
const char* const meta_main = R"(@:meta(Tagged(kind="demo"))
class Main extends flash.display.MovieClip {
    public function new() {
        super();
        var v = new flash.Vector<Int>();
        v.push(3);
        trace("hello from main " + v.length);
    }
    static function main() {}
}
)";

class AbcHaxeTest : public movie_test::movie_fixture, public ::testing::WithParamInterface<haxe_variant>
{
protected:
    /// The movie haxe makes of `source`; empty when haxe is missing or fails.
    std::vector<std::uint8_t> compile(const char* source, const char* options)
    {
        // mkdtemp writes the final name into the pattern. m_dir is set only after it succeeds, so
        // the destructor does not touch a folder that was never made.
        testsupport::TempPattern dir{"abc_haxe_"};
        if (mkdtemp(dir) == nullptr)
        {
            return {};
        }
        m_dir = dir;
        // The temporary stream closes at the end of the statement, so the source is written out
        // before haxe starts.
        std::ofstream(m_dir + "/Main.hx") << source;
        const std::string command =
            "cd " + m_dir + " && haxe -swf m.swf -main Main -swf-version 10 " + options + " >/dev/null 2>&1";
        std::vector<std::uint8_t> bytes;
        if (std::system(command.c_str()) == 0)
        {
            std::ifstream in(m_dir + "/m.swf", std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return bytes;
    }
    ~AbcHaxeTest() override
    {
        if (!m_dir.empty())
        {
            // rmdir takes only an empty folder, so both files go first. If a failed compile left
            // no m.swf, remove just reports an error that is ignored.
            std::remove((m_dir + "/Main.hx").c_str());
            std::remove((m_dir + "/m.swf").c_str());
            rmdir(m_dir.c_str());
        }
    }

    std::string m_dir;
};

} // namespace

TEST_P(AbcHaxeTest, RealBlocksParseAndTheRootClassRuns)
{
    // Asked before compiling, so a missing haxe skips the test while a failed compile fails it.
    if (std::system("haxe -version >/dev/null 2>&1") != 0)
    {
        GTEST_SKIP() << "haxe is not installed";
    }
    const haxe_variant& v = GetParam();
    const std::vector<std::uint8_t> file = compile(v.source, v.options);
    ASSERT_FALSE(file.empty()) << "haxe made no movie";
    ASSERT_EQ(file[0], 'C') << "haxe makes compressed movies";

    std::string symbol;
    std::vector<std::uint8_t> block;
    for (const auto& tag : movie_tags(file))
    {
        // SymbolClass: a 16-bit count, then a 16-bit id and a zero-terminated name per entry. The
        // first id is at byte 2 and its name at 4, so one entry takes at least 5 bytes.
        if (tag.first == 76)
        {
            ASSERT_GE(tag.second.size(), 5u);
            EXPECT_EQ(tag.second[2] | (tag.second[3] << 8), 0) << "the class is bound to the root";
            symbol.assign(reinterpret_cast<const char*>(tag.second.data()) + 4);
        }
        // DoABC: 4 bytes of flags and a zero-terminated name; the block starts after the
        // terminator, at p + 1.
        if (tag.first == 82)
        {
            std::size_t p = 4;
            while (p < tag.second.size() && tag.second[p] != 0)
            {
                ++p;
            }
            block.assign(tag.second.begin() + static_cast<long>(p + 1), tag.second.end());
        }
    }
    ASSERT_FALSE(symbol.empty());
    ASSERT_FALSE(block.empty());

    smart_ptr<movie_def_impl> def = new (swf::MEMHINT_DEFAULT) movie_def_impl(get_player(), 0, 1);
    // The block is parsed on its own first, so a reading error shows here and not as a wrong log
    // line later.
    const read_result r = read_block(block, def.get_ptr());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.position, r.tag_end) << "the block reads to exactly its tag's end";
    bool named = false;
    for (int i = 0; i < r.abc->m_instance.size(); ++i)
    {
        // Where the class stands in the list is up to haxe, so a match at any index will do.
        named |= symbol == r.abc->get_multiname_name(r.abc->m_instance[i]->m_name).c_str();
    }
    EXPECT_TRUE(named) << "an instance bears the SymbolClass name " << symbol;
    bool traced = false;
    for (int i = 0; i < r.abc->m_string.size(); ++i)
    {
        traced |= std::string(r.abc->m_string[i].c_str()).find("hello from main") == 0;
    }
    EXPECT_TRUE(traced);
    for (int i = 0; i < r.abc->m_method.size(); ++i)
    {
        EXPECT_GT(r.abc->m_method[i]->m_code.size(), 0) << "method " << i << " has its body";
    }
    if (v.metadata)
    {
        EXPECT_GE(r.abc->m_metadata.size(), 1);
        bool parameterised = false;
        for (int i = 0; i < r.abc->m_multiname.size(); ++i)
        {
            parameterised |= r.abc->m_multiname[i].m_kind == 0x1D;
        }
        EXPECT_TRUE(parameterised);
    }

    // The whole movie: loading and one advance run Main's constructor up to its first opcode
    // outside the interpreter's table.
    smart_ptr<movie_def_impl> movie = new (swf::MEMHINT_DEFAULT) movie_def_impl(get_player(), 0, 1);
    movie->read(testsupport::makeOwnedMemoryFile(file));
    ASSERT_NE(movie->get_abc(), nullptr);
    smart_ptr<root> r2 = movie->create_instance();
    r2->advance(1.0f / 30.0f, false);
    EXPECT_EQ(count_logged(v.stop_line), 1);
    r2 = nullptr;
    movie = nullptr;
}

// plain and debug share a source, but -debug changes the code haxe makes, so the first unknown
// opcode differs: 0xF1 instead of 0x55. Teaching the interpreter one of these opcodes moves the
// stop, and the expected line here has to follow.
INSTANTIATE_TEST_SUITE_P(Variants, AbcHaxeTest,
                         ::testing::Values(haxe_variant{"plain", plain_main, "", "TODO opcode 0x55\n", false},
                                           haxe_variant{"debug", plain_main, "-debug", "TODO opcode 0xF1\n",
                                                        false},
                                           haxe_variant{"meta", meta_main, "", "TODO opcode 0x53\n", true}),
                         [](const ::testing::TestParamInfo<haxe_variant>& info) { return info.param.name; });

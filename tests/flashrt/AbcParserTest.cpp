/*
 * Checks the reader of ABC blocks by building blocks in memory, reading each one as the body of a
 * tag and comparing the parsed tables with what was written. Tests start from an empty block, from
 * a filled one that they alter, or from raw bytes when a count has to lie. The reading helper
 * returns the parsed block, its verdict and the stop position, so a test can tell a correct parse
 * from one that merely succeeded. Refusals are checked through the name of the table that ran
 * short and through the captured log, which the loops clear before each refused read. The last
 * test goes through the movie loader instead, to cover which block a definition keeps.
 */
#include "AbcTestSupport.h"

#include "flashrt/flashrt_player.h"
#include "flashrt/root.h"
#include "flashrt/sprite_instance.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace abc_test;
using flashrt::abc_def;
using flashrt::as_3_function;
using flashrt::movie_def_impl;
using flashrt::rt_string;
using flashrt::smart_ptr;
using testsupport::AbcMultiname;
using testsupport::SwfWriter;

namespace
{

class AbcParserTest : public movie_test::movie_fixture
{
protected:
    // A fresh definition is made for each test on the fixture's player. Methods read from a block
    // take their player from it, which the class constructor test checks.
    AbcParserTest() { m_def = new (swf::MEMHINT_DEFAULT) movie_def_impl(get_player(), 0, 1); }

    // Serialises the block and reads it back for the methods of m_def. The tag length equals the
    // block size here; tests that need a false length call read_block directly.
    read_result read(const AbcBlock& block)
    {
        return read_block(testsupport::writeAbcBlock(block), m_def.get_ptr());
    }

    // Holds the definition for the whole test, because read_block takes only a raw pointer to it.
    smart_ptr<movie_def_impl> m_def;
};

// Copies the characters up to the first zero byte, so that EXPECT_EQ compares contents and not
// pointers. Bytes after an embedded zero can't be seen through it.
std::string text(const rt_string& s)
{
    return s.c_str();
}

/// A block with every table filled, for truncation and round-trip tests.
AbcBlock rich_block()
{
    AbcBlock b;
    // Entry 0 of each pool is implied and not listed, so the first value here becomes index 1. The
    // strings below therefore have indexes 1 to 5, and 0xFFFFFFFE reads back as -2 at
    // m_integer[1].
    b.integers = {7, 0xFFFFFFFEu};
    b.uintegers = {0x12345678u};
    b.doubles = {2.5};
    b.strings = {"Main", "hi", "trace", "count", "bump"};
    b.namespaces = {{0x16, 0}, {0x08, 1}};
    b.nsSets = {{1, 2}, {}};
    // One object is changed and pushed three times, giving multinames 1 to 3 the same kind and
    // namespace but different strings. The multiname with a namespace set pushed afterwards is
    // number 4; a test that appends another relies on it being number 5.
    AbcMultiname mn;
    mn.kind = 0x07;
    mn.ns = 1;
    mn.name = 1; // Main
    b.multinames.push_back(mn);
    mn.name = 4; // count
    b.multinames.push_back(mn);
    mn.name = 5; // bump
    b.multinames.push_back(mn);
    AbcMultiname multi;
    multi.kind = 0x09;
    multi.name = 3;
    multi.nsSet = 1;
    b.multinames.push_back(multi);
    testsupport::AbcMethodInfo ctor;
    ctor.paramTypes = {0, 1};
    // 0x88 combines 0x08, which makes the option list present, with 0x80, which makes the
    // parameter names present. Two parameter types need two names, while the option list carries
    // its own count and can be shorter.
    ctor.flags = 0x88;
    ctor.options = {{1, 0x03}};
    ctor.paramNames = {2, 3};
    // This and the next two pushes make methods 0 to 2. Tests depend on the total of three: index
    // 3 is the first one outside the table, and the log text says "of 3".
    b.methods.push_back(ctor);
    b.methods.push_back(testsupport::AbcMethodInfo());
    b.methods.push_back(testsupport::AbcMethodInfo());
    b.metadata.push_back({2, {{1, 2}, {3, 4}}});
    testsupport::AbcInstance instance;
    instance.name = 1;
    // Flag 0x08 is what puts protectedNs into the record; without it the reader expects the
    // interface count at that place.
    instance.flags = 0x08;
    instance.protectedNs = 2;
    instance.interfaces = {4};
    // The instance uses method 0 while the class and script records below use method 2. A lookup
    // that followed the wrong record would therefore return a different method.
    instance.iinit = 0;
    AbcTrait slot;
    slot.name = 2;
    slot.kind = 0;
    // A nonzero value index makes the value kind byte part of the trait, so this slot covers the
    // longer form.
    slot.valueIndex = 1;
    slot.valueKind = 0x03;
    AbcTrait method;
    method.name = 3;
    method.kind = 1;
    // Attribute 0x4 announces the metadata list that follows the trait; the single entry refers to
    // metadata 0.
    method.attributes = 0x4;
    method.index = 1;
    method.metadata = {0};
    instance.traits = {slot, method};
    b.instances.push_back(instance);
    b.classes.push_back({2, {}});
    b.scripts.push_back({2, {method}});
    AbcBody body;
    body.method = 0;
    body.code = {0xD0, 0x30, 0x47};
    // The fields are from, to, target, type and variable name. The range 0 to 2 lies within the
    // three bytes of code.
    body.exceptions.push_back({0, 2, 2, 0, 0});
    body.traits = {slot};
    b.bodies.push_back(body);
    body.method = 1;
    // The same body object is reused for methods 1 and 2, so its exceptions and traits are cleared
    // first. Only method 0 keeps them, and all three share the same code bytes.
    body.exceptions.clear();
    body.traits.clear();
    b.bodies.push_back(body);
    body.method = 2;
    b.bodies.push_back(body);
    return b;
}

} // namespace

TEST_F(AbcParserTest, EdgeCasesOfTheFormatReadToTheTagEnd)
{
    // Each case changes an empty block through build and inspects the parsed result through check.
    // The name labels failures.
    struct edge_case
    {
        const char* name;
        std::function<void(AbcBlock&)> build;
        std::function<void(const abc_def&)> check;
    };
    const std::vector<edge_case> cases = {
        {"pool count 0 gives an empty pool", [](AbcBlock&) {},
         [](const abc_def& a)
         {
             EXPECT_EQ(a.m_integer.size(), 0);
             EXPECT_EQ(a.m_uinteger.size(), 0);
             EXPECT_EQ(a.m_double.size(), 0);
             EXPECT_EQ(a.m_string.size(), 0);
             EXPECT_EQ(a.m_namespace.size(), 0);
             EXPECT_EQ(a.m_ns_set.size(), 0);
             EXPECT_EQ(a.m_multiname.size(), 0);
         }},
        {"pool count 1 holds only entry 0",
         [](AbcBlock& b)
         {
             // The counts are forced to 1 while no entries are listed. A pool count includes the
             // implied entry 0, so 1 means that nothing follows it; a reader that took the count
             // as the number of stored entries would run into the next table.
             for (int t = testsupport::ABC_INTEGERS; t <= testsupport::ABC_MULTINAMES; ++t)
             {
                 b.countOverride[t] = 1;
             }
         },
         [](const abc_def& a)
         {
             ASSERT_EQ(a.m_integer.size(), 1);
             EXPECT_EQ(a.m_integer[0], 0);
             ASSERT_EQ(a.m_uinteger.size(), 1);
             ASSERT_EQ(a.m_double.size(), 1);
             EXPECT_EQ(a.m_double[0], 0.0);
             ASSERT_EQ(a.m_string.size(), 1);
             EXPECT_EQ(text(a.m_string[0]), "");
             ASSERT_EQ(a.m_namespace.size(), 1);
             EXPECT_EQ(a.m_namespace[0].m_kind, 0);
             ASSERT_EQ(a.m_ns_set.size(), 1);
             EXPECT_EQ(a.m_ns_set[0].size(), 0);
             ASSERT_EQ(a.m_multiname.size(), 1);
             EXPECT_EQ(a.m_multiname[0].m_kind, 0);
         }},
        {"constants: a 5-byte negative integer, an unsigned, a double",
         [](AbcBlock& b)
         {
             // 0xFFFFFFFE needs five bytes at seven bits each and must come back as the signed
             // value -2. 300 takes two bytes and shows that the next entry starts at the right
             // place.
             b.integers = {0xFFFFFFFEu, 300};
             b.uintegers = {0xFFFFFFFFu};
             b.doubles = {-0.125};
         },
         [](const abc_def& a)
         {
             ASSERT_EQ(a.m_integer.size(), 3);
             EXPECT_EQ(a.m_integer[1], -2);
             EXPECT_EQ(a.m_integer[2], 300);
             EXPECT_EQ(a.m_uinteger[1], 0xFFFFFFFFu);
             EXPECT_EQ(a.m_double[1], -0.125);
         }},
        {"a zero byte inside a string ends the text, the bytes after it are consumed",
         [](AbcBlock& b) {
             // The explicit length 5 is needed because construction from a plain literal would
             // stop at the zero byte. "next" reads correctly only if all five bytes, including
             // "cd", were consumed.
             b.strings = {std::string("ab\0cd", 5), "next"};
         },
         [](const abc_def& a)
         {
             ASSERT_EQ(a.m_string.size(), 3);
             EXPECT_EQ(text(a.m_string[1]), "ab");
             EXPECT_EQ(text(a.m_string[2]), "next");
         }},
        {"namespaces and a namespace set of count 0",
         [](AbcBlock& b)
         {
             b.namespaces = {{0x16, 3}};
             // Set 1 is empty and set 2 refers to namespace 300, although the pool ends at index
             // 1. The reader keeps such an index as it stands, so code that follows it has to
             // check the range.
             b.nsSets = {{}, {1, 300}};
         },
         [](const abc_def& a)
         {
             EXPECT_EQ(a.m_namespace[1].m_kind, 0x16);
             EXPECT_EQ(a.m_namespace[1].m_name, 3);
             ASSERT_EQ(a.m_ns_set.size(), 3);
             EXPECT_EQ(a.m_ns_set[1].size(), 0);
             ASSERT_EQ(a.m_ns_set[2].size(), 2);
             EXPECT_EQ(a.m_ns_set[2][1], 300);
         }},
        {"multiname kinds keep the fields of their kind",
         [](AbcBlock& b)
         {
             auto mn = [](std::uint8_t kind, std::uint32_t ns, std::uint32_t name, std::uint32_t set)
             {
                 AbcMultiname m;
                 m.kind = kind;
                 m.ns = ns;
                 m.name = name;
                 m.nsSet = set;
                 return m;
             };
             // The parameterised name is given name 1 and parameters 1 and 2, yet the parsed entry
             // is expected to keep only its kind. Its parameters still have to be read past, or
             // the entry after it would be misread.
             AbcMultiname typed = mn(0x1D, 0, 1, 0);
             typed.params = {1, 2};
             b.multinames = {mn(0x07, 2, 3, 0), mn(0x0E, 0, 4, 5), mn(0x1B, 0, 0, 6),
                             mn(0x11, 0, 0, 0), mn(0x0F, 0, 7, 0), typed,
                             mn(0x0D, 8, 9, 0)};
         },
         [](const abc_def& a)
         {
             ASSERT_EQ(a.m_multiname.size(), 8);
             const flashrt::multiname* m = &a.m_multiname[0];
             EXPECT_EQ(m[1].m_kind, 0x07);
             EXPECT_EQ(m[1].m_ns, 2);
             EXPECT_EQ(m[1].m_name, 3);
             EXPECT_EQ(m[1].m_ns_set, 0);
             EXPECT_EQ(m[2].m_name, 4);
             EXPECT_EQ(m[2].m_ns_set, 5);
             EXPECT_EQ(m[2].m_ns, 0);
             EXPECT_EQ(m[3].m_ns_set, 6);
             EXPECT_EQ(m[3].m_ns, 0);
             EXPECT_EQ(m[3].m_name, 0);
             EXPECT_EQ(m[4].m_kind, 0x11);
             // Kind 0x11 has no index in the pool entry, so namespace, name and set must all stay
             // 0; the sum checks the three in one line.
             EXPECT_EQ(m[4].m_ns + m[4].m_name + m[4].m_ns_set, 0);
             EXPECT_EQ(m[5].m_kind, 0x0F);
             EXPECT_EQ(m[5].m_name, 7);
             EXPECT_EQ(m[6].m_kind, 0x1D);
             EXPECT_EQ(m[6].m_ns + m[6].m_name + m[6].m_ns_set, 0);
             // The entry after the parameterised name is found where it starts.
             EXPECT_EQ(m[7].m_kind, 0x0D);
             EXPECT_EQ(m[7].m_ns, 8);
             EXPECT_EQ(m[7].m_name, 9);
         }},
        {"method infos: options only under 0x08, parameter names under 0x80",
         [](AbcBlock& b)
         {
             testsupport::AbcMethodInfo plain;
             plain.paramTypes = {3, 4};
             plain.returnType = 5;
             plain.name = 6;
             plain.flags = 0x01;
             testsupport::AbcMethodInfo optional;
             optional.paramTypes = {1};
             optional.flags = 0x88;
             optional.options = {{9, 0x06}};
             optional.paramNames = {2};
             // The plain method is repeated after the one with options and parameter names.
             // Finding name 6 again at index 2 proves that both optional parts were consumed
             // exactly.
             b.methods = {plain, optional, plain};
         },
         [](const abc_def& a)
         {
             ASSERT_EQ(a.m_method.size(), 3);
             const as_3_function* m0 = a.m_method[0].get_ptr();
             ASSERT_EQ(m0->m_param_type.size(), 2);
             EXPECT_EQ(m0->m_param_type[1], 4);
             EXPECT_EQ(m0->m_return_type, 5);
             EXPECT_EQ(m0->m_name, 6);
             EXPECT_EQ(m0->m_flags, 0x01);
             EXPECT_EQ(m0->m_options.size(), 0);
             const as_3_function* m1 = a.m_method[1].get_ptr();
             ASSERT_EQ(m1->m_options.size(), 1);
             EXPECT_EQ(m1->m_options[0].m_value, 9);
             EXPECT_EQ(m1->m_options[0].m_kind, 0x06);
             EXPECT_EQ(a.m_method[2]->m_name, 6);
             // A method records its own index and points back to the block that owns it.
             EXPECT_EQ(a.m_method[2]->m_method, 2);
             EXPECT_EQ(a.m_method[2]->get_abc(), &a);
             EXPECT_EQ(a.m_method[2]->m_code.size(), 0) << "a method without a body keeps empty code";
         }},
        {"metadata entries are read past and counted",
         [](AbcBlock& b)
         {
             b.metadata = {{1, {{2, 3}}}, {4, {}}};
             // The script follows the metadata, so reading 7 as its initialiser shows that both
             // entries, one with a key and value pair and one with none, were passed correctly.
             // There are no methods here, so 7 is also kept without a range check.
             b.scripts = {{7, {}}};
         },
         [](const abc_def& a)
         {
             EXPECT_EQ(a.m_metadata.size(), 2);
             ASSERT_EQ(a.m_script.size(), 1);
             EXPECT_EQ(a.m_script[0]->m_init, 7);
         }},
        {"traits: value kind only after a value index, metadata only under attribute 0x4",
         [](AbcBlock& b)
         {
             AbcTrait none;
             none.name = 1;
             none.kind = 0;
             none.slotId = 2;
             none.index = 3;
             // Copied before the value index is set, so the two traits differ in kind and value
             // only. The first has value index 0, hence no kind byte, and the second has index 5
             // followed by kind 0x0B.
             AbcTrait valued = none;
             valued.kind = 6;
             valued.valueIndex = 5;
             valued.valueKind = 0x0B;
             AbcTrait meta;
             meta.name = 4;
             meta.kind = 1;
             meta.attributes = 0x4;
             meta.slotId = 1;
             meta.index = 9;
             meta.metadata = {0, 1};
             AbcTrait final_method = meta;
             final_method.attributes = 0x1;
             final_method.metadata.clear();
             // Kind 9 is not among the trait kinds of the format, which end at 6. The reader must
             // keep the trait and still find the class record after it, which the check of m_cinit
             // against 3 confirms.
             AbcTrait odd;
             odd.name = 6;
             odd.kind = 9;
             testsupport::AbcInstance instance;
             instance.name = 1;
             instance.superName = 2;
             instance.flags = 0x01;
             instance.iinit = 0;
             instance.traits = {none, valued, meta, final_method, odd};
             b.instances = {instance};
             b.classes = {{3, {meta}}};
         },
         [](const abc_def& a)
         {
             ASSERT_EQ(a.m_instance.size(), 1);
             const flashrt::instance_info& i = *a.m_instance[0];
             EXPECT_EQ(i.m_name, 1);
             EXPECT_EQ(i.m_super_name, 2);
             EXPECT_EQ(i.m_protected_ns, 0);
             ASSERT_EQ(i.m_trait.size(), 5);
             EXPECT_EQ(i.m_trait[0]->m_vindex, 0);
             EXPECT_EQ(i.m_trait[0]->m_vkind, 0);
             EXPECT_EQ(i.m_trait[0]->m_type_name, 3);
             EXPECT_EQ(i.m_trait[1]->m_kind, 6);
             EXPECT_EQ(i.m_trait[1]->m_vindex, 5);
             EXPECT_EQ(i.m_trait[1]->m_vkind, 0x0B);
             EXPECT_EQ(i.m_trait[2]->m_attr, 0x4);
             ASSERT_EQ(i.m_trait[2]->m_metadata.size(), 2);
             EXPECT_EQ(i.m_trait[2]->m_metadata[1], 1);
             EXPECT_EQ(i.m_trait[3]->m_attr, 0x1);
             EXPECT_EQ(i.m_trait[3]->m_metadata.size(), 0);
             // m_type_name holds whatever index follows the slot id: the type name 3 for the slot
             // trait above, but the method index 9 for this method trait.
             EXPECT_EQ(i.m_trait[3]->m_type_name, 9);
             EXPECT_EQ(i.m_trait[4]->m_kind, 9);
             EXPECT_EQ(i.m_trait[4]->m_name, 6);
             ASSERT_EQ(a.m_class.size(), 1);
             EXPECT_EQ(a.m_class[0]->m_cinit, 3);
             EXPECT_EQ(a.m_class[0]->m_trait.size(), 1);
         }},
        {"an instance keeps its protected namespace only under flag 0x08",
         [](AbcBlock& b)
         {
             testsupport::AbcInstance with;
             with.flags = 0x08;
             with.protectedNs = 4;
             // The interfaces and the initialiser come after the protected namespace in the
             // record, so their checks would fail if the flagged field were not consumed.
             with.interfaces = {1, 2};
             with.iinit = 1;
             b.instances = {with};
             b.classes = {{0, {}}};
         },
         [](const abc_def& a)
         {
             EXPECT_EQ(a.m_instance[0]->m_protected_ns, 4);
             ASSERT_EQ(a.m_instance[0]->m_interface.size(), 2);
             EXPECT_EQ(a.m_instance[0]->m_iinit, 1);
         }},
        {"bodies complete their methods",
         [](AbcBlock& b)
         {
             b.methods.resize(2);
             AbcBody body;
             body.method = 1;
             // The values differ from one another so that two swapped fields would show up in the
             // checks.
             body.maxStack = 3;
             body.localCount = 4;
             body.initScopeDepth = 5;
             body.maxScopeDepth = 6;
             body.code = {0xD0, 0x30, 0x47};
             body.exceptions = {{1, 2, 3, 4, 5}};
             AbcTrait t;
             t.kind = 0;
             body.traits = {t};
             b.bodies = {body};
         },
         [](const abc_def& a)
         {
             const as_3_function& m = *a.m_method[1];
             EXPECT_EQ(m.m_max_stack, 3);
             EXPECT_EQ(m.m_local_count, 4);
             EXPECT_EQ(m.m_init_scope_depth, 5);
             EXPECT_EQ(m.m_max_scope_depth, 6);
             ASSERT_EQ(m.m_code.size(), 3);
             EXPECT_EQ(m.m_code[2], 0x47);
             ASSERT_EQ(m.m_exception.size(), 1);
             EXPECT_EQ(m.m_exception[0]->m_from, 1);
             EXPECT_EQ(m.m_exception[0]->m_var_name, 5);
             EXPECT_EQ(m.m_trait.size(), 1);
             EXPECT_EQ(a.m_method[0]->m_code.size(), 0);
         }},
    };
    for (const edge_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AbcBlock b;
        c.build(b);
        const read_result r = read(b);
        // A failed ASSERT here ends the whole test, whereas one inside check only leaves that
        // lambda and the remaining cases still run.
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.position, r.tag_end) << "the block ends exactly at its tag's end";
        c.check(*r.abc);
    }
}

TEST_F(AbcParserTest, ClassConstructorIsTheFirstClassInitializerWhateverTheName)
{
    const read_result r = read(rich_block());
    ASSERT_TRUE(r.ok);
    as_3_function* ctor = r.abc->get_class_constructor(rt_string("Main"));
    ASSERT_NE(ctor, nullptr);
    // Method 0 is the iinit of instance 0, not the init of the class record, which is method 2.
    // The requested name plays no part, so "Nobody" gives the same method.
    EXPECT_EQ(ctor, r.abc->m_method[0].get_ptr());
    EXPECT_EQ(r.abc->get_class_constructor(rt_string("Nobody")), ctor);
    EXPECT_EQ(r.abc->find_instance(rt_string("x")), r.abc->m_instance[0].get_ptr());
    EXPECT_EQ(ctor->get_player(), get_player()) << "methods are made for the definition's player";

    // With no instance records there is no first class to fall back on, so both lookups return
    // null.
    const read_result empty = read(AbcBlock());
    ASSERT_TRUE(empty.ok);
    EXPECT_EQ(empty.abc->get_class_constructor(rt_string("Main")), nullptr);
    EXPECT_EQ(empty.abc->find_instance(rt_string("Main")), nullptr);
}

TEST_F(AbcParserTest, IndexesOutsideTheirPoolsGiveTheEmptyNameOrNull)
{
    AbcBlock b = rich_block();
    AbcMultiname stray;
    stray.kind = 0x07;
    stray.name = 99; // beyond the string pool
    b.multinames.push_back(stray);
    b.instances[0].iinit = 50; // beyond the method table
    const read_result r = read(b);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(text(r.abc->get_multiname_name(1)), "Main");
    // Multiname 5 exists but names string 99, while 6 and -1 are outside the multiname pool. Both
    // kinds of miss give the empty string.
    EXPECT_EQ(text(r.abc->get_multiname_name(5)), "");
    EXPECT_EQ(text(r.abc->get_multiname_name(6)), "");
    EXPECT_EQ(text(r.abc->get_multiname_name(-1)), "");
    EXPECT_EQ(r.abc->get_method(3), nullptr);
    EXPECT_EQ(r.abc->get_method(-1), nullptr);
    // The instance is still found, but its iinit of 50 leads to no method, so the result is null.
    EXPECT_EQ(r.abc->get_class_constructor(rt_string("Main")), nullptr);
}

TEST_F(AbcParserTest, BodyOfAMethodOutsideTheTableIsReadAndDropped)
{
    AbcBlock b = rich_block();
    AbcBody stray;
    stray.method = 7;
    stray.code = {0x47, 0x47};
    // The stray body goes first so that every valid body has to be read after it. The last body,
    // which belongs to method 2, gets its own code to make it recognisable.
    b.bodies.insert(b.bodies.begin(), stray);
    b.bodies.back().code = {0xD1, 0x47};
    const read_result r = read(b);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.position, r.tag_end);
    EXPECT_TRUE(logged("abc_def::read() -- body 0 names method 7 of 3; the body is skipped\n"));
    ASSERT_EQ(r.abc->m_method[2]->m_code.size(), 2);
    EXPECT_EQ(r.abc->m_method[2]->m_code[0], 0xD1) << "the bodies after the stray one are still read";
}

TEST_F(AbcParserTest, LaterBodyOfTheSameMethodReplacesTheEarlierOne)
{
    // A hostile block may give one method several bodies: the last one read is the method's body,
    // whatever the earlier ones held.
    AbcBlock b = rich_block();
    AbcBody first;
    first.method = 1;
    first.code = {0xD0, 0x30, 0x47};
    // The earlier body has three exceptions and two traits and the later one has none. The size
    // checks below would therefore reveal lists that were appended to or left in place.
    first.exceptions.resize(3);
    first.traits.resize(2);
    first.traits[0].kind = 7;
    first.traits[1].kind = 7;
    AbcBody second;
    second.method = 1;
    second.code = {0x47};
    b.bodies.push_back(first);
    b.bodies.push_back(second);
    const read_result r = read(b);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.position, r.tag_end);
    const as_3_function* method = r.abc->m_method[1].get_ptr();
    ASSERT_EQ(method->m_code.size(), 1);
    EXPECT_EQ(method->m_code[0], 0x47);
    EXPECT_EQ(method->m_exception.size(), 0);
    EXPECT_EQ(method->m_trait.size(), 0);
}

TEST_F(AbcParserTest, EveryTruncationIsRefusedWithinTheTag)
{
    const std::vector<std::uint8_t> whole = testsupport::writeAbcBlock(rich_block());
    {
        // Reading the uncut block first shows that the failures below come from the cut alone.
        const read_result r = read_block(whole, m_def.get_ptr());
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.position, r.tag_end);
    }
    for (std::size_t length = 0; length < whole.size(); ++length)
    {
        SCOPED_TRACE(length);
        script_test::log_capture::lines().clear();
        // The tag is written around the shortened data, so its length matches what is there.
        // Length 0 gives an empty tag, and the last length lacks just one byte.
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(length));
        const read_result r = read_block(cut, m_def.get_ptr());
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.abc->get_short_table(), nullptr);
        EXPECT_LE(r.position, r.tag_end);
        EXPECT_TRUE(logged_prefix("abc_def::read() -- the block ends inside its "));
    }
}

TEST_F(AbcParserTest, HugeCountsAreRefusedBeforeAnythingIsAllocated)
{
    // The order must match the table constants, because t indexes both this array and
    // countOverride. There is no entry for classes: the format stores no class count, as it equals
    // the instance count.
    const char* const tables[] = {"integer pool",   "unsigned pool",      "double pool",    "string pool",
                                  "namespace pool", "namespace-set pool", "multiname pool", "method table",
                                  "metadata table", "instance table",     "script table",   "method bodies"};
    for (int t = 0; t < testsupport::ABC_TABLE_COUNT; ++t)
    {
        SCOPED_TRACE(tables[t]);
        script_test::log_capture::lines().clear();
        AbcBlock b = rich_block();
        b.countOverride[t] = 0xFFFFFFFFll;
        const read_result r = read(b);
        EXPECT_FALSE(r.ok);
        // Wrapping the expected name in std::string makes this a comparison of text; two char
        // pointers would be compared by address.
        EXPECT_EQ(r.abc->get_short_table(), std::string(tables[t]));
        EXPECT_TRUE(logged(std::string("abc_def::read() -- the block ends inside its ") + tables[t] +
                           "; the block is dropped\n"));
    }

    // Counts inside records: a string length, a parameter count, a code length and a trait count.
    struct nested
    {
        const char* name;
        std::function<void(SwfWriter&)> write;
    };
    // Writes the minor and major version, zero counts for the three number pools and then the
    // string count. A case that passes 0 strings adds three more zero bytes for the namespace, set
    // and multiname pools.
    auto pools = [](SwfWriter& w, int strings)
    {
        w.writeU16(16);
        w.writeU16(46);
        for (int i = 0; i < 3; ++i)
        {
            w.writeU8(0);
        }
        w.writeU8(static_cast<std::uint8_t>(strings));
    };
    const std::vector<nested> cases = {
        {"string pool",
         [&](SwfWriter& w)
         {
             // A count of 2 means one stored string after the implied entry 0. That string claims
             // 0xFFFFFFFF bytes although eight follow.
             pools(w, 2);
             w.writeVU32(0xFFFFFFFFu);
             w.writeBytes("abcdefgh", 8);
         }},
        {"method parameters",
         [&](SwfWriter& w)
         {
             pools(w, 0);
             w.writeBytes("\0\0\0", 3);
             w.writeVU32(1);
             w.writeVU32(0xFFFFFFFFu);
             w.writeBytes("\0\0\0\0\0\0\0\0", 8);
         }},
        {"method code",
         [&](SwfWriter& w)
         {
             pools(w, 0);
             w.writeBytes("\0\0\0", 3);
             w.writeBytes("\x01\0\0\0\0", 5); // one method: no parameters, return 0, name 0, flags 0
             w.writeBytes("\0\0\0", 3);       // no metadata, classes or scripts
             // One body: method 0, stack 1, locals 1, scope depths 0 and 1. The code length comes
             // next.
             w.writeBytes("\x01\0\x01\x01\0\x01", 6);
             // The length still fits a signed 32-bit integer, but adding it to the current
             // position does not: 0x7FFFFFF0 plus 16 is already 0x80000000. A limit check has to
             // compare it with the bytes left.
             w.writeVU32(0x7FFFFFF0u);
             w.writeBytes("\x47\0\0", 3);
         }},
        {"instance traits",
         [&](SwfWriter& w)
         {
             pools(w, 0);
             w.writeBytes("\0\0\0", 3);
             w.writeBytes("\0\0", 2);           // no methods, no metadata
             w.writeBytes("\x01\0\0\0\0\0", 6); // one class: names, flags, no interfaces, init 0
             w.writeVU32(0xFFFFFFFFu);
             w.writeBytes("\0\0\0\0\0\0\0", 7);
         }},
    };
    for (const nested& c : cases)
    {
        SCOPED_TRACE(c.name);
        script_test::log_capture::lines().clear();
        SwfWriter w;
        c.write(w);
        const read_result r = read_block(w.bytes(), m_def.get_ptr());
        EXPECT_FALSE(r.ok);
        // The case name is also the expected name of the short table, so renaming a case changes
        // what is checked.
        EXPECT_EQ(r.abc->get_short_table(), std::string(c.name));
        EXPECT_TRUE(logged_prefix("abc_def::read() -- the block ends inside its " + std::string(c.name)));
    }
}

TEST_F(AbcParserTest, TagClaimingMoreThanItsDataIsRefusedWhereTheDataEnds)
{
    // The tag's length promises far more bytes than the file holds: once the data ends, every
    // further field would read as zero, so counts that fit the promised length must not be read
    // out as zero-filled entries and the block must not be kept.
    const std::uint32_t promised = 0x7FFFFF00u;
    auto empty_pools = [](SwfWriter& w)
    {
        w.writeU16(16);
        w.writeU16(46);
        w.writeBytes("\0\0\0\0\0\0\0", 7);
    };
    struct lying_case
    {
        const char* name;
        std::function<void(SwfWriter&)> write;
    };
    const std::vector<lying_case> cases = {
        {"method count",
         [&](SwfWriter& w)
         {
             empty_pools(w);
             w.writeVU32(1000);
         }},
        {"huge method count",
         [&](SwfWriter& w)
         {
             empty_pools(w);
             // About 537 million entries, still below the promised length if each is counted as
             // one byte, so only the end of the real data can stop the reading.
             w.writeVU32(0x1FFFFFFFu);
         }},
        {"code length",
         [&](SwfWriter& w)
         {
             empty_pools(w);
             w.writeBytes("\x01\0\0\0\0", 5); // one method: no parameters, return 0, name 0, flags 0
             w.writeBytes("\0\0\0", 3);       // no metadata, classes or scripts
             w.writeBytes("\x01\0\x01\x01\0\x01", 6);
             // Claims 1,048,576 bytes of code where three are present.
             w.writeVU32(1u << 20);
             w.writeBytes("\xD0\x30\x47", 3);
         }},
    };
    for (const lying_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        script_test::log_capture::lines().clear();
        SwfWriter w;
        c.write(w);
        const read_result r = read_block(w.bytes(), m_def.get_ptr(), promised);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.abc->get_short_table(), nullptr);
        // The code length case has one complete method before its body; the other cases have none.
        // Anything above 1 would mean entries made up from zeros.
        EXPECT_LE(r.abc->m_method.size(), 1);
        EXPECT_TRUE(logged_prefix("abc_def::read() -- the block ends inside its "));
    }
}

TEST_F(AbcParserTest, LoaderKeepsTheLastBlockAndDropsARefusedOne)
{
    AbcBlock first = rich_block();
    AbcBlock second = rich_block();
    second.strings[0] = "Second";
    SwfWriter tags;
    testsupport::writeDoAbc(tags, "first", testsupport::writeAbcBlock(first));
    testsupport::writeDoAbc(tags, "second", testsupport::writeAbcBlock(second));
    smart_ptr<movie_def_impl> def = load(tags);
    ASSERT_NE(def->get_abc(), nullptr);
    EXPECT_EQ(text(def->get_abc_name()), "second");
    EXPECT_EQ(text(def->get_abc()->m_string[1]), "Second");
    // Weak pointers observe the block and its method without keeping them alive, so clearing def
    // below releases the block.
    flashrt::weak_ptr<abc_def> kept = def->get_abc();
    flashrt::weak_ptr<as_3_function> method = def->get_abc()->m_method[0].get_ptr();
    def = nullptr;
    EXPECT_EQ(kept.get_ptr(), nullptr) << "the block goes with its definition";
    // The method may outlive the definition, so either outcome is accepted; if it survives, its
    // link to the block must have been cleared.
    if (method.get_ptr() != nullptr)
    {
        EXPECT_EQ(method->get_abc(), nullptr) << "a method left in the heap no longer reaches the block";
    }

    // A truncated block: refused, and the tags after it still load.
    std::vector<std::uint8_t> cut = testsupport::writeAbcBlock(rich_block());
    // Half the block is enough to start reading but not to finish it. The symbol class tag written
    // afterwards shows that loading resumes at the next tag.
    cut.resize(cut.size() / 2);
    SwfWriter broken;
    testsupport::writeDoAbc(broken, "cut", cut);
    testsupport::writeSymbolClass(broken, {{0, "Main"}});
    smart_ptr<movie_def_impl> partial = load(broken);
    EXPECT_EQ(partial->get_abc(), nullptr);
    EXPECT_EQ(partial->get_symbol_classes().size(), 1);
}

/*
 * Assembles small ABC methods byte by byte, reads them back through the block reader and runs
 * them, then compares what they did with expected notes, log lines, stacks and results. A test
 * adds names and constants to the block under construction, emits code that refers to them by
 * index, and only then calls build(), which serialises the block and returns method 0. Methods run
 * either through call(), which goes by way of call_method(), or by execute() with registers, stack
 * and scope laid out by hand. Script code reports values by calling the global functions `note`
 * and `notePair`.
 */
#include "AbcTestSupport.h"

#include "flashrt/as_event.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/root.h"
#include "flashrt/sprite_instance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace abc_test;
using flashrt::abc_def;
using flashrt::array;
using flashrt::as_3_function;
using flashrt::as_value;
using flashrt::movie_def_impl;
using flashrt::rt_string;
using flashrt::rt_stringi;
using flashrt::smart_ptr;
using movie_test::notes;

namespace
{

// The byte that starts an instruction; what follows depends on it. OP_PUSHBYTE takes one raw byte,
// the other constant pushes and the name lookups take a variable-length index, OP_CALLPROPVOID
// takes a name index and then an argument count, and OP_CONSTRUCTSUPER a count alone. The
// remaining codes stand alone.
enum : std::uint8_t
{
    OP_PUSHBYTE = 0x24,
    OP_PUSHSTRING = 0x2C,
    OP_PUSHINT = 0x2D,
    OP_PUSHDOUBLE = 0x2F,
    OP_PUSHSCOPE = 0x30,
    OP_RETURNVOID = 0x47,
    OP_CONSTRUCTSUPER = 0x49,
    OP_CALLPROPVOID = 0x4F,
    OP_FINDPROPSTRICT = 0x5D,
    OP_FINDPROPERTY = 0x5E,
    OP_GETLEX = 0x60,
    OP_GETPROPERTY = 0x66,
    OP_INITPROPERTY = 0x68,
    OP_GETLOCAL_0 = 0xD0,
    OP_GETLOCAL_1 = 0xD1
};

/// Records "first,second" of a two-argument call.
void note_pair(const flashrt::fn_call& fn)
{
    notes().push_back(script_test::text_of(fn.arg(0)) + "," + script_test::text_of(fn.arg(1)));
}

class Avm2Test : public movie_test::movie_fixture
{
public:
    Avm2Test()
    {
        m_def = new (swf::MEMHINT_DEFAULT) movie_def_impl(get_player(), 0, 1);
        // Held in a member so that the fixture keeps its own reference besides the global's.
        m_pair = make_native(&note_pair);
        get_player()->get_global()->set_member(rt_stringi("notePair"), as_value(m_pair.get_ptr()));
        get_player()->get_global()->set_member(rt_stringi("hello"), as_value("world"));
    }

    /// A new block, no names, notes or log lines.
    void start_case()
    {
        // The block and the name list must be renewed together: positions in m_names are only
        // valid as multiname indices of the block they were added to.
        m_block = one_class_block();
        m_names.clear();
        notes().clear();
        script_test::log_capture::lines().clear();
    }

    /// Multiname index of a name of the block being built (each name once).
    std::uint32_t name(const std::string& text)
    {
        // The list mirrors the block's multinames in order of addition. Indices start at 1, so the
        // entry at position 0 is multiname 1. This holds only while names reach the block through
        // this method.
        for (std::size_t i = 0; i < m_names.size(); ++i)
        {
            if (m_names[i] == text)
            {
                return static_cast<std::uint32_t>(i + 1);
            }
        }
        m_names.push_back(text);
        return m_block.name(text);
    }
    std::uint32_t string(const std::string& text) { return m_block.block.addString(text); }

    /// Code that calls note() with the value that `value` leaves on the stack.
    AbcCode& note_of(AbcCode& code, const std::function<void(AbcCode&)>& value)
    {
        // The receiver has to lie below the argument, so the lookup is emitted before `value`.
        // That callback must leave one net value, because the call is emitted with an argument
        // count of 1.
        code.op(OP_FINDPROPSTRICT).u30(name("note"));
        value(code);
        return code.op(OP_CALLPROPVOID).u30(name("note")).u30(1);
    }

    /// Reads the block with `code` as the constructor (method 0).
    as_3_function* build(const AbcCode& code, std::uint32_t local_count = 1)
    {
        // Takes a snapshot of m_block, so names and constants added afterwards do not reach the
        // method. The result goes into m_read, which holds the block that the method needs while
        // it executes; another build() replaces it. A failed read returns null, which callers have
        // to check.
        m_read = read_block(m_block.bytes(code.bytes(), local_count), m_def.get_ptr());
        EXPECT_TRUE(m_read.ok);
        return m_read.ok ? m_read.abc->get_method(0) : nullptr;
    }

    /// Calls `method` with `this_object` and the arguments (first argument first).
    as_value call(as_3_function* method, flashrt::as_object* this_object,
                  const std::vector<as_value>& args = {})
    {
        flashrt::as_environment env(get_player());
        // Pushes the last argument first, so that the first ends up on top, at the index handed
        // over below. For {a, b} the pushes are b, a. The decrement inside the condition lets the
        // unsigned counter stop after 0 and skips the loop for an empty list.
        for (std::size_t i = args.size(); i-- > 0;)
        {
            env.push(args[i]);
        }
        return flashrt::call_method(as_value(method), &env, as_value(this_object),
                                    static_cast<int>(args.size()), env.get_top_index(), "test");
    }

    smart_ptr<movie_def_impl> m_def;
    smart_ptr<flashrt::as_c_function> m_pair;
    one_class_block m_block;
    // Names in the order in which name() added them to m_block.
    std::vector<std::string> m_names;
    // Outcome of the latest build(); resetting its `abc` leaves a method that is still referenced
    // without its block.
    read_result m_read;
};

} // namespace

TEST_F(Avm2Test, ReadVu30DecodesOneToFiveBytes)
{
    // `length` is the number of bytes consumed, which can be less than the number supplied.
    struct vu30_case
    {
        std::vector<unsigned char> bytes;
        int value;
        int length;
    };
    // Each byte gives its low 7 bits, lowest group first, and a set top bit asks for another byte.
    // 0x80 0x01 is 0 + (1 << 7) = 128, and 0xFF 0xFF 0x03 is 127 + 127 × 128 + 3 × 16384 = 65535.
    // The five-byte form fills 32 bits, so 0xFFFFFFFE comes out as the int -2.
    const std::vector<vu30_case> cases = {
        {{0x00}, 0, 1},
        {{0x7F}, 127, 1},
        {{0x80, 0x01}, 128, 2},
        {{0xFF, 0xFF, 0x03}, 0xFFFF, 3},
        {{0xFE, 0xFF, 0xFF, 0xFF, 0x0F}, -2, 5},
        // The fifth byte ends the number even with its top bit set; only its low 4 bits count.
        {{0x80, 0x80, 0x80, 0x80, 0xFF, 0x01}, static_cast<int>(0xF0000000u), 5},
    };
    for (const vu30_case& c : cases)
    {
        // A start value that no case expects, so a result that was not written shows up.
        int value = 12345;
        EXPECT_EQ(flashrt::read_vu30(value, c.bytes.data()), c.length);
        EXPECT_EQ(value, c.value);
    }
}

TEST_F(Avm2Test, MethodObjectIsAFunctionWithItsOwnPrototype)
{
    AbcCode code;
    code.op(OP_RETURNVOID);
    as_3_function* m = build(code);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->is(flashrt::AS_3_FUNCTION));
    EXPECT_TRUE(m->is(flashrt::AS_FUNCTION));
    EXPECT_TRUE(m->is(flashrt::AS_OBJECT));
    EXPECT_FALSE(m->is(flashrt::AS_S_FUNCTION));
    EXPECT_EQ(m->get_this_link(), m);
    as_value prototype = script_test::member(m, "prototype");
    // The prototype is an object of its own and belongs to the same player as the method.
    ASSERT_NE(prototype.to_object(), nullptr);
    EXPECT_EQ(prototype.to_object()->get_player(), get_player());
}

TEST_F(Avm2Test, ConstructorScopeHoldsGlobalEventsAndThis)
{
    AbcCode code;
    code.op(OP_GETLOCAL_0).op(OP_PUSHSCOPE).op(OP_RETURNVOID);
    as_3_function* m = build(code);
    ASSERT_NE(m, nullptr);
    smart_ptr<flashrt::as_object> self = make_object();
    as_value flash = script_test::member(get_player()->get_global(), "flash");
    as_value events = script_test::member(flash.to_object(), "Events");
    ASSERT_NE(events.to_object(), nullptr);

    array<as_value> registers;
    registers.push_back(as_value(self.get_ptr()));
    array<as_value> stack;
    array<as_value> scope;
    // Lays out by hand what call_method() would otherwise prepare: the global first, then the
    // Events object. The pushscope instruction must append register 0 behind them, at index 2.
    scope.push_back(as_value(get_player()->get_global()));
    scope.push_back(events);
    // Starts as a number so that the undefined expected below must have been written by
    // returnvoid.
    as_value result(7);
    m->execute(registers, stack, scope, &result);
    ASSERT_EQ(scope.size(), 3);
    EXPECT_EQ(scope[1].to_object(), events.to_object());
    EXPECT_EQ(scope[2].to_object(), self.get_ptr());
    EXPECT_EQ(stack.size(), 0);
    EXPECT_TRUE(result.is_undefined());
}

TEST_F(Avm2Test, InstructionsThroughCallMethod)
{
    // `code` emits the instructions under test and may also add names and constants to the
    // fixture's block. `expected_notes` lists the noted values in call order.
    struct instruction_case
    {
        const char* name;
        std::function<void(Avm2Test&, AbcCode&)> code;
        std::vector<std::string> expected_notes;
    };
    const std::vector<instruction_case> cases = {
        {"pushbyte sign-extends",
         [](Avm2Test& t, AbcCode& c)
         {
             // The byte is read as signed: 0xFF is -1, while 0x7F stays 127.
             t.note_of(c, [](AbcCode& v) { v.op(OP_PUSHBYTE).u8(0xFF); });
             t.note_of(c, [](AbcCode& v) { v.op(OP_PUSHBYTE).u8(0x7F); });
         },
         {"-1", "127"}},
        {"pushint of a 5-byte negative entry, pushdouble, pushstring",
         [](Avm2Test& t, AbcCode& c)
         {
             // Pool indices start at 1, so the operand 1 used below means the first entry of each
             // pool. The integer has its high bits set, takes five bytes in the file and reads
             // back as -2.
             t.m_block.block.integers = {0xFFFFFFFEu};
             t.m_block.block.doubles = {2.5};
             const std::uint32_t hi = t.string("hi");
             t.note_of(c, [](AbcCode& v) { v.op(OP_PUSHINT).u30(1); });
             t.note_of(c, [](AbcCode& v) { v.op(OP_PUSHDOUBLE).u30(1); });
             t.note_of(c, [&](AbcCode& v) { v.op(OP_PUSHSTRING).u30(hi); });
         },
         {"-2", "2.5", "hi"}},
        {"findpropstrict of a missing name pushes null, getproperty turns it into undefined",
         [](Avm2Test& t, AbcCode& c)
         {
             // A failed lookup does not end the method. It leaves null on the stack, and reading a
             // property of that null gives undefined.
             const std::uint32_t missing = t.name("nowhere");
             t.note_of(c, [&](AbcCode& v) { v.op(OP_FINDPROPSTRICT).u30(missing); });
             t.note_of(c, [&](AbcCode& v)
                       { v.op(OP_FINDPROPERTY).u30(missing).op(OP_GETPROPERTY).u30(missing); });
         },
         {"null", "undefined"}},
        {"MouseEvent.CLICK through the Events scope entry",
         [](Avm2Test& t, AbcCode& c)
         {
             const std::uint32_t mouse = t.name("MouseEvent");
             const std::uint32_t click = t.name("CLICK");
             t.note_of(c,
                       [&](AbcCode& v)
                       {
                           // The lookup pushes the scope object that has MouseEvent, the first
                           // getproperty replaces it with the MouseEvent value, and the second
                           // replaces that with its CLICK string.
                           v.op(OP_FINDPROPSTRICT).u30(mouse).op(OP_GETPROPERTY).u30(mouse);
                           v.op(OP_GETPROPERTY).u30(click);
                       });
         },
         {"click"}},
        {"getlex: a global's value, undefined for a missing name",
         [](Avm2Test& t, AbcCode& c)
         {
             const std::uint32_t hello = t.name("hello");
             const std::uint32_t missing = t.name("nowhere");
             t.note_of(c, [&](AbcCode& v) { v.op(OP_GETLEX).u30(hello); });
             t.note_of(c, [&](AbcCode& v) { v.op(OP_GETLEX).u30(missing); });
         },
         {"world", "undefined"}},
        {"callpropvoid with two arguments passes the first first",
         [](Avm2Test& t, AbcCode& c)
         {
             const std::uint32_t a = t.string("a");
             const std::uint32_t b = t.string("b");
             c.op(OP_FINDPROPSTRICT).u30(t.name("notePair"));
             // Arguments are pushed in reading order, so "b" is on top when the call starts; the
             // callee must still see "a" as argument 0.
             c.op(OP_PUSHSTRING).u30(a).op(OP_PUSHSTRING).u30(b);
             c.op(OP_CALLPROPVOID).u30(t.name("notePair")).u30(2);
         },
         {"a,b"}},
        {"registers: this in 0, undefined in 1 although the call has an argument",
         [](Avm2Test& t, AbcCode& c)
         {
             // With a local count of 1 the method has two registers. The argument passed by the
             // loop below must not show up in register 1.
             const std::uint32_t tag = t.name("tag");
             t.note_of(c, [&](AbcCode& v) { v.op(OP_GETLOCAL_0).op(OP_GETPROPERTY).u30(tag); });
             t.note_of(c, [](AbcCode& v) { v.op(OP_GETLOCAL_1); });
         },
         {"me", "undefined"}},
        {"a pushed scope is searched first",
         [](Avm2Test& t, AbcCode& c)
         {
             const std::uint32_t hello = t.name("hello");
             // Both the global and `this` have a member `hello`. Once `this` is pushed as a scope,
             // its value hides the global's "world".
             c.op(OP_GETLOCAL_0).op(OP_PUSHSCOPE);
             t.note_of(c, [&](AbcCode& v) { v.op(OP_GETLEX).u30(hello); });
         },
         {"this hello"}},
        {"initproperty sets the member, constructsuper pops its arguments and receiver",
         [](Avm2Test& t, AbcCode& c)
         {
             const std::uint32_t slot = t.name("slot");
             // The object is pushed before the value; initproperty takes both off the stack.
             c.op(OP_GETLOCAL_0).op(OP_PUSHBYTE).u8(9).op(OP_INITPROPERTY).u30(slot);
             t.note_of(c,
                       [&](AbcCode& v)
                       {
                           // The 5 lies below the receiver and one argument. With a count of 1,
                           // constructsuper must remove exactly those two entries so that note()
                           // receives the 5; with one pop fewer it would receive the receiver
                           // instead.
                           v.op(OP_PUSHBYTE).u8(5).op(OP_GETLOCAL_0).op(OP_PUSHBYTE).u8(1);
                           v.op(OP_CONSTRUCTSUPER).u30(1);
                       });
             t.note_of(c, [&](AbcCode& v) { v.op(OP_GETLOCAL_0).op(OP_GETPROPERTY).u30(slot); });
         },
         {"5", "9"}},
        {"an opcode outside the table ends the method",
         [](Avm2Test& t, AbcCode& c)
         {
             // The instruction after the unknown opcode would note 1, so an empty list shows that
             // the method stopped there.
             c.op(0x48);
             t.note_of(c, [](AbcCode& v) { v.op(OP_PUSHBYTE).u8(1); });
         },
         {}},
    };
    for (const instruction_case& k : cases)
    {
        SCOPED_TRACE(k.name);
        // Must come before the code callback, whose names and constants go into the fresh block,
        // and build() must come after it.
        start_case();
        AbcCode code;
        k.code(*this, code);
        code.op(OP_RETURNVOID);
        as_3_function* m = build(code, 1);
        ASSERT_NE(m, nullptr);
        smart_ptr<flashrt::as_object> self = make_object();
        self->set_member(rt_stringi("tag"), as_value("me"));
        self->set_member(rt_stringi("hello"), as_value("this hello"));
        const as_value result = call(m, self.get_ptr(), {as_value("argument")});
        EXPECT_TRUE(result.is_undefined());
        EXPECT_EQ(notes(), k.expected_notes);
        // The one case that is expected to log. For the others the streamed message is evaluated
        // only when the check fails, so its [0] is not reached with an empty list.
        if (std::string(k.name) == "an opcode outside the table ends the method")
        {
            EXPECT_TRUE(logged("TODO opcode 0x48\n"));
        }
        else
        {
            EXPECT_TRUE(script_test::log_capture::lines().empty()) << script_test::log_capture::lines()[0];
        }
    }
}

TEST_F(Avm2Test, CallpropvoidOnANumberPopsItsOperandsAndCallsNothing)
{
    AbcCode code;
    // The 3 is the receiver and the 4 the argument. A number has no method to call, yet both
    // entries have to leave the stack, or later instructions would work on shifted operands.
    code.op(OP_PUSHBYTE).u8(3).op(OP_PUSHBYTE).u8(4).op(OP_CALLPROPVOID).u30(name("note")).u30(1);
    as_3_function* m = build(code);
    ASSERT_NE(m, nullptr);
    array<as_value> registers, stack, scope;
    // build() used its default local count of 1, which gives 1 + 1 registers.
    registers.resize(2);
    scope.push_back(as_value(get_player()->get_global()));
    as_value result;
    m->execute(registers, stack, scope, &result);
    EXPECT_EQ(stack.size(), 0);
    EXPECT_TRUE(notes().empty());
    EXPECT_TRUE(script_test::log_capture::lines().empty());
}

TEST_F(Avm2Test, WithoutAFlashObjectTheScopeHoldsOnlyTheGlobal)
{
    // Replaces the `flash` object by a number, so no Events object can be reached through it and
    // the lookup of MouseEvent finds nothing.
    get_player()->get_global()->set_member(rt_stringi("flash"), as_value(5));
    const std::uint32_t mouse = name("MouseEvent");
    AbcCode code;
    note_of(code, [&](AbcCode& v) { v.op(OP_FINDPROPSTRICT).u30(mouse); });
    code.op(OP_RETURNVOID);
    as_3_function* m = build(code);
    ASSERT_NE(m, nullptr);
    // The temporary smart pointer lives until the end of this full expression, so the object
    // outlasts the call.
    call(m, make_object().get_ptr());
    EXPECT_EQ(notes(), std::vector<std::string>{"null"});
}

TEST_F(Avm2Test, MalformedCodeEndsTheMethodWithALogLine)
{
    // `line` is the complete log line, including its newline, and `local_count` is written into
    // the method body.
    struct malformed_case
    {
        const char* name;
        std::function<void(Avm2Test&, AbcCode&)> code;
        std::uint32_t local_count;
        std::string line;
        /// The fault is a cut operand, so nothing may follow it.
        bool at_code_end = false;
    };
    // The position in a log line is the byte offset of the opcode, not of its operand: after a
    // one-byte getlocal_0 the next instruction is at 1. The count 0xFFFFFFFF must fail like a
    // count of 1 on a stack that is too short. Indices are logged as signed, so 0xFFFFFFFF appears
    // as -1.
    const std::vector<malformed_case> cases = {
        {"operand missing", [](Avm2Test&, AbcCode& c) { c.op(OP_PUSHSTRING); }, 1,
         "as_3_function::execute() -- method 0: the operand of opcode 0x2C at 0 runs past the code end\n",
         true},
        {"operand cut inside its continuation bytes",
         [](Avm2Test&, AbcCode& c) { c.op(OP_GETLOCAL_0).op(OP_GETPROPERTY).u8(0x81).u8(0x80); }, 1,
         "as_3_function::execute() -- method 0: the operand of opcode 0x66 at 1 runs past the code end\n",
         true},
        {"pushbyte without its byte", [](Avm2Test&, AbcCode& c) { c.op(OP_PUSHBYTE); }, 1,
         "as_3_function::execute() -- method 0: the operand of opcode 0x24 at 0 runs past the code end\n",
         true},
        {"pushscope on an empty stack", [](Avm2Test&, AbcCode& c) { c.op(OP_PUSHSCOPE); }, 1,
         "as_3_function::execute() -- method 0: opcode 0x30 at 0 pops an empty operand stack\n"},
        {"callpropvoid with more arguments than the stack holds",
         [](Avm2Test& t, AbcCode& c) { c.op(OP_GETLOCAL_0).op(OP_CALLPROPVOID).u30(t.name("tag")).u30(1); },
         1, "as_3_function::execute() -- method 0: opcode 0x4F at 1 pops an empty operand stack\n"},
        {"callpropvoid with a count of 0xFFFFFFFF",
         [](Avm2Test& t, AbcCode& c)
         { c.op(OP_GETLOCAL_0).op(OP_CALLPROPVOID).u30(t.name("tag")).u30(0xFFFFFFFFu); },
         1, "as_3_function::execute() -- method 0: opcode 0x4F at 1 pops an empty operand stack\n"},
        {"initproperty with one entry",
         [](Avm2Test& t, AbcCode& c) { c.op(OP_GETLOCAL_0).op(OP_INITPROPERTY).u30(t.name("tag")); }, 1,
         "as_3_function::execute() -- method 0: opcode 0x68 at 1 pops an empty operand stack\n"},
        {"register beyond local count + 1",
         [](Avm2Test&, AbcCode& c) { c.op(OP_GETLOCAL_0).op(OP_GETLOCAL_1); }, 0,
         "as_3_function::execute() -- method 0: register 1 is beyond its 1 registers\n"},
        {"string index outside the pool", [](Avm2Test&, AbcCode& c) { c.op(OP_PUSHSTRING).u30(40); }, 1,
         "as_3_function::execute() -- method 0: index 40 is outside the string pool of 0 entries\n"},
        {"integer index outside the pool", [](Avm2Test&, AbcCode& c) { c.op(OP_PUSHINT).u30(0xFFFFFFFFu); },
         1, "as_3_function::execute() -- method 0: index -1 is outside the integer pool of 0 entries\n"},
        {"double index outside the pool", [](Avm2Test&, AbcCode& c) { c.op(OP_PUSHDOUBLE).u30(1); }, 1,
         "as_3_function::execute() -- method 0: index 1 is outside the double pool of 0 entries\n"},
        {"multiname index outside the pool", [](Avm2Test&, AbcCode& c) { c.op(OP_GETLEX).u30(3); }, 1,
         "as_3_function::execute() -- method 0: index 3 is outside the multiname pool of 0 entries\n"},
    };
    for (const malformed_case& k : cases)
    {
        SCOPED_TRACE(k.name);
        start_case();
        AbcCode code;
        k.code(*this, code);
        // Appends a note that would betray code running on after the fault. A cut operand has to
        // stay the last thing in the code, since the added bytes would complete it.
        if (!k.at_code_end)
        {
            const std::uint32_t after = string("after");
            note_of(code, [&](AbcCode& v) { v.op(OP_PUSHSTRING).u30(after); });
            code.op(OP_RETURNVOID);
        }
        // The pool-index cases expect empty pools: give them a block without those entries.
        if (std::string(k.line).find("pool of 0 entries") != std::string::npos)
        {
            // Drops the names and strings that the trailing note has just added, while the code
            // keeps their indices. That does no harm because the fault comes earlier and those
            // indices are not resolved.
            m_block = one_class_block();
        }
        as_3_function* m = build(code, k.local_count);
        ASSERT_NE(m, nullptr);
        smart_ptr<flashrt::as_object> self = make_object();
        array<as_value> registers;
        // Matches the register count in the log line: a local count of 0 gives one register, so
        // getlocal_0 works and getlocal_1 is out of range.
        registers.resize(k.local_count + 1);
        registers[0] = as_value(self.get_ptr());
        array<as_value> stack;
        array<as_value> scope;
        scope.push_back(as_value(get_player()->get_global()));
        // A marker that a method ending on a fault must leave alone, unlike returnvoid, which sets
        // undefined.
        as_value result(7);
        m->execute(registers, stack, scope, &result);
        EXPECT_TRUE(logged(k.line)) << (script_test::log_capture::lines().empty()
                                            ? std::string("nothing logged")
                                            : script_test::log_capture::lines()[0]);
        EXPECT_TRUE(notes().empty()) << "the code after the fault does not run";
        EXPECT_EQ(result.to_number(), 7) << "the result keeps its value";
    }
}

TEST_F(Avm2Test, MethodWithoutCodeOrBlockEndsWithALogLine)
{
    // Adds a second method; build() supplies code for method 0 only, so method 1 is left without a
    // body.
    m_block.block.methods.resize(2);
    AbcCode code;
    code.op(OP_RETURNVOID);
    ASSERT_NE(build(code), nullptr);
    smart_ptr<as_3_function> bodiless = m_read.abc->get_method(1);
    as_value result(3);
    array<as_value> registers, stack, scope;
    registers.resize(1);
    bodiless->execute(registers, stack, scope, &result);
    EXPECT_TRUE(logged("as_3_function::execute() -- method 1 has no code\n"));
    EXPECT_EQ(result.to_number(), 3);

    // Own reference to the method, needed because the next line gives up the block. The method
    // survives but does not keep its block alive, and execute() has to notice that before it reads
    // code.
    smart_ptr<as_3_function> ctor = m_read.abc->get_method(0);
    m_read.abc = nullptr;
    ctor->execute(registers, stack, scope, &result);
    EXPECT_TRUE(logged("as_3_function::execute() -- method 0: its ABC block is gone\n"));
    EXPECT_EQ(result.to_number(), 3);
}

TEST_F(Avm2Test, SelfCallingMethodStopsAtTheCallDepthCap)
{
    AbcCode code;
    // Calls `again` on `this` with no arguments; that member is set to this same method below, so
    // each run enters itself once more.
    code.op(OP_GETLOCAL_0).op(OP_CALLPROPVOID).u30(name("again")).u30(0).op(OP_RETURNVOID);
    as_3_function* m = build(code);
    ASSERT_NE(m, nullptr);
    smart_ptr<flashrt::as_object> self = make_object();
    self->set_member(rt_stringi("again"), as_value(m));
    call(m, self.get_ptr());
    // One line, not one per level: only the innermost call is skipped, after which the outer
    // levels carry on to their returnvoid.
    EXPECT_EQ(count_logged("error: script calls nested deeper than 256; the call to 'again' is skipped\n"),
              1);

    // The depth is back to 0: the next outermost call goes as deep again and logs again.
    script_test::log_capture::lines().clear();
    call(m, self.get_ptr());
    EXPECT_EQ(count_logged("error: script calls nested deeper than 256; the call to 'again' is skipped\n"),
              1);
}

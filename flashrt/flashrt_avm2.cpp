/*
 * Reads AVM2 methods from an ABC block and interprets part of their bytecode. read() takes a
 * method's signature and read_body() its limits, code, exceptions and traits, both through the
 * block that m_abc refers to; execute() later looks up names and constants in that same block's
 * pools. A call enters at operator(), which builds the registers, operand stack and scope stack as
 * locals, so nested calls share none of them, and passes them to execute(). An operand, pool
 * index, register or stack depth outside its limit logs a message and ends the method. A function
 * called before a body was read has no code and leaves the result untouched.
 */
#include "flashrt/flashrt_avm2.h"

#include "flashrt/character.h"
#include "flashrt/flashrt_action.h"
#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_environment.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/stream.h"

namespace flashrt
{

namespace
{

// The least bytes one entry can take, handed to read_count with the entry's table name. An option
// is a variable-length number of at least one byte plus a kind byte, hence 2.
constexpr int MIN_OPTION_BYTES = 2;
constexpr int MIN_EXCEPTION_BYTES = 5;
/// The first step of the code buffer's growth while a body is read.
constexpr int CODE_STEP = 65536;
/// The interpreter reaches only registers 0 to 3, so a method announcing more locals than this gets
/// no larger register file than this.
constexpr int MAX_REGISTERS = 256;

} // namespace

// Decodes a base-128 number, lowest group first: seven bits a byte, the top bit telling that
// another byte follows. The bytes 0xAC 0x02 give 0x2C + (2 << 7) = 300 and a return value of 2,
// the bytes used. Nothing here tests for the end of the data, so the caller must know that the
// whole number is there.
int read_vu30(int& result, const unsigned char* code)
{
    std::uint32_t value = 0;
    int length = 0;
    for (;;)
    {
        const unsigned char byte = code[length];
        value |= static_cast<std::uint32_t>(byte & 0x7F) << (7 * length);
        ++length;
        // A fifth byte ends the number even if its top bit is set. It is shifted by 28, so only
        // its low four bits fit, and the highest of these makes the int negative; users of the
        // result therefore have to test for values below zero too.
        if ((byte & 0x80) == 0 || length == 5)
        {
            break;
        }
    }
    result = static_cast<int>(value);
    return length;
}

// Only the block, the method index and the owner are known here. The other numbers stay 0 until
// read() and read_body() fill them in.
as_3_function::as_3_function(abc_def* abc, int method, player* owner)
    : as_function(owner), m_abc(abc), m_return_type(0), m_name(0), m_flags(0), m_method(method),
      m_max_stack(0), m_local_count(0), m_init_scope_depth(0), m_max_scope_depth(0)
{
    // The base made the empty prototype object of the player.
    set_this_link(this);
}

as_3_function::~as_3_function() = default;

// Takes the fields strictly in stream order, since each one starts where the one before it ended.
// Does nothing when the block is gone.
void as_3_function::read(stream* in)
{
    abc_def* abc = m_abc.get_ptr();
    if (abc == nullptr)
    {
        return;
    }
    const char* table = "method table";
    const int params = abc->read_count(in, "method parameters", 1);
    m_return_type = static_cast<int>(abc->read_u30(in, table));
    m_param_type.reserve(abc_def::reserve_size(params));
    // The list can end up shorter than the announced count, because the loop stops as soon as the
    // block reports that it is short.
    for (int i = 0; i < params && !abc->is_short(); ++i)
    {
        m_param_type.push_back(static_cast<int>(abc->read_u30(in, table)));
    }
    m_name = static_cast<int>(abc->read_u30(in, table));
    m_flags = abc->read_u8(in, table);
    // The option list is present in the stream only when this flag bit is set, so reading it
    // without the test would consume the bytes of whatever follows.
    if (m_flags & 0x08)
    {
        const int options = abc->read_count(in, "method options", MIN_OPTION_BYTES);
        m_options.reserve(abc_def::reserve_size(options));
        for (int i = 0; i < options && !abc->is_short(); ++i)
        {
            option_detail option;
            option.m_value = static_cast<int>(abc->read_u30(in, table));
            option.m_kind = abc->read_u8(in, table);
            m_options.push_back(option);
        }
    }
    if (m_flags & 0x80)
    {
        // Parameter names: read past, not kept.
        for (int i = 0; i < params && !abc->is_short(); ++i)
        {
            // The value is dropped, but the read moves the stream on to the data after this
            // method.
            abc->read_u30(in, table);
        }
    }
}

// Fills in what execute() needs, again in stream order: four limits, code, exceptions, traits. The
// code array may move while it grows, so this must not happen while execute() is running the same
// method.
void as_3_function::read_body(stream* in)
{
    abc_def* abc = m_abc.get_ptr();
    if (abc == nullptr)
    {
        return;
    }
    const char* table = "method bodies";
    m_max_stack = static_cast<int>(abc->read_u30(in, table));
    m_local_count = static_cast<int>(abc->read_u30(in, table));
    m_init_scope_depth = static_cast<int>(abc->read_u30(in, table));
    m_max_scope_depth = static_cast<int>(abc->read_u30(in, table));
    // A later body of the same method replaces the earlier one.
    m_exception.resize(0);
    m_trait.resize(0);
    // The code grows (doubling) as its bytes arrive, so a length that the data does not hold
    // allocates little more than what was really read.
    const int length = abc->read_count(in, "method code", 1);
    m_code.resize(0);
    for (int i = 0; i < length && !abc->is_short(); ++i)
    {
        if (i == m_code.size())
        {
            // With a length of 200000 the buffer grows to 65536, then 131072, then 200000.
            // Comparing length - i with the step, instead of adding first, keeps i + step from
            // passing the length or overflowing.
            const int step = i > CODE_STEP ? i : CODE_STEP;
            m_code.resize(length - i < step ? length : i + step);
        }
        m_code[i] = abc->read_u8(in, table);
    }
    const int exceptions = abc->read_count(in, "method exceptions", MIN_EXCEPTION_BYTES);
    m_exception.reserve(abc_def::reserve_size(exceptions));
    for (int i = 0; i < exceptions && !abc->is_short(); ++i)
    {
        smart_ptr<except_info> entry = new (swf::MEMHINT_DEFAULT) except_info();
        entry->read(in, abc);
        m_exception.push_back(entry);
    }
    abc->read_traits(in, &m_trait, "method body traits");
}

// Sets up one call's state and runs the body with it. Only register 0 is given a value; the call's
// arguments stay in fn.
void as_3_function::operator()(const fn_call& fn)
{
    // Holds a reference for the whole call, since the script that runs could drop the last other
    // one and destroy this function under its own code.
    const smart_ptr<as_function> self = this;

    // 1. The environment: the caller's, or the this object's own. 2. This: the target of the this
    // object's this-link, the this object itself, or the environment's target.
    as_environment* env = nullptr;
    as_object* this_ptr = get_call_this(fn, &env);

    // 3. Registers: local count + 1, register 0 holding this; the arguments are not copied.
    array<as_value> registers;
    // A local count of 3 gives 4 registers and 255 gives 256. Larger counts, and negative ones
    // from an oversized number in the file, also give 256.
    const int register_count =
        m_local_count >= 0 && m_local_count < MAX_REGISTERS ? m_local_count + 1 : MAX_REGISTERS;
    registers.resize(register_count);
    registers[0] = as_value(this_ptr);

    // 4. An empty operand stack.
    array<as_value> stack;

    // 5. Scope stack: the global object, then the flash package's "Events" (or the package).
    array<as_value> scope;
    // Name lookup walks this array from its end, so the entry pushed second hides members of the
    // same name in the global object. Without a global object the scope starts empty.
    if (as_object* global = get_global())
    {
        scope.push_back(as_value(global));
        as_value flash;
        if (global->get_member("flash", &flash) && flash.to_object() != nullptr)
        {
            as_value events;
            if (flash.to_object()->get_member("Events", &events))
            {
                scope.push_back(events);
            }
            else
            {
                scope.push_back(flash);
            }
        }
    }

    // 6. Run.
    as_value result;
    // A caller that wants no result passes null; the local stands in so that execute() can write
    // through the pointer without a test.
    as_value* out = fn.m_result != nullptr ? fn.m_result : &result;
    execute(registers, stack, scope, out);
}

// Fetches and runs one opcode at a time until returnvoid, a failed check or the end of the code.
// Of these only returnvoid writes the result.
void as_3_function::execute(array<as_value>& registers, array<as_value>& stack, array<as_value>& scope,
                            as_value* result)
{
    // The strong reference keeps the pools alive during the run, even if a called method releases
    // the block.
    const smart_ptr<abc_def> abc = m_abc.get_ptr();
    if (abc == nullptr)
    {
        log_error("as_3_function::execute() -- method %d: its ABC block is gone\n", m_method);
        return;
    }
    const int size = m_code.size();
    if (size == 0)
    {
        log_error("as_3_function::execute() -- method %d has no code\n", m_method);
        return;
    }
    const unsigned char* code = m_code.data();
    int pc = 0;
    int at = 0;
    int opcode = 0;

    // Every check below ends the method when the code breaks a limit; the result stays as it is.
    auto operand = [&](int* value) -> bool
    {
        // Counts the bytes that announce a successor, at most four, to find the number's last byte
        // before decoding. If a 10-byte body has 0x80 at offset 9, the last byte would be at 10,
        // so the operand is refused and read_vu30 never reads past the end.
        int length = 0;
        while (pc + length < size && length < 4 && (code[pc + length] & 0x80) != 0)
        {
            ++length;
        }
        if (pc + length >= size)
        {
            log_error(
                "as_3_function::execute() -- method %d: the operand of opcode 0x%02X at %d runs past the "
                "code end\n",
                m_method, opcode, at);
            return false;
        }
        pc += read_vu30(*value, code + pc);
        return true;
    };
    // Must succeed before any pop. The negative test matters because a count decoded from five
    // bytes can be below zero.
    auto need = [&](int count) -> bool
    {
        if (count < 0 || stack.size() < count)
        {
            log_error(
                "as_3_function::execute() -- method %d: opcode 0x%02X at %d pops an empty operand stack\n",
                m_method, opcode, at);
            return false;
        }
        return true;
    };
    auto pool_entry = [&](int index, int pool_size, const char* pool) -> bool
    {
        if (index < 0 || index >= pool_size)
        {
            log_error("as_3_function::execute() -- method %d: index %d is outside the %s of %d entries\n",
                      m_method, index, pool, pool_size);
            return false;
        }
        return true;
    };
    auto pop = [&]()
    {
        // Copied before the resize, which ends the life of the element that back() refers to.
        as_value value = stack.back();
        stack.resize(stack.size() - 1);
        return value;
    };
    // The name of a multiname operand (the empty name when its string index is outside the pool).
    auto name_operand = [&](rt_stringi* name) -> bool
    {
        int index = 0;
        if (!operand(&index) || !pool_entry(index, abc->m_multiname.size(), "multiname pool"))
        {
            return false;
        }
        *name = abc->get_multiname_name(index);
        return true;
    };

    while (pc < size)
    {
        // Kept for the log messages, as pc has already moved on when a check fails.
        at = pc;
        opcode = code[pc++];
        switch (opcode)
        {
        case 0x24: // pushbyte
            if (pc >= size)
            {
                log_error(
                    "as_3_function::execute() -- method %d: the operand of opcode 0x%02X at %d runs past the "
                    "code end\n",
                    m_method, opcode, at);
                return;
            }
            // The operand is one raw signed byte, not a variable-length number: 0xFF pushes -1.
            stack.push_back(as_value(static_cast<int>(static_cast<signed char>(code[pc++]))));
            break;
        case 0x2C: // pushstring
        {
            int index = 0;
            if (!operand(&index) || !pool_entry(index, abc->m_string.size(), "string pool"))
            {
                return;
            }
            stack.push_back(as_value(abc->m_string[index]));
            break;
        }
        case 0x2D: // pushint
        {
            int index = 0;
            if (!operand(&index) || !pool_entry(index, abc->m_integer.size(), "integer pool"))
            {
                return;
            }
            stack.push_back(as_value(abc->m_integer[index]));
            break;
        }
        case 0x2F: // pushdouble
        {
            int index = 0;
            if (!operand(&index) || !pool_entry(index, abc->m_double.size(), "double pool"))
            {
                return;
            }
            stack.push_back(as_value(abc->m_double[index]));
            break;
        }
        case 0x30: // pushscope
            if (!need(1))
            {
                return;
            }
            // The value becomes the innermost scope entry, the first one a later name lookup
            // tries.
            scope.push_back(pop());
            break;
        case 0x47: // returnvoid
            result->set_undefined();
            return;
        case 0x49: // constructsuper: the arguments and the receiver go; no constructor runs
        {
            int count = 0;
            // need(count) comes first so that count + 1 is computed only for a count no larger
            // than the stack, where it cannot overflow.
            if (!operand(&count) || !need(count) || !need(count + 1))
            {
                return;
            }
            stack.resize(stack.size() - count - 1);
            break;
        }
        case 0x4F: // callpropvoid
        {
            rt_stringi name;
            int count = 0;
            // The name index precedes the argument count in the code, and the || chain decodes
            // them in that order.
            if (!name_operand(&name) || !operand(&count) || !need(count) || !need(count + 1))
            {
                return;
            }
            // The first argument ends on top of the call's stack.
            as_environment env(get_player());
            // For f(a, b) the operand stack holds receiver, a, b with b on top; pushing b and then
            // a reverses them for the call.
            for (int i = 0; i < count; ++i)
            {
                env.push(stack[stack.size() - 1 - i]);
            }
            stack.resize(stack.size() - count);
            const as_value receiver = pop();
            as_object* object = receiver.to_object();
            as_value method;
            // A receiver that is no object, or lacks the member, skips the call. Arguments and
            // receiver are already off the stack by then, so the method continues with the stack
            // balanced.
            if (object != nullptr && object->get_member(name, &method))
            {
                // Calls made here nest like script calls: a method that reaches itself stops at
                // the cap instead of exhausting the native stack.
                const script_call_depth depth(name.c_str());
                if (depth.entered())
                {
                    call_method(method, &env, receiver, count, env.get_top_index(), "???");
                }
            }
            break;
        }
        case 0x5D: // findpropstrict
        case 0x5E: // findproperty
        case 0x60: // getlex
        {
            rt_stringi name;
            if (!name_operand(&name))
            {
                return;
            }
            as_value found;
            int entry = scope.size() - 1;
            // Innermost entry first; entry ends at -1 when no scope has the name.
            for (; entry >= 0; --entry)
            {
                if (scope[entry].get_member(name, &found))
                {
                    break;
                }
            }
            if (opcode == 0x60)
            {
                stack.push_back(entry >= 0 ? found : as_value());
            }
            else
            {
                // The find opcodes push the object that holds the name, to serve as a receiver or
                // target, where getlex pushes the member's value. Both find opcodes treat a
                // missing name alike and push null.
                stack.push_back(as_value(entry >= 0 ? scope[entry].to_object() : nullptr));
            }
            break;
        }
        case 0x66: // getproperty
        {
            rt_stringi name;
            if (!name_operand(&name) || !need(1))
            {
                return;
            }
            as_value value;
            as_object* object = stack.back().to_object();
            if (object == nullptr || !object->get_member(name, &value))
            {
                value.set_undefined();
            }
            // Overwrites the object in place, so the stack depth does not change.
            stack.back() = value;
            break;
        }
        case 0x68: // initproperty
        {
            rt_stringi name;
            if (!name_operand(&name) || !need(2))
            {
                return;
            }
            // The value lies above its target, so it has to be popped first. A target that is no
            // object drops the value.
            const as_value value = pop();
            const as_value target = pop();
            if (as_object* object = target.to_object())
            {
                object->set_member(name, value);
            }
            break;
        }
        case 0xD0: // getlocal_0 ... getlocal_3
        case 0xD1:
        case 0xD2:
        case 0xD3:
        {
            // The low two bits are the register number: 0xD2 & 3 = 2. A method with a local count
            // of 0 has only register 0, so the other three opcodes would end it.
            const int n = opcode & 3;
            if (n >= registers.size())
            {
                log_error("as_3_function::execute() -- method %d: register %d is beyond its %d registers\n",
                          m_method, n, registers.size());
                return;
            }
            stack.push_back(registers[n]);
            break;
        }
        default:
            log_msg("TODO opcode 0x%02X\n", opcode);
            return;
        }
    }
}

} // namespace flashrt

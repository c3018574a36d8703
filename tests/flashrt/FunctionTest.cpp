/*
 * Drives script and native functions directly, with hand-built environments, and checks what a
 * call leaves in registers, local frames, the stack and the result. The define-function-2 tests
 * share an action buffer that stays empty, so the interesting state exists only while a call sets
 * itself up. To see it, an environment's target is a probe_object: a function flagged to preload
 * _parent looks that name up there, the probe runs in mid-call, and take() copies registers and
 * locals into a snapshot that is checked after the call has returned. call() pushes the arguments
 * and drops them again, so the stack size checked afterwards shows whether the callee left the
 * caller's stack balanced.
 */
#include "ScriptTestSupport.h"

#include "flashrt/as_array.h"

#include <functional>
#include <string>
#include <vector>

using flashrt::array;
using flashrt::as_array;
using flashrt::as_c_function;
using flashrt::as_environment;
using flashrt::as_object;
using flashrt::as_s_function;
using flashrt::as_value;
using flashrt::fn_call;
using flashrt::rt_string;
using flashrt::rt_stringi;
using flashrt::smart_ptr;
using flashrt::with_stack_entry;
using script_test::member;
using script_test::text_of;

namespace
{

/// An object that runs a probe whenever "_parent" is looked up on it (a define-function-2 call
/// looks it up while preloading, after this, the arguments and _root are in their registers), and
/// that may lend its own environment to calls made on it.
class probe_object : public as_object
{
public:
    explicit probe_object(flashrt::player* owner) : as_object(owner) {}
    bool get_member(const rt_stringi& name, as_value* out) override
    {
        // The test for a set probe is needed because calling an empty std::function throws.
        // Without a probe the lookup goes to the base class like that of any other member, which
        // is how the depth test ends its recursion.
        if (rt_string::stricmp(name.c_str(), "_parent") == 0 && probe)
        {
            // Runs before the value is handed out, so a snapshot taken here shows the register
            // meant for _parent still undefined.
            probe();
            if (out != nullptr)
            {
                out->set_string("parent");
            }
            return true;
        }
        return as_object::get_member(name, out);
    }
    using as_object::get_member;
    as_environment* get_environment() override { return own_env; }

    // May call script again and so re-enter get_member() on this same object; the depth test
    // relies on that.
    std::function<void()> probe;
    // Borrowed, not owned: the environment must outlive every call made on this object.
    as_environment* own_env = nullptr;
};

/// What a register block or a frame held when the probe ran.
struct snapshot
{
    std::vector<std::string> registers; // register 0 first
    std::vector<std::string> locals;    // "name=value" after the innermost barrier
    // Kept as values beside the texts because tests compare object identity, and different plain
    // objects all print as "[object Object]".
    as_value this_register;
    as_value arguments_register;
};

// Copies registers 0 to count, which gives count + 1 texts, and the locals of the innermost call.
// Registers 1 and 2 are read whatever count is, so the running function's block must reach them.
snapshot take(as_environment& env, int count)
{
    snapshot s;
    for (int n = 0; n <= count; ++n)
    {
        s.registers.push_back(text_of(env.local_register(n)));
    }
    s.this_register = env.local_register(1);
    s.arguments_register = env.local_register(2);
    array<as_environment::frame_slot>& frames = env.local_frames();
    int start = frames.size();
    // A slot with an empty name is the barrier that opens a call's frame. With the slots barrier,
    // named, this, arguments, super, start moves from 5 down to 1 and the four named slots are
    // recorded. Without a barrier the walk stops at 0 and takes every slot.
    while (start > 0 && frames[start - 1].m_name.length() > 0)
    {
        --start;
    }
    for (int i = start; i < frames.size(); ++i)
    {
        s.locals.push_back(std::string(frames[i].m_name.c_str()) + "=" + text_of(frames[i].m_value));
    }
    return s;
}

class FunctionTest : public script_test::player_test
{
protected:
    // Makes a function with an empty body, no parameters and an empty with-stack; tests add
    // parameters with add_arg(). The casts narrow the register count to 8 bits and the flags to
    // 16, so larger values would be cut off silently.
    smart_ptr<as_s_function> make_function2(int register_count, int flags)
    {
        smart_ptr<as_s_function> f =
            new (swf::MEMHINT_DEFAULT) as_s_function(get_player(), &m_code, 0, array<with_stack_entry>());
        // A function without this mark is a plain script function, as the test of the plain form
        // builds it.
        f->set_is_function2();
        f->set_local_register_count(static_cast<std::uint8_t>(register_count));
        f->set_function2_flags(static_cast<std::uint16_t>(flags));
        return f;
    }

    /// Calls `f` with the texts as arguments (the first on top of the stack).
    as_value call(as_s_function* f, as_environment& env, const as_value& this_value,
                  const std::vector<const char*>& args)
    {
        // Pushing from last to first puts argument 0 on top: {"A", "B", "C"} is pushed as C, B, A.
        // The top index passed below therefore names the first argument, and the others lie
        // beneath it.
        for (int i = static_cast<int>(args.size()) - 1; i >= 0; --i)
        {
            env.push(as_value(args[i]));
        }
        const as_value result = flashrt::call_method(as_value(f), &env, this_value,
                                                     static_cast<int>(args.size()), env.get_top_index(), "f");
        // The callee reads its arguments in place and does not pop them, so the caller must.
        // Leaving this out would make each stack size check afterwards too high by the number of
        // arguments.
        env.drop(static_cast<int>(args.size()));
        return result;
    }

    // No test appends to it, so a body ends at once and its call yields undefined. Functions are
    // given its address, hence it lives in the fixture and not in a helper.
    flashrt::action_buffer m_code;
};

// A native function is a plain function pointer and cannot capture anything, so the recorder
// reports through these variables. The test resets the counter itself; the other two are
// overwritten by each call.
int s_native_calls = 0;
std::vector<std::string> s_native_args;
// Only compared with the expected object, never dereferenced.
as_object* s_native_this = nullptr;

void record_native(const fn_call& fn)
{
    ++s_native_calls;
    s_native_this = fn.m_this_ptr;
    s_native_args.clear();
    for (int i = 0; i < fn.m_nargs; ++i)
    {
        s_native_args.push_back(text_of(fn.arg(i)));
    }
    // Returning the argument count lets the test see that the native result travels back through
    // call_method().
    fn.m_result->set_double(fn.m_nargs);
}

} // namespace

TEST_F(FunctionTest, NativeCallsReadArgumentsFromTheCallerStack)
{
    smart_ptr<as_c_function> f = make_native(&record_native);
    smart_ptr<as_object> o = make_object();
    as_environment env(get_player());
    // Lies beneath the two arguments. It would show up among the recorded arguments if too many
    // were read, and it must still be there after the call.
    env.push(as_value("below"));
    env.push(as_value(2));
    env.push(as_value(1));
    s_native_calls = 0;
    const as_value result =
        flashrt::call_method(as_value(f.get_ptr()), &env, as_value(o.get_ptr()), 2, env.get_top_index(), "f");
    EXPECT_EQ(s_native_calls, 1);
    EXPECT_EQ(s_native_args, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(s_native_this, o.get_ptr());
    EXPECT_EQ(result.to_number(), 2);
    // One value below plus two arguments: call_method() removes nothing, unlike the call() helper.
    EXPECT_EQ(env.stack_size(), 3);

    // Calling a value that is not a function is no error; it gives undefined.
    EXPECT_TRUE(flashrt::call_method(as_value(5), &env, as_value(), 0, -1, "f").is_undefined());
    smart_ptr<as_c_function> empty = make_native(nullptr);
    // A wrapper around a null function pointer must leave the result slot alone, so the 9 put in
    // beforehand has to survive.
    as_value untouched(9);
    (*empty)(fn_call(&untouched, nullptr, &untouched, &env, 0, -1, "f"));
    EXPECT_EQ(untouched.to_number(), 9);
}

TEST_F(FunctionTest, PrototypeIsASpecialMemberAndScriptFunctionsAnswerCall)
{
    smart_ptr<as_c_function> native = make_native(nullptr);
    // The odd case is deliberate: member names are matched without regard to case, and the object
    // found is the one get_prototype() returns.
    as_object* prototype = member(native.get_ptr(), "PROTOTYPE").to_object();
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(prototype, native->get_prototype());
    native->set_member(rt_stringi("prototype"), as_value(3));
    // A number is not kept as the prototype: the member reads back as null, not as 3.
    EXPECT_TRUE(member(native.get_ptr(), "prototype").is_null());
    // A null out pointer turns the lookup into a mere test for existence. A native function has no
    // "call" member, whereas the script function below has one.
    EXPECT_FALSE(native->get_member(rt_stringi("call"), nullptr));

    smart_ptr<as_s_function> script = make_function2(0, 0);
    const as_value call_method = member(script.get_ptr(), "call");
    ASSERT_TRUE(call_method.is_function());
    // Must hold before the static_cast two lines down, which checks nothing itself.
    ASSERT_TRUE(call_method.to_object()->is(flashrt::AS_C_FUNCTION));
    EXPECT_EQ(static_cast<as_c_function*>(call_method.to_object())->m_func, &flashrt::as_s_function_call);
    EXPECT_EQ(script->get_this_link(), script.get_ptr());
    EXPECT_TRUE(script->is(flashrt::AS_S_FUNCTION) && script->is(flashrt::AS_FUNCTION) &&
                script->is(flashrt::AS_OBJECT));
}

TEST_F(FunctionTest, DefineFunction2PreloadsRegistersAndDeclaresLocals)
{
    smart_ptr<probe_object> target = new (swf::MEMHINT_DEFAULT) probe_object(get_player());
    smart_ptr<script_test::test_clip> movie =
        new (swf::MEMHINT_DEFAULT) script_test::test_clip(get_player(), nullptr, "");
    script_test::test_root r(get_player(), 1, 1);
    r.set_root_movie(movie.get_ptr());
    smart_ptr<as_object> self = make_object();
    smart_ptr<as_object> self_proto = make_object();
    self->set_proto(self_proto.get_ptr());

    as_environment env(get_player());
    env.set_target(target.get_ptr());
    // Stands for the register of an outer function. The call has to put its own block on top and
    // take exactly that block away again.
    env.local_registers().push_back(as_value("outer register"));
    env.push(as_value("outer stack"));

    // this -> r1, arguments -> r2, _root -> r3, _parent -> r4; arguments in r5 and a named local;
    // register 9 lies outside the block of 6 and is skipped.
    const int flags = as_s_function::PRELOAD_THIS | as_s_function::PRELOAD_ARGUMENTS |
                      as_s_function::PRELOAD_ROOT | as_s_function::PRELOAD_PARENT;
    // The second pass keeps the preload flags but suppresses the named locals, which shows that
    // registers and locals are filled independently of each other.
    for (int suppress : {0, as_s_function::SUPPRESS_THIS | as_s_function::SUPPRESS_ARGUMENTS |
                                as_s_function::SUPPRESS_SUPER})
    {
        SCOPED_TRACE(suppress);
        smart_ptr<as_s_function> f = make_function2(6, flags | suppress);
        // Register 0 means the parameter becomes a named local. With the arguments A, B and C, A
        // becomes the local "named", B goes to register 5, and C has no register to go to but
        // still counts in the arguments array.
        f->add_arg(0, rt_string("named"));
        f->add_arg(5, rt_string("inreg"));
        f->add_arg(9, rt_string("outside"));
        snapshot seen;
        // Captures by reference, so seen must stay alive while the probe can run; the next pass
        // installs a new probe before it calls again.
        target->probe = [&] { seen = take(env, 6); };

        call(f.get_ptr(), env, as_value(self.get_ptr()), {"A", "B", "C"});

        // An assertion and not an expectation, because the indexing below needs all of registers 0
        // to 6.
        ASSERT_EQ(seen.registers.size(), 7u);
        EXPECT_EQ(seen.this_register.to_object(), self.get_ptr());
        as_object* arguments = seen.arguments_register.to_object();
        ASSERT_NE(arguments, nullptr);
        ASSERT_TRUE(arguments->is(flashrt::AS_ARRAY));
        EXPECT_STREQ(arguments->to_string(), "A,B,C");
        EXPECT_EQ(seen.registers[3], "[object Object]"); // the root movie clip
        EXPECT_EQ(seen.registers[4], "undefined");       // _parent is being looked up
        EXPECT_EQ(seen.registers[5], "B");
        EXPECT_EQ(seen.registers[6], "undefined");
        if (suppress == 0)
        {
            // Locals are declared in a fixed order: the named parameters first, then this,
            // arguments and super.
            ASSERT_EQ(seen.locals.size(), 4u);
            EXPECT_EQ(seen.locals[0], "named=A");
            EXPECT_EQ(seen.locals[1], "this=[object Object]");
            EXPECT_EQ(seen.locals[2], "arguments=A,B,C");
            EXPECT_EQ(seen.locals[3], "super=[object Object]");
        }
        else
        {
            EXPECT_EQ(seen.locals, std::vector<std::string>{"named=A"});
        }

        // Everything of the call is gone again; the outer block is untouched.
        ASSERT_EQ(env.local_registers().size(), 1);
        EXPECT_STREQ(env.local_registers()[0].to_string(), "outer register");
        EXPECT_EQ(env.local_frames().size(), 0);
        ASSERT_EQ(env.stack_size(), 1);
        EXPECT_STREQ(env.bottom(0).to_string(), "outer stack");
    }
}

TEST_F(FunctionTest, SuperIsUndefinedWithoutAThisObject)
{
    smart_ptr<probe_object> target = new (swf::MEMHINT_DEFAULT) probe_object(get_player());
    as_environment env(get_player());
    env.set_target(target.get_ptr());
    // Neither this nor arguments is preloaded, so super takes register 1 and _parent the one after
    // it.
    smart_ptr<as_s_function> f =
        make_function2(2, as_s_function::PRELOAD_SUPER | as_s_function::PRELOAD_PARENT);
    snapshot seen;
    target->probe = [&] { seen = take(env, 2); };
    call(f.get_ptr(), env, as_value(), {});
    ASSERT_EQ(seen.registers.size(), 3u);
    EXPECT_EQ(seen.registers[1], "undefined");
    // The target is not a character, so this is null.
    EXPECT_EQ(seen.locals, (std::vector<std::string>{"this=null", "arguments=", "super=undefined"}));
}

TEST_F(FunctionTest, DeepScriptCallsAreRefusedOnceAtTheLimit)
{
    script_test::log_capture log;
    smart_ptr<probe_object> target = new (swf::MEMHINT_DEFAULT) probe_object(get_player());
    as_environment env(get_player());
    env.set_target(target.get_ptr());
    smart_ptr<as_s_function> f = make_function2(1, as_s_function::PRELOAD_PARENT);
    int entered = 0;
    // Starts as a string so that undefined can only come from an assignment in the probe.
    as_value innermost("unset");
    target->probe = [&]
    {
        ++entered;
        // Each call calls the function again from inside its own preloading.
        const as_value result = call(f.get_ptr(), env, as_value(), {});
        if (entered == as_s_function::MAX_CALL_DEPTH)
        {
            innermost = result;
        }
    };
    call(f.get_ptr(), env, as_value(), {});
    // The refused call never reaches its preloading, so the probe runs exactly as often as the
    // limit allows.
    EXPECT_EQ(entered, as_s_function::MAX_CALL_DEPTH);
    EXPECT_TRUE(innermost.is_undefined());
    // Each level makes a single nested call, so just one call is refused and one line is logged.
    ASSERT_EQ(script_test::log_capture::lines().size(), 1u);
    EXPECT_NE(script_test::log_capture::lines()[0].find("nested deeper than 256"), std::string::npos);
    // The nested calls unwind completely: none of them leaves a register block, a frame or an
    // argument behind.
    EXPECT_EQ(env.local_registers().size(), 0);
    EXPECT_EQ(env.local_frames().size(), 0);
    EXPECT_EQ(env.stack_size(), 0);

    // The limit is per nesting: a new outer call runs normally again.
    target->probe = nullptr;
    // The captured lines are static and still hold the refusal, so they are cleared before the
    // next check.
    script_test::log_capture::lines().clear();
    call(f.get_ptr(), env, as_value(), {});
    EXPECT_TRUE(script_test::log_capture::lines().empty());
}

TEST_F(FunctionTest, CallRunsTheFunctionOnItsFirstArgument)
{
    smart_ptr<probe_object> target = new (swf::MEMHINT_DEFAULT) probe_object(get_player());
    as_environment own_env(get_player());
    own_env.set_target(target.get_ptr());
    smart_ptr<probe_object> receiver = new (swf::MEMHINT_DEFAULT) probe_object(get_player());
    // The snapshot is taken from own_env and not from the caller's env, so it is only filled
    // correctly if the call runs in the environment the receiver lends.
    receiver->own_env = &own_env;

    smart_ptr<as_s_function> f = make_function2(
        3, as_s_function::PRELOAD_THIS | as_s_function::PRELOAD_ARGUMENTS | as_s_function::PRELOAD_PARENT);
    snapshot seen;
    target->probe = [&] { seen = take(own_env, 3); };

    const as_value call_native = member(f.get_ptr(), "call");
    as_environment env(get_player());
    // The receiver is pushed last and is therefore argument 0, which becomes this; "1" and "2"
    // move up to be arguments 0 and 1 of the function itself.
    env.push(as_value("2"));
    env.push(as_value("1"));
    env.push(as_value(receiver.get_ptr()));
    const as_value this_value(f.get_ptr());
    // A marker: it must turn into undefined when the function runs, and stay 7 in the second half,
    // where nothing runs.
    as_value result(7);
    (*call_native.to_function())(
        fn_call(&result, f.get_ptr(), &this_value, &env, 3, env.get_top_index(), "call"));
    EXPECT_EQ(seen.this_register.to_object(), receiver.get_ptr());
    EXPECT_STREQ(seen.arguments_register.to_object()->to_string(), "1,2");
    EXPECT_TRUE(result.is_undefined()); // the empty body returns nothing
    EXPECT_EQ(env.stack_size(), 3);

    // Without arguments nothing is called and the result stays.
    seen = snapshot();
    result = as_value(7);
    (*call_native.to_function())(
        fn_call(&result, f.get_ptr(), &this_value, &env, 0, env.get_top_index(), "call"));
    EXPECT_EQ(result.to_number(), 7);
    EXPECT_TRUE(seen.registers.empty());
}

TEST_F(FunctionTest, PlainScriptFunctionCleansUpAroundAnEmptyBody)
{
    smart_ptr<as_s_function> f =
        new (swf::MEMHINT_DEFAULT) as_s_function(get_player(), &m_code, 0, array<with_stack_entry>());
    // Only one parameter is declared while two arguments are passed below; the surplus one must
    // not upset the clean-up.
    f->add_arg(0, rt_string("a"));
    as_environment env(get_player());
    // Belongs to the surrounding code, so the call may remove only the frame slots it has added
    // itself.
    env.add_local(rt_string("outer"), as_value(1));
    env.push(as_value("x"));
    const as_value result = call(f.get_ptr(), env, as_value(), {"1", "2"});
    EXPECT_TRUE(result.is_undefined());
    EXPECT_EQ(env.local_frames().size(), 1);
    EXPECT_EQ(env.stack_size(), 1);
}

TEST_F(FunctionTest, ObjectConstructorMakesAPlainObjectOfTheCallersPlayer)
{
    as_environment env(get_player());
    const int heap_before = get_player()->get_heap_size();
    as_value result;
    // The argument index is -1 because there are no arguments and the stack is empty.
    flashrt::as_global_object_ctor(fn_call(&result, nullptr, &result, &env, 0, -1, "Object"));
    as_object* made = result.to_object();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->get_player(), get_player());
    // Exactly one object joins the player's heap, so the constructor makes no helper objects
    // there.
    EXPECT_EQ(get_player()->get_heap_size(), heap_before + 1);
    EXPECT_STREQ(made->to_string(), "[object Object]");
    smart_ptr<as_c_function> object_ctor = make_native(&flashrt::as_global_object_ctor);
    // The object was made by calling the C function directly, before this wrapper was requested,
    // so the match rests on the C function and not on the wrapper.
    EXPECT_TRUE(made->is_instance_of(object_ctor.get_ptr()));
}

TEST(ActionBuffers, CopiesShareOneBlock)
{
    flashrt::action_buffer original;
    original.get_buffer().append(0x07);
    original.get_buffer().append(0x00);
    flashrt::action_buffer copy(original);
    flashrt::action_buffer assigned;
    assigned = copy;
    EXPECT_TRUE(copy.shares_block_with(original));
    EXPECT_TRUE(assigned.shares_block_with(original));
    assigned.get_buffer().append(0x01); // one block: every copy sees the change
    EXPECT_EQ(original.get_length(), 3);
    {
        flashrt::action_buffer last(original);
        // Gives up the shared block in three holders one after another; it may only be freed with
        // its last holder.
        original = flashrt::action_buffer();
        copy = flashrt::action_buffer();
        assigned = flashrt::action_buffer();
        EXPECT_EQ(last.get_length(), 3); // still held by the last copy
    }
    // The fresh buffer brought its own empty block, so nothing of the old three bytes remains
    // visible here.
    EXPECT_EQ(original.get_length(), 0);
}

TEST_F(FunctionTest, FunctionsOfPlacedClipsRunInTheClipsEnvironment)
{
    smart_ptr<probe_object> target = new (swf::MEMHINT_DEFAULT) probe_object(get_player());
    smart_ptr<script_test::test_clip> parent =
        new (swf::MEMHINT_DEFAULT) script_test::test_clip(get_player(), nullptr, "");
    // Held only as a raw pointer, so that the test itself does not keep the clip alive once its
    // parent is released.
    script_test::test_clip* clip =
        new (swf::MEMHINT_DEFAULT) script_test::test_clip(get_player(), parent.get_ptr(), "c");
    as_environment clip_env(get_player());
    // Only clip_env has the probe as its target, so the counter tells whether a call ran there or
    // in the caller's environment.
    clip_env.set_target(target.get_ptr());
    clip->own_env = &clip_env;
    int probed = 0;
    target->probe = [&] { ++probed; };

    smart_ptr<as_s_function> f = make_function2(1, as_s_function::PRELOAD_PARENT);
    // The function must not own its target: the last part needs the clip to die while f still
    // exists.
    f->set_target(clip);
    as_environment caller(get_player());

    // Depth 0 with a live parent: the clip is not placed, the caller's environment is used.
    call(f.get_ptr(), caller, as_value(), {});
    EXPECT_EQ(probed, 0);
    // Placed at a depth: the body runs in the clip's own environment.
    clip->set_depth(3);
    call(f.get_ptr(), caller, as_value(), {});
    EXPECT_EQ(probed, 1);
    EXPECT_EQ(clip_env.local_registers().size(), 0);
    // Once the clip is gone, the caller's environment again.
    flashrt::weak_ptr<as_object> clip_alive = clip;
    parent = nullptr;
    get_player()->set_as_garbage();
    get_player()->clear_garbage();
    // Must be established before the last call, which would otherwise not test the case of a
    // vanished clip. From here on the raw clip pointer is dangling.
    ASSERT_EQ(clip_alive.get_ptr(), nullptr);
    call(f.get_ptr(), caller, as_value(), {});
    EXPECT_EQ(probed, 1);
}

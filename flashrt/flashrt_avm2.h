#pragma once

#include "flashrt/array.h"
#include "flashrt/flashrt_abc.h"
#include "flashrt/flashrt_function.h"
#include "flashrt/membuf.h"

#include <cstdint>

namespace flashrt
{

/// One method of an ABC block as a callable object: its signature, its body once the block's
/// bodies are read, and a small interpreter over its code.
///
/// Code that breaks the interpreter's limits (an operand past the code end, a pop from an empty
/// operand stack, a register beyond local count + 1, a pool index outside its pool), a method
/// without code and one whose block is gone end the method with a log line; the result keeps the
/// value it had.
class as_3_function : public as_function
{
public:
    /// A method of `abc` at slot `method` of its table, made for `owner` (may be null).
    as_3_function(abc_def* abc, int method, player* owner);
    ~as_3_function() override;

    bool is(int class_id) const override { return class_id == AS_3_FUNCTION || as_function::is(class_id); }
    void operator()(const fn_call& fn) override;

    /// The method info.
    void read(stream* in);
    /// The body after its method index.
    void read_body(stream* in);
    /// Runs the code over the registers, the operand stack and the scope stack.
    void execute(array<as_value>& registers, array<as_value>& stack, array<as_value>& scope,
                 as_value* result);

    /// The block, or null once it is gone.
    abc_def* get_abc() const { return m_abc.get_ptr(); }

    /// Weak: the block holds its methods, so a strong link back would keep both alive for ever.
    weak_ptr<abc_def> m_abc;
    int m_return_type;
    array<int> m_param_type;
    int m_name;
    std::uint8_t m_flags;
    array<option_detail> m_options;
    int m_method;
    int m_max_stack;
    int m_local_count;
    int m_init_scope_depth;
    int m_max_scope_depth;
    membuf m_code;
    array<smart_ptr<except_info>> m_exception;
    array<smart_ptr<traits_info>> m_trait;
};

/// Decodes the u30 operand starting at `code` into `result` and answers its length (1 to 5): 7 bits
/// per byte, least significant group first, a set top bit announces another byte, and the fifth
/// byte gives bits 28 to 31. The caller makes sure the bytes lie inside the code.
int read_vu30(int& result, const unsigned char* code);

} // namespace flashrt

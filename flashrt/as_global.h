#pragma once

namespace flashrt
{

struct fn_call;

/// The global "trace": argument 0 as converted text, followed by a line break, through `log_msg`.
void as_global_trace(const fn_call& fn);

} // namespace flashrt

#pragma once

namespace flashrt
{

struct fn_call;

/// The global "trace": argument 0 as converted text, followed by a line break, through `log_msg`.
void as_global_trace(const fn_call& fn);

/// The global "ASSetPropFlags" (object, names object or null, flags to set, flags to clear): edits
/// the enumeration, deletion and write flags of the object's own members, all of them or those
/// that the names object's own string members name. With three arguments the flags to clear are
/// all three in a version-5 movie and none otherwise; with nothing to set or clear every member
/// is hidden from enumeration.
void as_global_assetpropflags(const fn_call& fn);

/// The global "setInterval" (function, interval, extra arguments; or object, method name,
/// interval, extra arguments): a new interval timer, or null when no function is found, the
/// interval is missing or argument 0 is neither a function nor an object.
void as_global_setinterval(const fn_call& fn);

/// The global "clearInterval": stops the one timer argument; anything else does nothing.
void as_global_clearinterval(const fn_call& fn);

/// The global "getVersion": the runtime's version text.
void as_global_get_version(const fn_call& fn);

/// The global "parseFloat": a string argument read whole as a number, else NaN.
void as_global_parse_float(const fn_call& fn);

/// The global "parseInt": a string argument read whole as a base-10 integer, else NaN. A radix
/// argument is reported as unsupported and not used.
void as_global_parse_int(const fn_call& fn);

/// The global "isNaN": whether the one argument converts to NaN; true for any other count.
void as_global_isnan(const fn_call& fn);

/// The global "getActiveController": the current root's active controller index.
void as_global_get_active_controller(const fn_call& fn);

} // namespace flashrt

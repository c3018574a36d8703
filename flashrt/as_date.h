#pragma once

#include "flashrt/flashrt_object.h"

#include <cstdint>

namespace flashrt
{

struct fn_call;

/// A Date: the calendar time of its construction in whole seconds, answered in local time by ten
/// read-only methods that each Date carries as built-in members of its own.
class as_date : public as_object
{
public:
    /// Takes the current calendar time for the player of the call's environment; arguments are
    /// not supported (logged once per call) and otherwise ignored.
    explicit as_date(const fn_call& fn);

    bool is(int class_id) const override { return class_id == AS_DATE || as_object::is(class_id); }
    /// Seconds since 1970-01-01 00:00 UTC, kept in 64 bits.
    std::uint64_t get_time() const { return m_time; }

private:
    std::uint64_t m_time;
};

/// The global "Date": a new Date of the current time.
void as_global_date_ctor(const fn_call& fn);

/// The Date methods; a this object that is not a Date leaves the result undefined.
void as_date_getdate(const fn_call& fn);
void as_date_getday(const fn_call& fn);
void as_date_getfullyear(const fn_call& fn);
void as_date_gethours(const fn_call& fn);
void as_date_getmilli(const fn_call& fn);
void as_date_getminutes(const fn_call& fn);
void as_date_getmonth(const fn_call& fn);
void as_date_getseconds(const fn_call& fn);
void as_date_gettime(const fn_call& fn);
void as_date_getyear(const fn_call& fn);

} // namespace flashrt

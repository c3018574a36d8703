#pragma once

#include "flashrt/flashrt_object.h"

namespace flashrt
{

struct fn_call;

/// A script NetConnection. The runtime has no networking: the one connection it accepts is
/// `connect(null)`, the local one that progressive video asks for.
class as_netconnection : public as_object
{
public:
    /// A NetConnection with its ordinary (enumerable) member "connect".
    explicit as_netconnection(player* owner);

    bool is(int class_id) const override { return class_id == AS_NETCONNECTION || as_object::is(class_id); }
};

/// The script constructor "NetConnection": a new NetConnection; arguments are ignored.
void as_global_netconnection_ctor(const fn_call& fn);

/// connect(target): true when the call has exactly one argument and it is null; false otherwise.
/// Nothing is opened.
void as_netconnection_connect(const fn_call& fn);

} // namespace flashrt

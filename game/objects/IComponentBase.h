#pragma once

/// The base of every component template record. A record does not know its own type: whoever
/// holds one keeps the type beside it. Destroying a record through this base releases its strings
/// and lists.
class IComponentBase
{
public:
    virtual ~IComponentBase() = default;
};

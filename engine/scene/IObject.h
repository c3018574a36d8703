#pragma once

namespace vitrel
{

/// Empty base shared by scene nodes and animators: no data, no virtual operations.
class IObject
{
public:
    IObject() {}
    ~IObject() {}
};

} // namespace vitrel

#include "engine/core/matrix4.h"

#include "engine/core/Matrix4Pool.h"

namespace vitrel
{
namespace core
{

// A constant expression: the identity is in place before any dynamic initialiser runs.
const CMatrix4<float> IdentityMatrix{CMatrix4<float>::SIdentityTag{}};

template <>
void* CMatrix4<float>::operator new(std::size_t)
{
    return memory::Matrix4Pool.malloc();
}

template <>
void CMatrix4<float>::operator delete(void* block)
{
    if (block)
        memory::Matrix4Pool.free(block);
}

} // namespace core
} // namespace vitrel

#include "engine/ps/PSRandom15.h"

namespace vitrel
{
namespace ps
{

PSRandom15& PSRandom15::shared()
{
    static PSRandom15 generator;
    return generator;
}

} // namespace ps
} // namespace vitrel

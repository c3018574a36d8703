#include "flashrt/root.h"

#include "flashrt/character.h"
#include "flashrt/flashrt_player.h"

namespace flashrt
{

root::root(player* owner) : m_player(owner)
{
    if (owner != nullptr)
    {
        owner->set_root(this);
    }
}

root::~root()
{
    m_movie = nullptr;
    m_player = nullptr;
}

void root::set_root_movie(character* movie)
{
    m_movie = movie;
}

} // namespace flashrt

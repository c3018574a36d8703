#pragma once

#include "flashrt/ref_counted.h"
#include "flashrt/smart_ptr.h"

namespace flashrt
{

class character;
class player;

/// The stage of one running movie: its main-timeline clip and the player it runs in.
class root : public ref_counted
{
public:
    /// Links the player weakly and becomes its current root.
    explicit root(player* owner);
    ~root() override;

    character* get_root_movie() const { return m_movie.get_ptr(); }
    void set_root_movie(character* movie);
    player* get_player() const { return m_player.get_ptr(); }

    /// Pixel size of the movie's frame; 0 while the root has no movie definition.
    virtual int get_movie_width() { return 0; }
    virtual int get_movie_height() { return 0; }

private:
    smart_ptr<character> m_movie;
    weak_ptr<player> m_player;
};

} // namespace flashrt

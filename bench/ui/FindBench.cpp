// Resolving a three-part clip path in a menu of about 500 clips through `Flumex::Find`, beside a
// plain hand-written breadth-first walk of the same tree with the same matching rule.
#include "bench/BaselineRatio.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/sprite_instance.h"
#include "game/ui/flash/Flumex.h"
#include "game/ui/flash/SwfHostServices.h"
#include "tools/TempFolder.h"
#include "tools/movies/MenuMovieBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{

using testsupport::MenuFrame;
using testsupport::MenuMovieBuilder;
using testsupport::MenuPlace;

// The first part names the panel placed last, so a breadth-first search passes the other panels
// and all their items before it reaches the list.
const char* const kPath = "panel_24.list.btn_target";

/// 24 panels of 20 named shapes each, and a last panel holding a list with the target button.
std::vector<std::uint8_t> menuOf500Clips()
{
    MenuMovieBuilder movie;
    const std::uint16_t box = movie.solidRect(4, 4, testsupport::SwfColor{10, 20, 30, 255});
    std::vector<MenuPlace> items;
    // Depths start at 1 and differ within the panel, so the shapes stand side by side. The one
    // panel definition is placed 24 times below, which yields 480 named shapes.
    for (int i = 0; i < 20; ++i)
        items.push_back({box, static_cast<std::uint16_t>(i + 1), "item_" + std::to_string(i)});
    const std::uint16_t panel = movie.sprite({MenuFrame{"", items, {}, true}});
    const std::uint16_t button = movie.sprite({MenuFrame{"", {{box, 1}}, {}, true}});
    const std::uint16_t list =
        movie.sprite({MenuFrame{"", {{button, 1, "btn_other"}, {button, 2, "btn_target"}}, {}, true}});
    const std::uint16_t last = movie.sprite({MenuFrame{"", {{list, 1, "list"}}, {}, true}});
    std::vector<MenuPlace> panels;
    for (int p = 0; p < 24; ++p)
        panels.push_back({panel, static_cast<std::uint16_t>(p + 1), "panel_" + std::to_string(p)});
    panels.push_back({last, 25, "panel_24"});
    movie.rootFrame(MenuFrame{"", panels, {}, true});
    return movie.bytes();
}

/// The baseline: the same search written plainly over a reserved std::vector queue.
flashrt::character* handWalk(flashrt::character* start, const char* path,
                             std::vector<std::pair<flashrt::character*, const char*>>& queue)
{
    // Clearing keeps the capacity, so repeated walks reuse the caller's storage.
    queue.clear();
    queue.emplace_back(start, path);
    // Goes by index because the loop appends to the queue while reading it; growth could
    // invalidate an iterator or a reference, which is also why the entry is copied out first.
    for (std::size_t i = 0; i < queue.size(); ++i)
    {
        flashrt::character* ch = queue[i].first;
        const char* rest = queue[i].second;
        const char* dot = std::strchr(rest, '.');
        const std::size_t length = dot != nullptr ? static_cast<std::size_t>(dot - rest) : std::strlen(rest);
        const flashrt::rt_string& name = ch->get_name();
        // Comparing lengths first keeps "panel_2" (7) from matching "panel_24" (8) and keeps the
        // byte comparison inside the name.
        if (static_cast<std::size_t>(name.length()) == length && std::memcmp(name.c_str(), rest, length) == 0)
        {
            if (dot == nullptr)
                return ch;
            // Only this clip's descendants search for the next part. A clip that does not match
            // hands its children the part unchanged, so parts may lie several levels apart: "list"
            // would be found below an unnamed clip too.
            rest = dot + 1;
        }
        // The cast is valid only for sprites; other characters end their branch here.
        if (ch->is(flashrt::AS_SPRITE))
        {
            flashrt::display_list& children = static_cast<flashrt::sprite_instance*>(ch)->get_display_list();
            for (int c = 0; c < children.size(); ++c)
                queue.emplace_back(children.get_character(c), rest);
        }
    }
    return nullptr;
}

// Swallows log messages, so that printing does not disturb the timing; the standard logger is put
// back at the end.
void quiet(bool, const char*) {}

void BM_FindThreePartPath(benchmark::State& state)
{
    flashrt::register_log_callback(quiet);
    Flumex::InitializationParameters params;
    params.glyphCacheWidth = 16;
    params.glyphCacheHeight = 16;
    Flumex::Initialize(params);
    testsupport::TempPattern name{"find-bench-"};
    // Replaces the pattern in place with the real file name, which loading and removal use later.
    const int fd = mkstemp(name);
    const std::vector<std::uint8_t> bytes = menuOf500Clips();
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    {
        state.SkipWithError("cannot write the movie");
        return;
    }
    close(fd);
    {
        // The inner scope destroys this object before Finalize runs.
        Flumex fx;
        fx.Load(name, nullptr);
        fx.Update(0, false);
        flashrt::character* root = fx.GetFlashRoot();
        std::vector<std::pair<flashrt::character*, const char*>> queue;
        // The walk queues about 510 entries in this movie, so the queue never reallocates while
        // timed.
        queue.reserve(1024);
        // Both searches must return the same clip, or their times would not be comparable. The
        // null test comes first because two failed searches would also agree.
        if (root == nullptr || fx.Find(kPath) == nullptr || fx.Find(kPath) != handWalk(root, kPath, queue))
        {
            state.SkipWithError("the movie did not load as built");
        }
        else
        {
            const auto find = [&] { benchmark::DoNotOptimize(fx.Find(kPath)); };
            const auto walk = [&] { benchmark::DoNotOptimize(handWalk(root, kPath, queue)); };
            for (auto _ : state)
                find();
            bench::setBaselineRatio(state, "vs_hand_walk", find, walk);
        }
        fx.Unload();
    }
    std::remove(name);
    Flumex::Finalize();
    flashrt::register_log_callback(flashrt::standard_logger);
}
BENCHMARK(BM_FindThreePartPath);

} // namespace

#include "tests/game/ui/FlumexTestSupport.h"

#include "flashrt/cxform.h"
#include "flashrt/matrix.h"
#include "flashrt/sprite_instance.h"

#include <cmath>
#include <string>

namespace flumex_test
{
namespace
{

/// Exposes the lookup scratch, to show that lookups stop allocating once it has grown.
class ScratchFlumex : public Flumex
{
public:
    const void* QueueData() const { return m_queue.data(); }
    int QueueCapacity() const { return m_queue.capacity(); }
    int LevelCapacity() const { return m_levelStarts.capacity(); }
    const void* ListData() const { return m_characters.data(); }
};

/// The movie most lookups run on (depths in brackets):
///   root: menu[1] { unnamed[1] { btn_ok[1] } }, btn_ok[2] (shallow), other[3] { deep[1] { btn_ok } },
///         mc_a[4] { btn_x } (a branch matching "mc_a" without "btn_ok"), mc_a[5] { btn_ok }
class ClipOperationsTest : public FlumexFixture
{
protected:
    void SetUp() override
    {
        FlumexFixture::SetUp();
        MenuMovieBuilder movie;
        const std::uint16_t box = movie.solidRect(10, 10, testsupport::SwfColor{200, 0, 0, 255});
        const std::uint16_t button = movie.sprite(MenuMovieBuilder::labelledClip(
            {{box, 1, "shape"}}, {"activated", "disabled", "focus_out", "mark"}, 2));
        const std::uint16_t plain = movie.sprite({MenuFrame{"", {{box, 1}}, {}, true}});
        const std::uint16_t quiet = movie.sprite(MenuMovieBuilder::labelledClip({{box, 1}}, {"disabled"}, 2));
        const std::uint16_t inner = movie.sprite({MenuFrame{"", {{button, 1, "btn_ok"}}, {}, true}});
        const std::uint16_t menu = movie.sprite({MenuFrame{"", {{inner, 1}}, {}, true}});
        const std::uint16_t deep = movie.sprite({MenuFrame{"", {{inner, 1, "deep"}}, {}, true}});
        const std::uint16_t wrongBranch = movie.sprite({MenuFrame{"", {{plain, 1, "btn_x"}}, {}, true}});
        const std::uint16_t rightBranch = movie.sprite({MenuFrame{"", {{button, 1, "btn_ok"}}, {}, true}});
        const std::uint16_t widgets = movie.sprite({MenuFrame{
            "",
            {{plain, 1, "widget_a"}, {plain, 2, "widget_hidden"}, {box, 3}, {quiet, 4, "widget_off"}},
            {},
            true}});
        movie.rootFrame(MenuFrame{"",
                                  {{menu, 1, "menu"},
                                   {button, 2, "btn_ok"},
                                   {deep, 3, "other"},
                                   {wrongBranch, 4, "mc_a"},
                                   {rightBranch, 5, "mc_a"},
                                   {widgets, 6, "mc_widgets"},
                                   {plain, 7, "mc_plain"},
                                   {quiet, 8, "mc_quiet"}},
                                  {},
                                  true});
        LoadAndStart(m_fx, movie);
    }

    void TearDown() override
    {
        m_fx.Unload();
        FlumexFixture::TearDown();
    }

    flashrt::character* Child(const char* parentPath, int index)
    {
        auto* parent = static_cast<flashrt::sprite_instance*>(m_fx.Find(parentPath));
        return parent != nullptr ? parent->get_display_list().get_character(index) : nullptr;
    }

    ScratchFlumex m_fx;
};

TEST_F(ClipOperationsTest, PathsResolveBreadthFirstAcrossUnnamedAndUnmatchedLevels)
{
    flashrt::character* root = m_fx.GetFlashRoot();
    flashrt::character* shallow = Child("", 1);
    ASSERT_NE(shallow, nullptr);
    EXPECT_STREQ(shallow->get_name().c_str(), "btn_ok");

    // menu > unnamed > btn_ok: components may skip levels.
    flashrt::character* menuOk = m_fx.Find("menu.btn_ok");
    ASSERT_NE(menuOk, nullptr);
    EXPECT_STREQ(menuOk->get_parent()->get_name().c_str(), "");
    EXPECT_STREQ(menuOk->get_parent()->get_parent()->get_name().c_str(), "menu");
    // The shallower of several matches wins.
    EXPECT_EQ(m_fx.Find("btn_ok"), shallow);
    // The first mc_a has no btn_ok: the search goes on to the second one.
    flashrt::character* found = m_fx.Find("mc_a.btn_ok");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->get_parent(), Child("", 4));
    EXPECT_EQ(m_fx.Find("other.deep.btn_ok")->get_parent()->get_name(), flashrt::rt_string("deep"));
    // The empty path names the first unnamed character: the root clip itself.
    EXPECT_EQ(m_fx.Find(""), root);
    EXPECT_EQ(m_fx.Find("menu."), menuOk->get_parent());
    EXPECT_EQ(m_fx.Find("nothing.here"), nullptr);
    EXPECT_EQ(m_fx.Find("Menu.btn_ok"), nullptr);
    EXPECT_EQ(m_fx.Find(nullptr), nullptr);
    EXPECT_EQ(m_fx.Find("btn_ok", nullptr), nullptr);
    // Below the context character first.
    m_fx.SetContextCharacter(m_fx.Find("other"));
    EXPECT_EQ(m_fx.Find("btn_ok"), m_fx.Find("deep.btn_ok", m_fx.Find("other")));
    // The script target form as the last resort.
    m_fx.SetContextCharacter(root);
    EXPECT_EQ(m_fx.Find("_root.menu"), m_fx.Find("menu"));
}

TEST_F(ClipOperationsTest, LookupsReuseTheirScratchOnceGrown)
{
    m_fx.Find("no.such.path");
    m_fx.FindCharacters(m_fx.GetFlashRoot(), nullptr, 0);
    const void* queue = m_fx.QueueData();
    const int capacity = m_fx.QueueCapacity();
    const int levels = m_fx.LevelCapacity();
    const void* list = m_fx.ListData();
    for (int i = 0; i < 20; ++i)
    {
        m_fx.Find("no.such.path");
        m_fx.Find("mc_a.btn_ok");
        m_fx.FindCharacters(m_fx.GetFlashRoot(), "btn", 0);
    }
    EXPECT_EQ(m_fx.QueueData(), queue);
    EXPECT_EQ(m_fx.QueueCapacity(), capacity);
    EXPECT_EQ(m_fx.LevelCapacity(), levels);
    EXPECT_EQ(m_fx.ListData(), list);
}

TEST_F(ClipOperationsTest, FindCharactersFiltersByVisibilityEnabledAndName)
{
    flashrt::character* widgets = m_fx.Find("mc_widgets");
    m_fx.SetVisible("widget_hidden", false);
    m_fx.Find("widget_off")->set_member(flashrt::rt_stringi("enabled"), flashrt::as_value(false));
    auto names = [&](int flags, const char* pattern)
    {
        std::string out;
        flashrt::array<flashrt::character*>& list = m_fx.FindCharacters(widgets, pattern, flags);
        for (int i = 0; i < list.size(); ++i)
            out += std::string(list[i]->get_name().c_str()) + ",";
        return out;
    };
    EXPECT_EQ(names(0, "widget"), "mc_widgets,widget_a,widget_hidden,widget_off,");
    EXPECT_EQ(names(1, "widget"), "mc_widgets,widget_a,widget_off,");
    EXPECT_EQ(names(2, "widget"), "mc_widgets,widget_a,widget_hidden,");
    // Without a pattern unnamed characters are listed unless flag 4 is given.
    EXPECT_EQ(names(3, nullptr), "mc_widgets,widget_a,,,");
    EXPECT_EQ(names(7, nullptr), "mc_widgets,widget_a,");
    EXPECT_EQ(m_fx.FindCharacters(nullptr, nullptr, 0).size(), 0);
}

TEST_F(ClipOperationsTest, VisibilityPositionColourAndAlpha)
{
    m_fx.SetVisible("mc_plain", false);
    EXPECT_FALSE(m_fx.Find("mc_plain")->get_visible());
    EXPECT_TRUE(m_fx.IsVisible("mc_plain"));
    EXPECT_FALSE(m_fx.IsVisible("mc_missing"));

    // A clip scaled by 2 and turned a quarter keeps both when moved to (10, 20) pixels.
    flashrt::character* plain = m_fx.Find("mc_plain");
    flashrt::matrix turned;
    turned.set_scale_rotation(2.0f, 2.0f, 1.5707964f);
    plain->set_matrix(turned);
    m_fx.SetPosition("mc_plain", 10, 20);
    const flashrt::matrix& moved = plain->get_matrix();
    EXPECT_FLOAT_EQ(moved.m_[0][2], 200.0f);
    EXPECT_FLOAT_EQ(moved.m_[1][2], 400.0f);
    EXPECT_NEAR(moved.m_[0][1], turned.m_[0][1], 1e-5f);
    EXPECT_NEAR(moved.m_[1][0], turned.m_[1][0], 1e-5f);
    EXPECT_NEAR(moved.m_[0][0], turned.m_[0][0], 1e-5f);
    EXPECT_EQ(plain->get_matrix_pointer(), &plain->get_custom()->m_matrix);

    // 0xFF808080 times and nothing added: red, green and blue × 128/255, alpha kept.
    m_fx.SetColorTransform("mc_plain", 0xFF808080u, 0x00102030u);
    const flashrt::cxform& cx = plain->get_cxform();
    EXPECT_FLOAT_EQ(cx.m_[0][0], 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(cx.m_[2][0], 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(cx.m_[3][0], 1.0f);
    EXPECT_FLOAT_EQ(cx.m_[0][1], 16.0f);
    EXPECT_FLOAT_EQ(cx.m_[1][1], 32.0f);
    EXPECT_FLOAT_EQ(cx.m_[2][1], 48.0f);
    EXPECT_FLOAT_EQ(cx.m_[3][1], 0.0f);
    EXPECT_EQ(plain->get_cxform_pointer(), &plain->get_custom()->m_cxform);

    // Alpha replaces the tint with a pure alpha transform.
    m_fx.SetAlpha("mc_plain", 0.5f);
    for (int channel = 0; channel < 3; ++channel)
    {
        EXPECT_FLOAT_EQ(plain->get_cxform().m_[channel][0], 1.0f);
        EXPECT_FLOAT_EQ(plain->get_cxform().m_[channel][1], 0.0f);
    }
    EXPECT_FLOAT_EQ(m_fx.GetAlpha(plain), 0.5f);
    m_fx.SetAlpha("mc_plain", NAN);
    EXPECT_FLOAT_EQ(m_fx.GetAlpha(plain), 0.0f);
    EXPECT_FLOAT_EQ(m_fx.GetAlpha(nullptr), 0.0f);
}

TEST_F(ClipOperationsTest, MovingAnUnequallyScaledTurnedClipKeepsEachAxisScale)
{
    // Scaled (2, 1) and turned a quarter: x scale 2 along the turned x axis, y scale 1 along the
    // turned y axis. The matrix columns are (2 cos 90°, 2 sin 90°) = (0, 2) and (-sin 90°, cos 90°)
    // = (-1, 0); scales taken from its rows instead would swap 2 and 1.
    flashrt::character* plain = m_fx.Find("mc_plain");
    ASSERT_NE(plain, nullptr);
    flashrt::matrix turned;
    turned.set_scale_rotation(2.0f, 1.0f, 1.5707964f);
    plain->set_matrix(turned);
    m_fx.SetPosition(plain, 30, 40);
    const flashrt::matrix& moved = plain->get_matrix();
    EXPECT_FLOAT_EQ(moved.m_[0][2], 600.0f);
    EXPECT_FLOAT_EQ(moved.m_[1][2], 800.0f);
    EXPECT_NEAR(moved.m_[0][0], 0.0f, 1e-5f);
    EXPECT_NEAR(moved.m_[1][0], 2.0f, 1e-5f);
    EXPECT_NEAR(moved.m_[0][1], -1.0f, 1e-5f);
    EXPECT_NEAR(moved.m_[1][1], 0.0f, 1e-5f);
}

TEST_F(ClipOperationsTest, FramesAndLabels)
{
    flashrt::character* ok = m_fx.Find("btn_ok");
    EXPECT_TRUE(m_fx.GotoFrame("btn_ok", "mark", false));
    EXPECT_EQ(ok->get_current_frame(), 7);
    EXPECT_EQ(ok->get_play_state(), flashrt::character::STOP);
    EXPECT_TRUE(m_fx.GotoFrame(ok, "disabled", true));
    EXPECT_EQ(ok->get_current_frame(), 3);
    EXPECT_EQ(ok->get_play_state(), flashrt::character::PLAY);
    // A missing label leaves frame and play state alone.
    EXPECT_FALSE(m_fx.GotoFrame(ok, "nowhere", false));
    EXPECT_EQ(ok->get_current_frame(), 3);
    EXPECT_EQ(ok->get_play_state(), flashrt::character::PLAY);
    m_fx.GotoFrame("btn_ok", 1, false);
    EXPECT_EQ(ok->get_current_frame(), 1);
    EXPECT_EQ(ok->get_play_state(), flashrt::character::STOP);
    EXPECT_TRUE(m_fx.PlayAnim(ok, "activated", 7));
    EXPECT_EQ(ok->get_current_frame(), 1);
    EXPECT_EQ(ok->get_play_state(), flashrt::character::PLAY);
    // Not sprites: nothing happens.
    flashrt::character* shape = m_fx.Find("btn_ok.shape");
    ASSERT_NE(shape, nullptr);
    EXPECT_FALSE(m_fx.PlayAnim(shape, "mark", 0));
    EXPECT_FALSE(m_fx.GotoFrame(static_cast<const char*>("missing"), "mark", true));
}

TEST_F(ClipOperationsTest, EnablingPlaysTheStateLabels)
{
    struct Row
    {
        const char* path;
        bool startEnabled;
        bool enable;
        bool result;
        int frame; // expected current frame afterwards
    };
    // Frames of the button: 0 idle, 1 "activated", 3 "disabled", 5 "focus_out", 7 "mark"; the quiet
    // clip has only "disabled" at frame 1.
    const Row rows[] = {
        {"btn_ok", true, true, true, 0},     // already enabled: no label
        {"btn_ok", true, false, true, 3},    // disabling plays "disabled"
        {"btn_ok", false, true, true, 1},    // enabling plays "activated"
        {"mc_quiet", false, true, false, 0}, // neither "activated" nor "focus_out"
        {"mc_quiet", true, false, true, 1},  // "disabled"
        {"mc_plain", true, false, false, 0}, // no "disabled"
    };
    for (const Row& r : rows)
    {
        auto* clip = static_cast<flashrt::sprite_instance*>(m_fx.Find(r.path));
        ASSERT_NE(clip, nullptr);
        clip->goto_frame(0);
        clip->set_member(flashrt::rt_stringi("enabled"), flashrt::as_value(r.startEnabled));
        EXPECT_EQ(m_fx.SetEnabled(r.path, r.enable), r.result) << r.path << r.startEnabled << r.enable;
        EXPECT_EQ(clip->get_current_frame(), r.frame) << r.path << r.startEnabled << r.enable;
        EXPECT_EQ(clip->is_enabled(), r.enable) << r.path;
    }
    EXPECT_FALSE(m_fx.SetEnabled("btn_ok.shape", true));
    EXPECT_FALSE(m_fx.SetEnabled("missing", true));
}

TEST_F(ClipOperationsTest, TextGoesOnlyToTextFields)
{
    // No field in this movie: the clip named by the path is left alone and reads zero sizes.
    m_fx.SetText("mc_plain", "text", false);
    EXPECT_EQ(m_fx.GetTextWidth("mc_plain"), 0);
    EXPECT_EQ(m_fx.GetTextHeight("missing"), 0);
}

} // namespace
} // namespace flumex_test

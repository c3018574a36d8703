/*
 * Turns a finger's path into evenly spaced points and tests that path for a circle or a straight
 * stroke. Update gathers the points together with their bounding box and running time, and Reset
 * has to come between two paths, or the second continues the first. Both matchers leave the points
 * as they are, so they can be asked at any moment of a trace. MatchCircle works from the box and a
 * coarse grid over it, while MatchLineAnywhere has analyse reduce the path to its corners and
 * judges the single segment that is left.
 */
#include "app/CGesture.h"

#include "app/AppPlatform.h"
#include "game/level/CLevel.h"

#include <cmath>
#include <cstdlib>

CGesture* CGesture::Singleton = nullptr;

namespace
{

constexpr float kDegreesPerRadian = 57.295776f;
/// Distance between resampled points, in pixels.
constexpr int kStep = 20;
/// Turns above this many degrees, alone or summed over a run, make a corner.
constexpr int kCornerTurn = 69;

} // namespace

bool pointNear(const vitrel::core::position2d<int>& a, const vitrel::core::position2d<int>& b, int distance)
{
    const int dx = a.X - b.X;
    const int dy = a.Y - b.Y;
    return dx * dx + dy * dy <= distance * distance;
}

CGesture::CGesture()
{
    Singleton = this;
    IGestureServices::Set(this);
}

CGesture::~CGesture()
{
    // The comparisons keep a newer instance registered when an older one is destroyed after it.
    if (Singleton == this)
        Singleton = nullptr;
    if (IGestureServices::Get() == this)
        IGestureServices::Set(nullptr);
}

std::int32_t CGesture::Direction(float dx, float dy)
{
    // -dy of a zero dy is a negative zero, which gives -180 for a segment pointing left.
    return static_cast<std::int32_t>(std::atan2(-dy, dx) * kDegreesPerRadian);
}

std::int32_t CGesture::Turn(std::int32_t earlier, std::int32_t later)
{
    // Two directions differ by at most 360, so one correction is enough: from 170 to -170 the
    // difference of -340 becomes a turn of 20.
    std::int32_t turn = later - earlier;
    if (turn > 180)
        turn -= 360;
    if (turn < -179)
        turn += 360;
    return turn;
}

void CGesture::widenBox(std::int32_t x, std::int32_t y)
{
    if (x < m_minX)
        m_minX = x;
    if (x > m_maxX)
        m_maxX = x;
    if (y < m_minY)
        m_minY = y;
    if (y > m_maxY)
        m_maxY = y;
}

void CGesture::Update(const vitrel::core::position2d<int>& point, float dt)
{
    // The level draws the finger's path while a gesture is traced.
    if (CLevel* level = CLevel::GetLevel())
    {
        level->GetFingerSlideTrace().SetFadingOut(false);
        level->GetFingerSlideTrace().PushFingerPosition(point);
    }
    if (m_points.empty())
    {
        m_totalTime = 0.f;
        m_points.push_back(SPoint{point.X, point.Y, 0.f});
        m_minX = m_maxX = point.X;
        m_minY = m_maxY = point.Y;
    }
    else
    {
        // This must be a copy, because push_back below may reallocate the vector, and every new
        // point is measured from this same one.
        const SPoint last = m_points.back();
        const float dx = static_cast<float>(point.X - last.x);
        const float dy = static_cast<float>(point.Y - last.y);
        const float length = std::sqrt(dx * dx + dy * dy);
        const int distance = static_cast<int>(length);
        // The remainder carries over, since the next call measures from the last stored point: 50
        // pixels store points at 20 and 40, and the last 10 count again next time.
        const int steps = distance / kStep;
        if (distance > 0 && steps > 0)
        {
            const float ux = dx / length;
            const float uy = dy / length;
            for (int i = 1; i <= steps; ++i)
            {
                const float along = static_cast<float>(kStep) * static_cast<float>(i);
                const std::int32_t x = static_cast<std::int32_t>(static_cast<float>(last.x) + along * ux);
                const std::int32_t y = static_cast<std::int32_t>(static_cast<float>(last.y) + along * uy);
                // The running time still excludes this dt, so the new points share it evenly and
                // the last of them gets the full new time.
                const float time = m_totalTime + dt * static_cast<float>(i) / static_cast<float>(steps);
                m_points.push_back(SPoint{x, y, time});
                widenBox(x, y);
            }
        }
    }
    m_totalTime += dt;
}

void CGesture::Reset()
{
    m_totalTime = 0.f;
    m_points.clear();
    if (CLevel* level = CLevel::GetLevel())
        level->HideFingerSlideTrace();
}

bool CGesture::MatchCircle(const vitrel::core::position2d<int>& centre, int radius, ECircleDir dir)
{
    if (Is1280x800Res())
        radius += 110;
    else if (Is1024x600Res())
        radius += 50;

    // The time tested is that of the last stored point, so a finger resting at the end adds
    // nothing. The size test comes first and keeps back() off an empty path.
    if (m_points.size() < 5 || m_points.back().time > 3000.f)
        return false;

    const int width = m_maxX - m_minX;
    const int height = m_maxY - m_minY;
    if (width < 30 || height < 30)
        return false;

    // The height is at least 30 here, so the division is defined. Inverting ratios above 1 lets
    // one limit serve wide and tall boxes: 30 by 90 passes, 30 by 91 does not.
    float ratio = static_cast<float>(width) / static_cast<float>(height);
    if (ratio > 1.f)
        ratio = 1.f / ratio;
    if (ratio < 0.333f)
        return false;

    if (centre.X != 0 && centre.Y != 0)
    {
        const vitrel::core::position2d<int> boxCentre((m_minX + m_maxX) / 2, (m_minY + m_maxY) / 2);
        if (!pointNear(centre, boxCentre, 70))
            return false;
    }

    if (radius > 0 && std::abs(static_cast<int>(static_cast<float>(height) * 0.5f) - radius) > 70)
        return false;

    // A 3 x 3 grid over the box: which cells the path visits, and the index of its last point in each.
    const auto cellOf = [](int value, int low, int high)
    {
        if (low == high)
            return 0;
        // Each half is measured from its own edge, so the highest value lands in cell 2 and never
        // in 3. Over 0 to 90 the cells are 0-29, 30-60 and 61-90.
        if (value < (low + high) / 2)
            return 3 * (value - low) / (high - low);
        return 2 - 3 * (high - value) / (high - low);
    };
    bool visited[9] = {};
    int lastIndex[9] = {};
    for (std::size_t i = 0; i < m_points.size(); ++i)
    {
        const int cell = cellOf(m_points[i].y, m_minY, m_maxY) * 3 + cellOf(m_points[i].x, m_minX, m_maxX);
        visited[cell] = true;
        lastIndex[cell] = static_cast<int>(i);
    }

    enum
    {
        kTopLeft = 0,
        kTop = 1,
        kTopRight = 2,
        kLeft = 3,
        kCentre = 4,
        kRight = 5,
        kBottomLeft = 6,
        kBottom = 7,
        kBottomRight = 8
    };
    // A ring leaves the middle cell empty and crosses all four sides; one corner cell may be
    // missed.
    if (visited[kCentre] || !visited[kLeft] || !visited[kTop] || !visited[kRight] || !visited[kBottom])
        return false;
    const int corners = visited[kTopLeft] + visited[kTopRight] + visited[kBottomLeft] + visited[kBottomRight];
    if (corners < 3)
        return false;

    if (dir == ECD_ANY)
        return true;
    // Wherever the path starts, one of the four neighbouring pairs is out of order. Clockwise last
    // indices of top 2, right 5, bottom 8, left 11 give 3, and the reverse direction gives 1.
    const int order = (lastIndex[kTop] < lastIndex[kRight]) + (lastIndex[kLeft] < lastIndex[kTop]) +
                      (lastIndex[kRight] < lastIndex[kBottom]) + (lastIndex[kBottom] < lastIndex[kLeft]);
    if (dir == ECD_CLOCKWISE)
        return order == 3;
    if (dir == ECD_COUNTER_CLOCKWISE)
        return order == 1;
    return false;
}

void CGesture::analyse()
{
    m_path.clear();
    for (const SPoint& point : m_points)
        m_path.emplace_back(static_cast<float>(point.x), static_cast<float>(point.y));

    m_angles.clear();
    for (std::size_t i = 1; i < m_path.size(); ++i)
        m_angles.push_back(Direction(m_path[i].X - m_path[i - 1].X, m_path[i].Y - m_path[i - 1].Y));

    m_turns.clear();
    for (std::size_t i = 1; i < m_angles.size(); ++i)
        m_turns.push_back(Turn(m_angles[i - 1], m_angles[i]));

    // Simplify, walking the turns from the last: a run of gentle turns collapses into a straight
    // segment; a sharp turn, or the sharpest turn of a run whose turns add up past the limit, stays
    // as a corner. Turn i lies at path point i + 1; removing points behind the walk leaves the
    // indices still to be walked unchanged.
    m_vertices = m_path;
    int run = 0;
    int sum = 0;
    int largest = -1;
    int largestAt = -1;
    for (int i = static_cast<int>(m_turns.size()) - 1; i >= 0; --i)
    {
        int turn = m_turns[static_cast<std::size_t>(i)];
        ++run;
        // The sum is signed, so small wobbles to both sides cancel, while a steady bend adds up to
        // a corner.
        sum += turn;
        if (std::abs(turn) > largest)
        {
            largest = std::abs(turn);
            largestAt = i;
        }
        if (std::abs(sum) > kCornerTurn && std::abs(turn) <= kCornerTurn)
        {
            // The turns below the sharpest one are walked again after its corner.
            run -= largestAt - i;
            // With three turns of 30 the sum reaches 90 at turn 0. The sharpest is turn 2, the
            // first one met, so path point 3 becomes the corner and turns 1 and 0 are walked again
            // with a fresh sum.
            i = largestAt;
            turn = kCornerTurn + 1;
        }
        if (std::abs(turn) > kCornerTurn)
        {
            // Point i + 1 is the corner and stays; the gentle points i + 2 to i + run go.
            if (run > 1)
                m_vertices.erase(m_vertices.begin() + (i + 2), m_vertices.begin() + (i + 1 + run));
            run = 0;
            sum = 0;
            largest = -1;
            largestAt = -1;
        }
    }
    // The leftover run covers points 1 to run, so the start always stays. A path without corners
    // ends as its two end points.
    if (run > 0)
        m_vertices.erase(m_vertices.begin() + 1, m_vertices.begin() + (1 + run));

    m_lengths.clear();
    m_directions.clear();
    for (std::size_t i = 1; i < m_vertices.size(); ++i)
    {
        const vitrel::core::vector2d<float> segment = m_vertices[i] - m_vertices[i - 1];
        m_lengths.push_back(static_cast<std::int32_t>(segment.getLength()));
        m_directions.push_back(Direction(segment.X, segment.Y));
    }
}

bool CGesture::MatchLineAnywhere(const vitrel::core::vector2d<float>& stroke)
{
    analyse();
    // Two vertices mean no corner, and they guarantee the one length and direction read below.
    if (m_vertices.size() != 2)
        return false;
    const float strokeLength = stroke.getLength();
    if (static_cast<float>(m_lengths[0]) < strokeLength)
        return false;

    int wanted;
    if (stroke.Y == 0.f)
        wanted = stroke.X >= 0.f ? 0 : 180;
    else if (stroke.X == 0.f)
        wanted = stroke.Y < 0.f ? 90 : -90;
    else
    {
        // h is the sine of the stroke's slope, and beta its signed angle from the vertical. For
        // (30, -40), h is -0.8 and beta about -36.9, which gives 53 degrees. Horizontal strokes
        // were handled above, so h is not 0.
        const float h = stroke.Y / strokeLength;
        // Rounding can put |h| a little above 1; the square root then stays at 0 instead of NaN.
        float rest = 1.f - h * h;
        if (rest < 0.f)
            rest = 0.f;
        const float beta = std::atan(std::sqrt(rest) / h) * kDegreesPerRadian;
        float degrees;
        if (stroke.X > 0.f)
            degrees = stroke.Y > 0.f ? beta + 270.f : beta + 90.f;
        else
            degrees = stroke.Y < 0.f ? 90.f - beta : 270.f - beta;
        wanted = static_cast<int>(degrees);
        if (wanted > 180)
            wanted -= 360;
    }
    if (wanted < -179)
        wanted += 360;

    // Turn takes the difference across the wrap, so a path at -180 matches a wanted 180 exactly.
    return std::abs(Turn(m_directions[0], wanted)) <= 30;
}

/*
 * Converts platform touch reports from window pixels to game coordinates and queues them as press
 * 0, move 1 or release 2. The events themselves are raised later, when `TouchScreenBase::update`
 * drains the queue.
 */
#include "app/TouchReports.h"

#include "app/DeviceQueries.h"
#include "app/TouchScreenBase.h"
#include "game/shop/CGameSettings.h"

namespace
{

void queueTouch(int kind, int x, int y, int touchId)
{
    if (mWaitForInit > 0)
        return;

    const int scale = static_cast<int>(GetDeviceScaleFactor());
    x /= scale;
    y /= scale;

    // Without settings (start-up before they exist) the screen is taken as not turned.
    const int orientation = CGameSettings::Singleton ? CGameSettings::Singleton->m_iOrientation : 0;
    // Orientation 2 is a half turn: on a 1024 by 600 screen (100, 50) becomes (924, 550). Values
    // other than 0 and 2 drop the report.
    if (orientation == 2)
    {
        x = g_ScreenW - x;
        y = g_ScreenH - y;
    }
    else if (orientation != 0)
        return;

    TouchScreenBase::AddTouchEvent(kind, x, y, touchId);
}

} // namespace

void notifyTouchPress(int x, int y, int touchId)
{
    queueTouch(0, x, y, touchId);
}

void notifyTouchMoved(int x, int y, int touchId)
{
    queueTouch(1, x, y, touchId);
}

void notifyTouchReleased(int x, int y, int touchId)
{
    queueTouch(2, x, y, touchId);
}

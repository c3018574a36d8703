// TEMPORARY: stands in for the engine render handler until that handler's own file arrives;
// delete this file when it does. Without a handler the front end plays movies without drawing.
#include "flashrt/flashrt_log.h"
#include "flashrt/render_handler.h"

namespace flashrt
{

render_handler* create_render_handler_vitrel(void* /*driver*/)
{
    log_msg("create_render_handler_vitrel: no engine render handler in this build\n");
    return nullptr;
}

} // namespace flashrt

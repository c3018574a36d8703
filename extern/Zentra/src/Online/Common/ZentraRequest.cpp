/*
 * Joins lists into a request record and hands the finished record to a web component, or reports a
 * refused one to the component's observer.
 */
#include "extern/Zentra/src/Online/Common/ZentraRequest.h"

#include "extern/Zentra/src/Online/Common/Porting.h"
#include "extern/Zentra/src/Online/Common/ZentraObserver.h"

ZentraRequest& ZentraRequest::AddJoined(const char* const* texts, int count, char separator)
{
    const char separatorText[2] = {separator, '\0'};
    for (int i = 0; i < count && !m_refused; ++i)
    {
        // The separator is appended directly, without the check Add makes on texts, so it may
        // itself be a field separator: "a" and "b" with '|' give "a|b".
        if (i > 0)
            m_text += separatorText;
        Add("%s", texts[i]);
    }
    return *this;
}

int ZentraRequest::Send(ZentraWebComponent& component, int id, bool byPost) const
{
    if (m_refused)
    {
        ZT_DEBUG_OUT("request %d refused: a value holds a field separator", id);
        return Refuse(component, id, -100);
    }
    return byPost ? component.SendByPost(m_text.c_str()) : component.SendByGet(m_text.c_str());
}

int ZentraRequest::Refuse(ZentraWebComponent& component, int id, int code)
{
    if (component.GetObserver())
        component.GetObserver()->OnRequestFailure(id, code);
    return 0;
}

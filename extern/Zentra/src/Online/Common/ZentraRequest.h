#pragma once

#include "extern/Zentra/src/Online/Common/ZentraWebComponent.h"

#include <cstring>
#include <string>
#include <vector>

/// A request record built piece by piece, each piece formatted by ZentraWebComponent::FormatRequest
/// ("%d", "%u", "%s"). A text value holding "|", CR or LF marks the whole record refused, so that
/// no value can add or split fields.
class ZentraRequest
{
public:
    /// Appends one piece; returns *this.
    template <typename... Args>
    ZentraRequest& Add(const char* format, Args... args)
    {
        if (m_refused || !format)
            return *this;
        std::size_t size = std::strlen(format) + 1;
        int sizes[] = {0, ArgSize(args)...};
        for (int s : sizes)
            size += static_cast<std::size_t>(s);
        std::vector<char> piece(size);
        if (ZentraWebComponent::FormatRequest(piece.data(), size, format, args...) < 0)
            m_refused = true;
        else
            m_text += piece.data();
        return *this;
    }

    /// Appends the texts separated by the separator; refused like any text value.
    ZentraRequest& AddJoined(const char* const* texts, int count, char separator);

    bool IsRefused() const { return m_refused; }
    const char* c_str() const { return m_text.c_str(); }
    int Length() const { return static_cast<int>(m_text.size()); }

    /// Sends the record by GET or POST through the component. A refused record is reported to the
    /// component's observer as OnRequestFailure(id, -100) and nothing is sent. Returns what the send
    /// returns (1 sent, 0 refused).
    int Send(ZentraWebComponent& component, int id, bool byPost) const;

    /// Reports a request refused before sending: OnRequestFailure(id, code) to the component's
    /// observer. Returns 0.
    static int Refuse(ZentraWebComponent& component, int id, int code);

private:
    static int ArgSize(int) { return 12; }
    static int ArgSize(unsigned int) { return 12; }
    static int ArgSize(const char* text) { return text ? static_cast<int>(std::strlen(text)) : 0; }
    static int ArgSize(char* text) { return ArgSize(static_cast<const char*>(text)); }

    std::string m_text;
    bool m_refused = false;
};

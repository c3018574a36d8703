#pragma once

/// The online manager's session object of the online services. The online manager owns it while a
/// session is open; leaving online play deletes it.
class COnline
{
public:
    virtual ~COnline() = default;
};

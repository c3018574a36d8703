/*
 * Checks which addresses OpenWebAddress hands to the installed opener and what it returns. One
 * test installs a recording opener and compares its list with the accepted rows; the other passes
 * null to SetWebAddressOpener and expects refusals. The opener and the list outlive a single test,
 * so each test sets the state it needs first.
 */
#include "platform/WebAddress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

std::vector<std::string>& opened()
{
    static std::vector<std::string> s_opened;
    return s_opened;
}

bool record(const char* address)
{
    opened().push_back(address);
    return true;
}

TEST(WebAddress, OnlyWebAddressesReachTheOpener)
{
    opened().clear();
    platform::SetWebAddressOpener(&record);
    struct Case
    {
        const char* address;
        bool opened;
    };
    const Case cases[] = {{"https://play.quillori.example/en/", true},
                          {"http://play.quillori.example/fr/", true},
                          {"file:///etc/passwd", false},
                          {"javascript:alert(1)", false},
                          {"--help", false},
                          {"", false},
                          {nullptr, false}};
    // Comparing whole lists also catches a refused address that still reached the opener, a
    // repeated call or a changed order.
    std::vector<std::string> expected;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.address ? c.address : "(null)");
        EXPECT_EQ(platform::OpenWebAddress(c.address), c.opened);
        if (c.opened)
            expected.push_back(c.address);
    }
    EXPECT_EQ(opened(), expected);
    platform::SetWebAddressOpener(nullptr);
}

// The desktop's opener refuses the reserved example domain, where the game's pages stand until it
// has a web site: nothing is started, and the caller hears that no page opened.
TEST(WebAddress, TheDesktopOpenerRefusesPlaceholderAddresses)
{
    platform::SetWebAddressOpener(nullptr);
    // The host ends in turn at a slash, a port and a query, and once is the bare top-level name.
    for (const char* address : {"https://play.quillori.example/en/", "http://example/",
                                "https://a.example:8080/x", "https://social.quillori.example?lg=FR"})
    {
        SCOPED_TRACE(address);
        EXPECT_FALSE(platform::OpenWebAddress(address));
    }
}

} // namespace

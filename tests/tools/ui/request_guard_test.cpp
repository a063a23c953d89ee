// The guard in front of the page's server: which Host, Origin and token let
// a request through, and with what status the others are refused.
#include <gtest/gtest.h>

#include "listen_address.h"
#include "request_guard.h"

namespace ui {
namespace {

// A 64-character token; the cases send it as "Bearer " followed by the token.
constexpr char kToken[] = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

GuardRules LoopbackRules()
{
    // The listen address has port 0 while rules.port is 8765. Hosts with 8765 pass and 8766 is
    // refused, so the Host port is checked against rules.port.
    GuardRules rules;
    rules.address.host = "127.0.0.1";
    rules.address.port = 0;
    rules.port = 8765;
    rules.token = kToken;
    return rules;
}

struct GuardCase {
    const char *what;
    RequestFacts request;
    int status;
};

TEST(RequestGuard, LetsThroughOnlyItsOwnHostOriginAndToken)
{
    const std::string bearer = std::string("Bearer ") + kToken;
    // Replaces the token's last 32 characters with 'f': a token of the right length, right in its
    // first half only, which must still get 403.
    const std::string halfRight = bearer.substr(0, bearer.size() - 32) + std::string(32, 'f');
    const std::string api = "/api/files";
    // 0 lets the request through. 401 means no Bearer token was given. 403 means a wrong token,
    // Host, port or Origin. The page, app.js and backups.js pass a GET without a token; /api paths
    // and a POST to / need one. A foreign Host gets 403 even without a token, and a missing Origin
    // passes while "null", another host or port, or https is refused.
    const GuardCase cases[] = {
        {"bearer", {"GET", api, "127.0.0.1:8765", "", bearer}, 0},
        {"the page itself, without a token", {"GET", "/", "localhost:8765", "", ""}, 0},
        {"the page's script, without a token", {"GET", "/app.js", "127.0.0.1:8765", "", ""}, 0},
        {"the Backups panel's script, without a token", {"GET", "/backups.js", "127.0.0.1:8765", "", ""}, 0},
        {"the backups' history, without a token", {"GET", "/api/backups", "127.0.0.1:8765", "", ""}, 401},
        {"a snapshot's restore, without a token", {"POST", "/api/backups/2026-01-02T030405Z/restore", "127.0.0.1:8765", "", ""}, 401},
        {"a change from the page itself", {"POST", "/api/release", "127.0.0.1:8765", "http://127.0.0.1:8765", bearer}, 0},
        {"a change from a script (no Origin)", {"DELETE", api, "127.0.0.1:8765", "", bearer}, 0},
        {"IPv6 loopback", {"GET", api, "[::1]:8765", "", bearer}, 0},
        {"no token", {"GET", api, "127.0.0.1:8765", "", ""}, 401},
        {"a change to the page's path, without a token", {"POST", "/", "127.0.0.1:8765", "", ""}, 401},
        {"another scheme than bearer", {"GET", api, "127.0.0.1:8765", "", std::string("Basic ") + kToken}, 401},
        {"wrong bearer", {"GET", api, "127.0.0.1:8765", "", "Bearer 00"}, 403},
        {"token one digit short", {"GET", api, "127.0.0.1:8765", "", bearer.substr(0, bearer.size() - 1)}, 403},
        {"token right in its first half only", {"GET", api, "127.0.0.1:8765", "", halfRight}, 403},
        {"a rebound name", {"GET", api, "evil.example:8765", "", bearer}, 403},
        {"a rebound name for the page", {"GET", "/", "evil.example:8765", "", ""}, 403},
        {"a name ending like localhost", {"GET", api, "localhost.evil.example:8765", "", bearer}, 403},
        {"another port", {"GET", api, "127.0.0.1:8766", "", bearer}, 403},
        {"no Host", {"GET", api, "", "", bearer}, 403},
        {"a change from another site", {"POST", api, "127.0.0.1:8765", "http://evil.example", bearer}, 403},
        {"a change from another port", {"PUT", api, "127.0.0.1:8765", "http://127.0.0.1:9000", bearer}, 403},
        {"a change from a file page", {"POST", api, "127.0.0.1:8765", "null", bearer}, 403},
        {"a preflight from another site", {"OPTIONS", api, "127.0.0.1:8765", "http://evil.example", ""}, 403},
        {"https origin", {"POST", api, "127.0.0.1:8765", "https://127.0.0.1:8765", bearer}, 403},
    };
    for (const GuardCase &c : cases)
        EXPECT_EQ(GuardRequest(c.request, LoopbackRules()).status, c.status) << c.what;
}

TEST(RequestGuard, EveryRefusalSaysWhy)
{
    // The refusal's text must name the Host it refused.
    const GuardVerdict verdict = GuardRequest({"GET", "/api/files", "evil.example:8765", "", ""}, LoopbackRules());
    EXPECT_NE(verdict.error.find("evil.example"), std::string::npos) << verdict.error;
}

TEST(ListenAddress, ParsesAndTellsLoopback)
{
    struct Case {
        const char *text;
        bool ok;
        const char *host;
        int port;
        bool loopback;
    };
    const Case cases[] = {
        {"127.0.0.1:8765", true, "127.0.0.1", 8765, true},
        {":0", true, "127.0.0.1", 0, true},
        {"[::1]:9000", true, "::1", 9000, true},
        {"0.0.0.0:80", true, "0.0.0.0", 80, false},
        {"192.168.1.5:8765", true, "192.168.1.5", 8765, false},
        {"localhost:8765", false, "", 0, false},
        {"127.0.0.1", false, "", 0, false},
        {"127.0.0.1:70000", false, "", 0, false},
        {"127.0.0.1:-1", false, "", 0, false},
    };
    for (const Case &c : cases) {
        ListenAddress address;
        const std::string problem = ParseListenAddress(c.text, address);
        EXPECT_EQ(problem.empty(), c.ok) << c.text << ": " << problem;
        // Fields are compared only when the parse was meant to succeed and did; a mismatch is
        // already reported above.
        if (!c.ok || !problem.empty())
            continue;
        EXPECT_EQ(address.host, c.host) << c.text;
        EXPECT_EQ(address.port, c.port) << c.text;
        EXPECT_EQ(address.IsLoopback(), c.loopback) << c.text;
    }
}

TEST(ListenAddress, AcceptsNumbersOnlyForAllAddresses)
{
    ListenAddress all;
    all.host = "0.0.0.0";
    EXPECT_TRUE(IsAcceptedHost(all, 8765, "192.168.1.5:8765"));
    EXPECT_TRUE(IsAcceptedHost(all, 8765, "localhost:8765"));
    EXPECT_FALSE(IsAcceptedHost(all, 8765, "evil.example:8765"));
    ListenAddress one;
    one.host = "192.168.1.5";
    EXPECT_TRUE(IsAcceptedHost(one, 8765, "192.168.1.5:8765"));
    EXPECT_FALSE(IsAcceptedHost(one, 8765, "localhost:8765"));
    EXPECT_FALSE(IsAcceptedHost(one, 8765, "192.168.1.6:8765"));
}

}  // namespace
}  // namespace ui

// What every request to the page's server passes before any handler sees it:
// a Host that names this server, for a change an Origin that is the page's
// own, and the token as a bearer header. The page itself (its HTML, script and
// style) holds no secret and is served without the token: the address gives
// the token in its fragment, which the browser never sends, and the page's
// script sends it with each request it makes.
#ifndef TESSALINK_UI_REQUEST_GUARD_H
#define TESSALINK_UI_REQUEST_GUARD_H

#include <string>

#include "listen_address.h"

namespace ui {

struct GuardRules {
    ListenAddress address;
    int port = 0;  // the port listened on
    std::string token;
};

// The parts of a request the guard reads ("" for a header not given).
struct RequestFacts {
    std::string method;
    std::string path;
    std::string host;
    std::string origin;
    std::string authorization;
};

struct GuardVerdict {
    int status = 0;  // 0: let it through; else 401 or 403
    std::string error;
};

GuardVerdict GuardRequest(const RequestFacts &request, const GuardRules &rules);

}  // namespace ui

#endif

/*
 * Decides whether a request may reach a handler by checking, in order, its Host, its Origin for a
 * method that changes state, and its bearer token. The page's five asset files are exempt from the
 * token only.
 */
#include "request_guard.h"

#include "access_token.h"

namespace ui {

namespace {

constexpr char kBearer[] = "Bearer ";

bool ChangesState(const std::string &method)
{
    // Every method but GET and HEAD, e.g. POST or DELETE, counts as a change.
    return method != "GET" && method != "HEAD";
}

// The page's own files: the same for everyone, no secret in them.
bool IsPageAsset(const RequestFacts &request)
{
    return (request.method == "GET" || request.method == "HEAD") &&
           (request.path == "/" || request.path == "/app.js" || request.path == "/app.css" ||
            request.path == "/backups.js" || request.path == "/backups.css");
}

std::string Trimmed(const std::string &text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    // E.g. "  ab \t" gives first 2 and last 3, so the result is "ab".
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

GuardVerdict GuardRequest(const RequestFacts &request, const GuardRules &rules)
{
    if (!IsAcceptedHost(rules.address, rules.port, request.host))
        return {403, "this server answers only to its own address, not to the host \"" + request.host + "\""};
    // A change without an Origin header is not refused here; it still needs the token.
    if (ChangesState(request.method) && !request.origin.empty()) {
        const std::string scheme = "http://";
        const bool own = request.origin.compare(0, scheme.size(), scheme) == 0 &&
                         IsAcceptedHost(rules.address, rules.port, request.origin.substr(scheme.size()));
        if (!own)
            return {403, "a change asked by another site's page (" + request.origin + ") is refused"};
    }
    if (IsPageAsset(request))
        return {};
    std::string given;
    // The "Bearer " prefix must match with its case and one space; sizeof counts the terminating
    // null, hence the minus one.
    if (request.authorization.compare(0, sizeof kBearer - 1, kBearer) == 0)
        given = Trimmed(request.authorization.substr(sizeof kBearer - 1));
    // No token gives 401 and a wrong one 403.
    if (given.empty())
        return {401, "no token: open the address that `tessalink ui` printed, token included"};
    if (!TokensMatch(rules.token, given))
        return {403, "wrong token: open the address that `tessalink ui` printed at its last start"};
    return {};
}

}  // namespace ui

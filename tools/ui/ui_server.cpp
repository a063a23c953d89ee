/*
 * Wires up the page's HTTP server. A pre-routing hook runs on every request, adds fixed response
 * headers, and passes the method, path, Host, Origin and Authorization to GuardRequest. A nonzero
 * verdict status ends the request with a JSON refusal before any route runs. Otherwise the static
 * routes serve the page, its scripts and styles from PageAsset, and the state, link and backup
 * route sets are mounted on the same context. An error handler gives any error response left
 * without a body the same refusal shape.
 */
#include "ui_server.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "json_text.h"
#include "page_assets.h"

namespace ui {

namespace {

constexpr char kContentSecurityPolicy[] =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data: blob:; connect-src 'self'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

// Called before the guard decides, so refusals carry these headers as well as normal answers.
void AddSafetyHeaders(httplib::Response &response)
{
    response.set_header("Content-Security-Policy", kContentSecurityPolicy);
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("Referrer-Policy", "no-referrer");
    response.set_header("X-Frame-Options", "DENY");
    response.set_header("Cache-Control", "no-store");
}

// Copies only what the guard reads; a header the request lacks comes back as an empty string from
// httplib.
RequestFacts FactsOf(const httplib::Request &request)
{
    RequestFacts facts;
    facts.method = request.method;
    facts.path = request.path;
    facts.host = request.get_header_value("Host");
    facts.origin = request.get_header_value("Origin");
    facts.authorization = request.get_header_value("Authorization");
    return facts;
}

}  // namespace

void SendJson(httplib::Response &response, const std::string &json, int status)
{
    response.status = status;
    response.set_content(json, "application/json");
}

void SendRefusal(httplib::Response &response, int status, const std::string &error, const std::string &hint)
{
    // The code field is always null in these refusals.
    SendJson(response, JsonText({{"error", error}, {"code", nullptr}, {"hint", hint}}), status);
}

void MountUi(httplib::Server &server, UiContext &context)
{
    server.set_pre_routing_handler([&context](const httplib::Request &request, httplib::Response &response) {
        AddSafetyHeaders(response);
        const GuardVerdict verdict = GuardRequest(FactsOf(request), context.rules);
        // A status of 0 lets the request through, and Unhandled hands it on to the routes.
        if (verdict.status == 0)
            return httplib::Server::HandlerResponse::Unhandled;
        // The hint is chosen for status 401, or for an error that begins with "wrong token" (rfind
        // at 0 is a prefix test); every other refusal gets an empty hint.
        SendRefusal(response, verdict.status, verdict.error,
                    verdict.status == 401 || verdict.error.rfind("wrong token", 0) == 0
                        ? "the address is the first line `tessalink ui` printed"
                        : "");
        return httplib::Server::HandlerResponse::Handled;
    });
    server.Get("/", [](const httplib::Request &, httplib::Response &response) {
        response.set_content(PageAsset("index.html"), "text/html; charset=utf-8");
    });
    // Each lambda keeps the literal's pointer, which lives as long as the program, so "/app.js"
    // serves PageAsset("app.js") and the same holds for each name.
    for (const char *script : {"app.js", "backups.js"})
        server.Get(std::string("/") + script, [script](const httplib::Request &, httplib::Response &response) {
            response.set_content(PageAsset(script), "text/javascript; charset=utf-8");
        });
    for (const char *style : {"app.css", "backups.css"})
        server.Get(std::string("/") + style, [style](const httplib::Request &, httplib::Response &response) {
            response.set_content(PageAsset(style), "text/css; charset=utf-8");
        });
    MountStateRoutes(server, context);
    MountLinkRoutes(server, context);
    MountBackupRoutes(server, context);
    // Fills only bodies that are still empty, so a refusal a route or the guard already wrote is
    // kept; 404 reads "no such path" and any other status reads "refused".
    server.set_error_handler([](const httplib::Request &, httplib::Response &response) {
        if (response.body.empty())
            SendRefusal(response, response.status, response.status == 404 ? "no such path" : "refused");
    });
}

}  // namespace ui

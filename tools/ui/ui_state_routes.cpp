// The routes that run no link call: the status, the settings, the machine's
// serial ports, the events and the cancel.
#include <atomic>
#include <memory>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "json_text.h"
#include "page_words.h"
#include "serial_ports_json.h"
#include "ui_server.h"

namespace ui {

namespace {

// A PUT of settings longer than 64 KiB is refused with 413 before it is parsed.
constexpr size_t kSettingsBodyBound = 64 * 1024;
// Each round of the event stream waits up to this long for new events. With kKeepAliveSeconds at
// 15, fifteen empty rounds in a row trigger a keep-alive line.
constexpr auto kEventWait = std::chrono::milliseconds(1000);
constexpr int kKeepAliveSeconds = 15;
// Event streams open at once: each holds one of the server's threads, which
// must stay enough for the requests of the pages.
constexpr int kMostEventStreams = 8;
// Counts open event streams across all requests; it is atomic because each stream runs on a server
// thread of its own.
std::atomic<int> g_eventStreams{0};

// The values are already text, one per setting key, and are copied into a JSON object.
nlohmann::json SettingsObject(const SettingsView &view)
{
    nlohmann::json values = nlohmann::json::object();
    for (const auto &[key, value] : view.values)
        values[key] = value;
    return values;
}

// The body of PUT /api/settings as key and text, or what is wrong with it.
std::string ReadChanges(const std::string &body, std::map<std::string, std::string> &changes)
{
    // Parsing is done without exceptions; bad JSON comes back as a discarded value.
    const nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return "give the settings as a JSON object, e.g. {\"mode\": \"2\"}";
    // The integer case is tested before the general number case, so {"mode": 2} becomes "2". Other
    // numbers take JsonText's form, and null becomes "", which Update treats as forgetting the
    // key. Booleans, arrays and objects are rejected.
    for (const auto &[key, value] : parsed.items()) {
        if (value.is_string())
            changes[key] = value.get<std::string>();
        else if (value.is_number_integer())
            changes[key] = std::to_string(value.get<long long>());
        else if (value.is_number())
            changes[key] = JsonText(value);
        else if (value.is_null())
            changes[key] = "";
        else
            return "the value of \"" + key + "\" is no text or number";
    }
    return "";
}

void StreamEvents(UiContext &context, httplib::Response &response)
{
    // The count is raised before it is compared, so two streams that open together cannot both
    // take the last slot. A refused stream lowers the count itself, because its release callback
    // is never registered.
    if (++g_eventStreams > kMostEventStreams) {
        --g_eventStreams;
        return SendRefusal(response, 503, "too many pages follow the events", "close the page's other tabs");
    }
    // The stream starts after the hub's latest event, so a new page gets the current state first
    // and then only later events. These values live in shared pointers so they survive between
    // calls of the provider.
    auto cursor = std::make_shared<uint64_t>(context.events.Last());
    auto first = std::make_shared<bool>(true);
    auto quiet = std::make_shared<int>(0);
    EventHub &events = context.events;
    LinkWorker &worker = context.worker;
    // Asks a buffering reverse proxy such as nginx to pass each chunk on at once.
    response.set_header("X-Accel-Buffering", "no");
    response.set_chunked_content_provider(
        "text/event-stream", [&events, &worker, cursor, first, quiet](size_t, httplib::DataSink &sink) {
            std::string text;
            if (*first) {
                *first = false;
                // "retry: 1000" tells the browser's EventSource to reconnect after 1000 ms. The
                // first event carries the worker's whole state.
                text = "retry: 1000\nevent: state\ndata: " + worker.StateJson() + "\n\n";
            } else {
                // The cursor moves to each sent event's number, so the next call to After starts
                // past them.
                for (const ServerEvent &event : events.After(*cursor, kEventWait)) {
                    text += "event: " + event.type + "\ndata: " + event.data + "\n\n";
                    *cursor = event.number;
                }
            }
            // Once the hub stops, the stream ends and its server thread is freed.
            if (events.Stopped()) {
                sink.done();
                return true;
            }
            // A line that begins with ':' is a comment that EventSource ignores, and it keeps an
            // idle connection open.
            if (text.empty() && ++*quiet >= kKeepAliveSeconds) {
                *quiet = 0;
                text = ": still here\n\n";
            }
            // Nothing is written, but a closed connection is still noticed through is_writable.
            if (text.empty())
                return sink.is_writable();
            *quiet = 0;
            return sink.write(text.data(), text.size());
        },
        [](bool) { --g_eventStreams; });
}

}  // namespace

void MountStateRoutes(httplib::Server &server, UiContext &context)
{
    server.Get("/api/status", [&context](const httplib::Request &, httplib::Response &response) {
        const SettingsView view = context.settings.Current();
        // The worker's state is parsed so the settings and the problem can be added beside it.
        nlohmann::json status = nlohmann::json::parse(context.worker.StateJson());
        status["settings"] = SettingsObject(view);
        status["problem"] = InPageTerms(view.problem);
        SendJson(response, JsonText(status));
    });
    server.Get("/api/settings", [&context](const httplib::Request &, httplib::Response &response) {
        SendJson(response, JsonText(SettingsObject(context.settings.Current())));
    });
    server.Put("/api/settings", [&context](const httplib::Request &, httplib::Response &response,
                                           const httplib::ContentReader &reader) {
        std::string body;
        bool tooLarge = false;
        // Returning false stops the reading. For example, with 60 KiB held, an 8 KiB chunk makes
        // 68 KiB, which is over 64 KiB, so the answer is 413.
        reader([&](const char *data, size_t length) {
            tooLarge = body.size() + length > kSettingsBodyBound;
            if (!tooLarge)
                body.append(data, length);
            return !tooLarge;
        });
        if (tooLarge)
            return SendRefusal(response, 413, "the settings are larger than any could be");
        std::map<std::string, std::string> changes;
        std::string problem = ReadChanges(body, changes);
        // Update runs only when the whole body was read without a problem.
        if (problem.empty())
            problem = context.settings.Update(changes);
        if (!problem.empty())
            return SendRefusal(response, 400, InPageTerms(problem), "correct the field and save again");
        // The answer re-reads the settings, so the page sees the values as resolved after the
        // change.
        SendJson(response, JsonText(SettingsObject(context.settings.Current())));
    });
    server.Get("/api/ports", [](const httplib::Request &, httplib::Response &response) {
        SendJson(response, core::SerialPortsJson(core::ListSerialPorts()));
    });
    server.Post("/api/cancel", [&context](const httplib::Request &, httplib::Response &response,
                                          const httplib::ContentReader &) {
        SendJson(response, JsonText({{"cancelled", context.worker.Cancel()}}));
    });
    server.Get("/api/events", [&context](const httplib::Request &, httplib::Response &response) {
        StreamEvents(context, response);
    });
}

}  // namespace ui

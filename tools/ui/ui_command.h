// tessalink ui: the handheld's files in the browser. A local HTTP server over
// the library, with the page built in; its address, with a fresh token, is
// the first line on standard output.
#ifndef TESSALINK_UI_UI_COMMAND_H
#define TESSALINK_UI_UI_COMMAND_H

#include <string>

#include "link_settings.h"
#include "page_address.h"
#include "setting_layers.h"

namespace ui {

// What the command line gives `tessalink ui`.
struct UiOptions {
    std::string listen = core::DefaultPageAddress();  // HOST:PORT
    bool noBrowser = false;
    core::GivenSettings given;  // the settings, by key
    core::LinkSettings link;    // besides them: the port, the trace file
};

int RunUi(const UiOptions &options);

}  // namespace ui

#endif

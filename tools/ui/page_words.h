// The tool's words about a failure, told on the page: advice that names a
// command, an option or an environment variable points at the page's own
// button or settings field instead. A command for the system's shell (sudo,
// newgrp, ls), which the page cannot run, stays whole and is marked "(in a
// terminal)".
#ifndef TESSALINK_UI_PAGE_WORDS_H
#define TESSALINK_UI_PAGE_WORDS_H

#include <string>

namespace ui {

std::string InPageTerms(const std::string &words);

}  // namespace ui

#endif

// The tool's words about a failure, told on the page: advice that names a
// command, an option or an environment variable points at the page's own
// button or settings field instead.
#ifndef TESSALINK_UI_PAGE_WORDS_H
#define TESSALINK_UI_PAGE_WORDS_H

#include <string>

namespace ui {

std::string InPageTerms(const std::string &words);

}  // namespace ui

#endif

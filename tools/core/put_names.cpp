/*
 * Pairs each local file of a put with the name it gets on the handheld, and checks both lists
 * before anything is sent. CompleteHandheldNames fills an empty name list from the files' last
 * path parts through LastNamePart. It then requires equal counts and runs every file and every
 * name through ProblemWithEntry. Each step returns an error text, or "" to go on.
 */
#include "put_names.h"

namespace core {

namespace {

constexpr char kCr = '\r';

// Returns "" when the entry may be sent; what names the entry in the message, e.g. "local file
// name".
std::string ProblemWithEntry(const std::string &entry, const char *what)
{
    if (entry.empty())
        return std::string("an empty ") + what + " cannot be sent";
    if (entry.find(kCr) != std::string::npos)
        return std::string("the ") + what + " \"" + entry + "\" holds a carriage return";
    return "";
}

}  // namespace

std::string LastNamePart(const std::string &path)
{
    // Either separator counts: "C:\docs\A.TXT" and "docs/A.TXT" both give "A.TXT", and a path that
    // ends in a separator gives "".
    const size_t slash = path.find_last_of("/\\");
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    if (last == "." || last == "..")
        return "";
    return last;
}

std::string CompleteHandheldNames(const std::vector<std::string> &localFiles,
                                  std::vector<std::string> &handheldNames)
{
    // Names are derived only when none were given, so a partial --as list is not filled in and the
    // count check below rejects it.
    if (handheldNames.empty()) {
        for (const std::string &file : localFiles) {
            const std::string name = LastNamePart(file);
            if (name.empty())
                return "\"" + file + "\" names no file; give its name on the handheld with --as";
            handheldNames.push_back(name);
        }
    }
    if (handheldNames.size() != localFiles.size())
        return "--as needs one name for each file (" + std::to_string(localFiles.size()) + " files, " +
               std::to_string(handheldNames.size()) + " names)";
    for (const std::string &file : localFiles) {
        const std::string problem = ProblemWithEntry(file, "local file name");
        if (!problem.empty())
            return problem;
    }
    for (const std::string &name : handheldNames) {
        const std::string problem = ProblemWithEntry(name, "name on the handheld");
        if (!problem.empty())
            return problem;
    }
    return "";
}

}  // namespace core

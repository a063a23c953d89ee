/*
 * Turns the handheld's listing into ListedFile records and judges the names for a backup.
 * ParseFileList splits the listing into lines, drops a trailing CR, and takes the text before the
 * first tab as the name and the rest as a decimal size. A later line repeating a name is dropped,
 * so the first one is kept. MatchesAny filters names by shell patterns in any letter case,
 * LocalNameProblem refuses names that cannot become files beside the tool's own, and
 * KnownTotalSize sums the sizes only when every one is known.
 */
#include "handheld_list.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include <fnmatch.h>

#include "snapshot_manifest.h"
#include "temporary_place.h"

namespace core {

namespace {

bool ParseSize(const std::string &text, uint64_t &size)
{
    // Only digits pass, so signs, spaces and "" are refused before strtoull, which would accept a
    // leading '-' or whitespace. errno catches a value above 2^64-1.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    errno = 0;
    char *end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0')
        return false;
    size = value;
    return true;
}

}  // namespace

std::vector<ListedFile> ParseFileList(const std::string &list)
{
    std::vector<ListedFile> files;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find('\n', start);
        if (end == std::string::npos)
            end = list.size();
        std::string line = list.substr(start, end - start);
        // For a last line with no newline, end equals list.size(), so start moves past the end and
        // the loop stops.
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        ListedFile file;
        const size_t tab = line.find('\t');
        // With no tab, substr(0, npos) keeps the whole line as the name, and the size stays 0 and
        // unknown.
        file.name = line.substr(0, tab);
        if (tab != std::string::npos)
            file.sizeKnown = ParseSize(line.substr(tab + 1), file.size);
        // The first line with a given name wins, even when a later line carries a size for it.
        const bool listed = std::any_of(files.begin(), files.end(),
                                        [&](const ListedFile &other) { return other.name == file.name; });
        if (!listed)
            files.push_back(file);
    }
    return files;
}

bool MatchesAny(const std::string &name, const std::vector<std::string> &patterns)
{
    if (patterns.empty())
        return true;
    return std::any_of(patterns.begin(), patterns.end(), [&](const std::string &pattern) {
        // FNM_CASEFOLD makes "*.TXT" match "notes.txt".
        return ::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
    });
}

std::string LocalNameProblem(const std::string &name)
{
    if (name.empty() || name == "." || name == "..")
        return "\"" + name + "\" cannot be the name of a file";
    if (name.find('/') != std::string::npos)
        return "\"" + name + "\" holds a '/', which a file name cannot";
    // The library's lists of names are separated by CR: such a name would
    // pair every later file with the wrong name.
    if (name.find('\r') != std::string::npos)
        return "\"" + name + "\" holds a carriage return, which a name in a list of files cannot";
    if (IsStagingName(name))
        return "\"" + name + "\" is a name the tool keeps for its unfinished files";
    if (name == kManifestName)
        return "\"" + name + "\" is the name the tool keeps for a snapshot's manifest";
    return "";
}

uint64_t KnownTotalSize(const std::vector<ListedFile> &files)
{
    uint64_t total = 0;
    for (const ListedFile &file : files) {
        // One unknown size makes the whole result 0 instead of a partial sum; an empty list also
        // gives 0.
        if (!file.sizeKnown)
            return 0;
        total += file.size;
    }
    return total;
}

}  // namespace core

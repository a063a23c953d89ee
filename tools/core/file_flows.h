// The multi-file fetch and send, as the tool's backup and restore and the
// page's run them: one connection for all the files, and after a stop, how
// far the flow got. Each front end runs the call with its own window, then
// asks the flow what the result means for the files.
#ifndef TESSALINK_CORE_FILE_FLOWS_H
#define TESSALINK_CORE_FILE_FLOWS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tessalink.h"
#include "temporary_place.h"

namespace core {

// Fetches the named files into a temporary directory, one numbered file per
// name. The library creates each file only when its pair's turn comes, so
// after a stop the files that exist tell how far it got: all but the last
// are whole.
class FetchFlow {
public:
    FetchFlow(const std::vector<std::string> &names, const TemporaryDirectory &into);

    // The call: KIVO_LinkGetFiles over every pair.
    int32_t operator()(KIVO_HWND window) const;

    // Where the file of names[index] arrives.
    std::string PathOf(size_t index) const;

    // How many files at the front of the list arrived whole, for the call's
    // result.
    size_t Whole(int32_t result) const;

private:
    const TemporaryDirectory &m_into;
    size_t m_count;
    std::string m_paths;
    std::string m_names;
};

// Where a multi-file send stopped, told from the bytes it had moved: the
// first file whose bytes were not all sent, or, when the bytes end exactly
// at a file's end, that file: the handheld's answer to a file comes after
// its bytes, and a handheld that cannot keep a file says so there. The stop
// may then also have come just after it (the next file's request, or the
// release), which atBoundary tells.
struct StopPoint {
    size_t file = 0;
    bool atBoundary = false;
};

StopPoint FileBeingSent(const std::vector<uint64_t> &sizes, uint64_t bytesDone);

// Sends local files under their names on the handheld over one connection.
class SendFlow {
public:
    // sizes: the files' sizes, as checked before the call.
    SendFlow(const std::vector<std::string> &paths, const std::vector<std::string> &names,
             std::vector<uint64_t> sizes, int variant, bool release);

    int32_t operator()(KIVO_HWND window) const;

    uint64_t TotalSize() const;

    // Where the flow stopped, from the call's result and the bytes its window
    // counted: on success, past the last file.
    StopPoint Stop(int32_t result, uint64_t bytesDone) const;

private:
    std::string m_paths;
    std::string m_names;
    std::vector<uint64_t> m_sizes;
    int m_variant;
    bool m_release;
};

}  // namespace core

#endif

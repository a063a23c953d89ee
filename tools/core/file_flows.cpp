/*
 * FetchFlow and SendFlow each wrap one multi-file link call and turn its result into how far the
 * flow got. FetchFlow names each arrival by its index in the temporary directory and, after a
 * failure, counts the numbered files that exist. SendFlow keeps the sizes checked beforehand and
 * maps the window's byte count onto them through FileBeingSent.
 */
#include "file_flows.h"

#include <numeric>
#include <utility>

#include <sys/stat.h>

#include "link_calls.h"

namespace core {

FetchFlow::FetchFlow(const std::vector<std::string> &names, const TemporaryDirectory &into)
    : m_into(into), m_count(names.size()), m_names(JoinWithCr(names))
{
    // Files arrive as "0", "1", and so on, so each path pairs with its name by position in the two
    // CR-joined lists.
    std::vector<std::string> paths;
    for (size_t i = 0; i < m_count; ++i)
        paths.push_back(PathOf(i));
    m_paths = JoinWithCr(paths);
}

int32_t FetchFlow::operator()(KIVO_HWND window) const
{
    return KIVO_LinkGetFiles(m_paths.c_str(), m_names.c_str(), window);
}

std::string FetchFlow::PathOf(size_t index) const
{
    return m_into.FilePath(std::to_string(index));
}

size_t FetchFlow::Whole(int32_t result) const
{
    if (result == KIVO_OK)
        return m_count;
    size_t begun = 0;
    struct stat status;
    // Counts the unbroken run of existing files from index 0. If 0, 1 and 2 exist after a stop, 3
    // were begun and 2 are whole.
    while (begun < m_count && ::lstat(PathOf(begun).c_str(), &status) == 0)
        ++begun;
    // The file it stopped in is not whole.
    return begun == 0 ? 0 : begun - 1;
}

StopPoint FileBeingSent(const std::vector<uint64_t> &sizes, uint64_t bytesDone)
{
    uint64_t end = 0;
    // end is the byte offset where file i ends. With sizes 10, 20 and 5 and 30 bytes done, file 0
    // ends at 10 (< 30) and file 1 ends at 30 (>= 30), so the result is file 1 at a boundary; with
    // 25 bytes done it is file 1, not at a boundary.
    for (size_t i = 0; i < sizes.size(); ++i) {
        end += sizes[i];
        if (end >= bytesDone)
            return StopPoint{i, end == bytesDone};
    }
    // With more bytes than the sizes add up to, or with no files, the result is the last file (0
    // when the list is empty), at its boundary.
    return StopPoint{sizes.empty() ? 0 : sizes.size() - 1, true};
}

SendFlow::SendFlow(const std::vector<std::string> &paths, const std::vector<std::string> &names,
                   std::vector<uint64_t> sizes, int variant, bool release)
    : m_paths(JoinWithCr(paths)), m_names(JoinWithCr(names)), m_sizes(std::move(sizes)), m_variant(variant),
      m_release(release)
{
}

int32_t SendFlow::operator()(KIVO_HWND window) const
{
    return PutFilesCall(m_paths, m_names, m_variant, m_release, window);
}

uint64_t SendFlow::TotalSize() const
{
    return std::accumulate(m_sizes.begin(), m_sizes.end(), uint64_t{0});
}

StopPoint SendFlow::Stop(int32_t result, uint64_t bytesDone) const
{
    // On success the stop index equals the count, one past the last file.
    if (result == KIVO_OK)
        return StopPoint{m_sizes.size(), false};
    return FileBeingSent(m_sizes, bytesDone);
}

}  // namespace core

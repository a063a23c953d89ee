#include "temporary_place.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

constexpr char kStagePrefix[] = ".tessalink-";
constexpr char kStageSuffix[] = ".part";
// A name already taken is passed over, so many times at most.
constexpr int kStageAttempts = 100;

// Creates the place; false with errno set when it cannot.
bool Create(const std::string &path, PlaceKind kind)
{
    if (kind == PlaceKind::kDirectory)
        return ::mkdir(path.c_str(), 0700) == 0;
    // The library opens the file again by its name.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// The noted stage files: a slot's path is written before it is marked used,
// and read by the handler only while it is used.
struct NotedSlot {
    std::atomic<bool> used{false};
    char path[kNotedPathBytes] = {};
};
NotedSlot g_noted[kNotedStageFiles];

}  // namespace

void NoteStageFile(const std::string &path)
{
    if (path.empty() || path.size() >= static_cast<size_t>(kNotedPathBytes))
        return;
    for (NotedSlot &slot : g_noted) {
        if (slot.used.load())
            continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.used.store(true);
        return;
    }
}

void ForgetStageFile(const std::string &path)
{
    for (NotedSlot &slot : g_noted)
        if (slot.used.load() && path == slot.path) {
            slot.used.store(false);
            return;
        }
}

void RemoveNotedStageFilesNow()
{
    for (NotedSlot &slot : g_noted)
        if (slot.used.load())
            ::unlink(slot.path);
}

bool IsStagingName(const std::string &name)
{
    const std::string prefix = kStagePrefix, suffix = kStageSuffix;
    return name.size() >= prefix.size() + suffix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string TemporaryRoot()
{
    const char *root = std::getenv("TMPDIR");
    return root != nullptr && *root == '/' ? root : "/tmp";
}

int MakeFreshPlace(const std::string &parent, PlaceKind kind, std::string &path)
{
    const std::string prefix = parent + "/" + kStagePrefix + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < kStageAttempts; ++attempt) {
        const std::string candidate = prefix + std::to_string(attempt) + kStageSuffix;
        if (Create(candidate, kind)) {
            path = candidate;
            return 0;
        }
        if (errno != EEXIST)
            break;
    }
    return errno;
}

TemporaryDirectory::~TemporaryDirectory()
{
    if (m_path.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string TemporaryDirectory::Create(const std::string &parent)
{
    const int error = MakeFreshPlace(parent, PlaceKind::kDirectory, m_path);
    return error == 0 ? "" : "cannot create a directory in '" + parent + "': " + std::strerror(error);
}

}  // namespace core

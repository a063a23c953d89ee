// The one way the tool and the page make a temporary place: a fresh file or
// directory under a name of the stage rule (".tessalink-<pid>-<n>.part"),
// made exclusively (never an existing file or link) in a given directory.
// The rule lets a restore pass over a stage file left by a killed run, and a
// backup refuse a handheld name that would collide with one.
#ifndef TESSALINK_CORE_TEMPORARY_PLACE_H
#define TESSALINK_CORE_TEMPORARY_PLACE_H

#include <string>

namespace core {

// Whether a file name is one of the stage rule's.
bool IsStagingName(const std::string &name);

// Where temporary places go when no destination chooses: $TMPDIR when it is
// an absolute path, else /tmp.
std::string TemporaryRoot();

enum class PlaceKind {
    kFile,       // empty, with the usual permissions of a new file
    kDirectory,  // mode 0700: only its owner can enter it
};

// Makes a fresh place in parent; path is its path. Returns 0, or the errno
// of what went wrong.
int MakeFreshPlace(const std::string &parent, PlaceKind kind, std::string &path);

// The stage files that exist now, noted so that an ending by a signal that
// cannot wait for the tool to wind down (a second Ctrl-C) still removes
// them. NoteStageFile while the file exists, ForgetStageFile once it has
// gone or been moved into place; at most kNotedStageFiles at a time (more are
// not noted), paths of at most kNotedPathBytes - 1 bytes.
constexpr int kNotedStageFiles = 16;
constexpr int kNotedPathBytes = 4096;
void NoteStageFile(const std::string &path);
void ForgetStageFile(const std::string &path);
// Unlinks every noted file; safe in a signal handler.
void RemoveNotedStageFilesNow();

// A fresh directory, removed with everything in it when the object goes.
class TemporaryDirectory {
public:
    TemporaryDirectory() = default;
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory &) = delete;
    TemporaryDirectory &operator=(const TemporaryDirectory &) = delete;

    // Makes the directory in parent. Returns what went wrong, or "".
    std::string Create(const std::string &parent);

    const std::string &Path() const { return m_path; }
    // Forgets the directory, once it has been moved elsewhere.
    void Release() { m_path.clear(); }
    // The path of the file name in the directory.
    std::string FilePath(const std::string &name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

}  // namespace core

#endif

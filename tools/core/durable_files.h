// Files that must survive a crash or a power cut as a whole: their SHA-256,
// syncing a file or a directory to the disk, and moving a directory into a
// place that must not exist yet.
#ifndef TESSALINK_CORE_DURABLE_FILES_H
#define TESSALINK_CORE_DURABLE_FILES_H

#include <cstdint>
#include <string>

namespace core {

// The SHA-256 of the file's bytes, in lowercase hexadecimal, and its size.
// Returns what went wrong, or "".
std::string Sha256OfFile(const std::string &path, std::string &hex, uint64_t &size);

// Syncs a file's or a directory's contents (a directory's: its entries) to
// the disk. Returns what went wrong, or "".
std::string SyncPath(const std::string &path);

// Renames from to a name that must not exist yet (no empty directory of
// that name is replaced). Returns what went wrong, or "".
std::string RenameToNew(const std::string &from, const std::string &to);

}  // namespace core

#endif

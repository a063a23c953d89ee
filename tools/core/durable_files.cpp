/*
 * Holds three helpers for files that must survive a crash; each returns a message on failure or ""
 * on success. Sha256OfFile streams a file through libcrypto's SHA-256 in 64 KiB chunks and counts
 * its size on the way. SyncPath opens a path read-only and fsyncs it, which works for a directory
 * too. RenameToNew moves a path only where nothing of the target name exists.
 */
#include "durable_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

#include <openssl/evp.h>

namespace core {

namespace {

constexpr size_t kReadChunk = 64 * 1024;

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};
struct DigestFreer {
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

std::string Sha256OfFile(const std::string &path, std::string &hex, uint64_t &size)
{
    // The "e" in the mode opens the file with close-on-exec under glibc.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rbe"));
    if (!file)
        return "cannot read '" + path + "': " + std::strerror(errno);
    std::unique_ptr<EVP_MD_CTX, DigestFreer> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return "cannot hash '" + path + "': no SHA-256 in libcrypto";
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[kReadChunk]);
    size = 0;
    size_t got;
    while ((got = std::fread(buffer.get(), 1, kReadChunk, file.get())) > 0) {
        EVP_DigestUpdate(context.get(), buffer.get(), got);
        size += got;
    }
    // fread returning 0 ends the loop both at end of file and on an error; ferror tells the two
    // apart, so a failed read is not reported as the hash of a shorter file.
    if (std::ferror(file.get()))
        return "cannot read '" + path + "': " + std::strerror(errno);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    static const char digits[] = "0123456789abcdef";
    hex.clear();
    // Each byte becomes two lowercase digits, high nibble first: 0x3a gives "3a". SHA-256's 32
    // bytes give 64 characters.
    for (unsigned int i = 0; i < length; ++i) {
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 0xF];
    }
    return "";
}

std::string SyncPath(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "cannot open '" + path + "' to sync it: " + std::strerror(errno);
    const bool synced = ::fsync(fd) == 0;
    // errno is saved before close, which may overwrite it.
    const int error = errno;
    ::close(fd);
    return synced ? "" : "cannot sync '" + path + "' to the disk: " + std::strerror(error);
}

std::string RenameToNew(const std::string &from, const std::string &to)
{
    // RENAME_NOREPLACE makes the kernel fail with EEXIST when to exists, even when it is an empty
    // directory that a plain rename would replace.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return "";
    // A file system that cannot rename without replacing: the caller holds
    // the directory's lock, so nothing comes between the look and the move.
    if (errno == EINVAL && ::access(to.c_str(), F_OK) != 0 && errno == ENOENT &&
        std::rename(from.c_str(), to.c_str()) == 0)
        return "";
    // When to already exists on a file system without the flag, access succeeds and leaves errno
    // as renameat2's EINVAL.
    return "cannot move '" + from + "' to '" + to + "': " + std::strerror(errno);
}

}  // namespace core

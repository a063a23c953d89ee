/*
 * Runs the program at TESSALINK_CLI in a forked child whose standard input, output and error are
 * files in a temporary directory, the input written there first; after waiting, both output files
 * are read back into a ToolRun. The exit status is set only when the child exits normally: 126
 * means a redirect failed and 127 that execv did, so either is told apart from the program's own
 * statuses. DirectoryEntries lists a directory's names.
 */
#include "support/run_tool.h"

#include <fstream>
#include <iterator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace {

std::string ReadText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Redirect(const std::string &path, int flags, int target)
{
    const int fd = ::open(path.c_str(), flags, 0600);
    // The child ends with 126 through _exit, which skips the exit handlers and buffered output it
    // shares with the test process.
    if (fd < 0 || ::dup2(fd, target) < 0)
        ::_exit(126);
    ::close(fd);
}

}  // namespace

ToolRun RunTool(const std::vector<std::string> &arguments, const std::string &input)
{
    TempDir streams;
    const std::string in = streams.Path("in"), out = streams.Path("out"), err = streams.Path("err");
    std::ofstream(in, std::ios::binary) << input;

    // The program path is argv[0] and also the file execv runs.
    std::vector<std::string> words = {TESSALINK_CLI};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    // The pointers point into words, which is not changed again before execv, so they stay valid.
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    ToolRun run;
    const pid_t child = ::fork();
    if (child == 0) {
        Redirect(in, O_RDONLY, STDIN_FILENO);
        Redirect(out, O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO);
        Redirect(err, O_WRONLY | O_CREAT | O_TRUNC, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    // A failed fork or a child ended by a signal leaves exitStatus at -1.
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.exitStatus = WEXITSTATUS(status);
    run.out = ReadText(out);
    run.err = ReadText(err);
    return run;
}

std::vector<std::string> DirectoryEntries(const std::string &directory)
{
    std::vector<std::string> names;
    DIR *dir = ::opendir(directory.c_str());
    // A directory that cannot be opened gives an empty list rather than an error.
    while (dirent *entry = dir != nullptr ? ::readdir(dir) : nullptr) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    if (dir != nullptr)
        ::closedir(dir);
    return names;
}

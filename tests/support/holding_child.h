// A child process, named "holder-test", that keeps a path open (and, when
// asked, locked as the library locks a port) until it is ended: another
// program holding a device.
#ifndef TESSALINK_TESTS_SUPPORT_HOLDING_CHILD_H
#define TESSALINK_TESTS_SUPPORT_HOLDING_CHILD_H

#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// The constructor returns only after the child has reported through a pipe whether it holds the
// path, so Holding() is settled once the object exists; the destructor kills and reaps that child.
class HoldingChild {
public:
    enum class Lock { kNone, kExclusive };

    explicit HoldingChild(const std::string &path, Lock lock = Lock::kNone)
    {
        int ready[2];
        // Without a pipe no child is forked: m_pid stays -1, Holding() is false and the destructor
        // does nothing.
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_NAME, "holder-test");
            const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            // LOCK_NB makes flock fail at once when another process already holds the lock, so the
            // child reports '0' instead of blocking.
            const bool holding = fd >= 0 && (lock == Lock::kNone || ::flock(fd, LOCK_EX | LOCK_NB) == 0);
            const char opened = holding ? '1' : '0';
            (void)!::write(ready[1], &opened, 1);
            ::pause();
            ::_exit(0);
        }
        // If the read fails or returns no byte, the child counts as not holding.
        char opened = '0';
        (void)!::read(ready[0], &opened, 1);
        m_holding = opened == '1';
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~HoldingChild()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    // Copying is refused, since two owners would each kill and wait for the same pid.
    HoldingChild(const HoldingChild &) = delete;
    HoldingChild &operator=(const HoldingChild &) = delete;

    pid_t Pid() const { return m_pid; }
    bool Holding() const { return m_holding; }

private:
    pid_t m_pid = -1;
    bool m_holding = false;
};

#endif

/*
 * Forks a child process and talks to it over two pipes, one newline-ended line in each direction.
 * The constructor blocks until the child's first line arrives; after that each command is written
 * and its reply read before the next, so test and child run in lockstep.
 */
#include "Agent.h"

#include <gtest/gtest.h>
#include <csignal>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace orbela::test {

bool ReadLine(int fd, std::string& line)
{
    line.clear();
    char c;
    for (;;) {
        // Reading one byte at a time leaves whatever follows the newline in the pipe for the next
        // call. End of file returns false even if part of a line has been gathered.
        const ssize_t n = ::read(fd, &c, 1);
        if (n <= 0)
            return false;
        if (c == '\n')
            return true;
        line += c;
    }
}

void WriteLine(int fd, const std::string& line)
{
    const std::string l = line + "\n";
    [[maybe_unused]] ssize_t n = ::write(fd, l.data(), l.size());
}

TAgent::TAgent(const std::function<void(int, int)>& body)
{
    // A command to an agent that has already left must not kill the test.
    ::signal(SIGPIPE, SIG_IGN);
    int down[2], up[2];
    if (::pipe(down) != 0 || ::pipe(up) != 0)
        throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(down[1]);
        ::close(up[0]);
        try {
            body(down[0], up[1]);
        } catch (...) {
        }
        ::_exit(0);
    }
    ::close(down[0]);
    ::close(up[1]);
    to_ = down[1];
    from_ = up[0];
    std::string hello;
    ReadLine(from_, hello);
    ready_ = hello == "ready";
    EXPECT_EQ(hello, "ready");
}

TAgent::~TAgent()
{
    if (pid_ > 0) {
        WriteLine(to_, "exit");
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    ::close(to_);
    ::close(from_);
}

std::string TAgent::Do(const std::string& command)
{
    WriteLine(to_, command);
    std::string reply;
    if (!ReadLine(from_, reply))
        return "<agent gone>";
    return reply;
}

void TAgent::Kill9()
{
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    // With -1 here the destructor neither sends "exit" nor waits for a process that has already
    // been reaped.
    pid_ = -1;
}

} // namespace orbela::test

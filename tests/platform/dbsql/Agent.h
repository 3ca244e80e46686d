#pragma once
// A forked helper process that answers line commands, so a test can script
// what a second user does. The body runs in the child with its own input and
// output pipe ends and must answer each command with one line.

#include <functional>
#include <string>

namespace orbela::test {

bool ReadLine(int fd, std::string& line);
void WriteLine(int fd, const std::string& line);

class TAgent {
public:
    // body(in, out) runs in the child; it writes "ready" once it is set up.
    explicit TAgent(const std::function<void(int in, int out)>& body);
    ~TAgent();
    TAgent(const TAgent&) = delete;
    TAgent& operator=(const TAgent&) = delete;
    std::string Do(const std::string& command);  // "<agent gone>" when it died
    void Kill9();
    bool Ready() const { return ready_; }
private:
    int pid_ = -1;
    int to_ = -1;
    int from_ = -1;
    bool ready_ = false;
};

} // namespace orbela::test

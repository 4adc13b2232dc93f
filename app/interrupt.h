#pragma once
// Ctrl-C during long work that writes the database: the program says what was left undone, removes
// the compilation lock files it holds (the locks themselves go with the process) and ends with
// exit code 130. What was written stays as a crash leaves it: every run is safe to stop anywhere.
#include <string>

namespace tavo::app {

class InterruptNotice {
public:
    // Installs the handler for SIGINT; the destructor puts the default back.
    InterruptNotice();
    ~InterruptNotice();
    InterruptNotice(const InterruptNotice&) = delete;
    InterruptNotice& operator=(const InterruptNotice&) = delete;
    // The line printed when the interruption comes, from now on.
    void set(const std::string& line);
};

}  // namespace tavo::app

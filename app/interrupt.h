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
    // A file the interruption removes (one being written that is no use half-made); up to eight.
    void removeOnInterrupt(const std::string& path);
};

// Ctrl-C (SIGINT) or SIGTERM during work that stops between two of its steps: the handler only
// notes the signal, and the work asks stopSignal() between its steps, finishes the step in
// progress (a file being written is written whole) and ends with exit code 128 + the signal
// (130 for Ctrl-C). The destructor puts the defaults back.
class StopRequest {
public:
    StopRequest();
    ~StopRequest();
    StopRequest(const StopRequest&) = delete;
    StopRequest& operator=(const StopRequest&) = delete;
    // The signal received (SIGINT or SIGTERM), 0 while none came.
    int stopSignal() const;
};

}  // namespace tavo::app

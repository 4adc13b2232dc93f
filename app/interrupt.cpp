/*
 * Turns SIGINT and SIGTERM into either an immediate end of the process or a flag that running work
 * can ask for. The immediate handler may break in at any point of the normal code, so the text and
 * paths it needs are stored beforehand in static buffers. Both classes install their handler on
 * construction and on destruction restore the default action, not an earlier handler.
 */
#include "app/interrupt.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>

#include "compile/compile_lock.h"

namespace tavo::app {

namespace {

// Two buffers: the handler reads the one published while the other is written.
constexpr size_t kSize = 4096;
char gLines[2][kSize];
std::atomic<int> gCurrent{0};

// Uses write because the iostreams may not be used in a signal handler. It loops since write may
// take just part of the text, and gives up on an error.
void say(const char* text) {
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, text, left);
        if (n <= 0) return;
        text += n;
        left -= static_cast<size_t>(n);
    }
}

// The files removed at the interruption: written before their count is raised.
constexpr int kFiles = 8;
char gFiles[kFiles][kSize];
std::atomic<int> gFileCount{0};

extern "C" void onInterrupt(int) {
    say("\n");
    say(gLines[gCurrent.load()]);
    say("\n");
    for (int k = 0; k < compile::HeldLockFiles::count(); ++k) (void)::unlink(compile::HeldLockFiles::path(k));
    for (int k = 0; k < gFileCount.load(); ++k) (void)::unlink(gFiles[k]);
    ::_exit(130);
}

}  // namespace

InterruptNotice::InterruptNotice() {
    set("Interrupted.");
    struct sigaction sa {};
    sa.sa_handler = onInterrupt;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGINT, &sa, nullptr);
}

InterruptNotice::~InterruptNotice() {
    ::signal(SIGINT, SIG_DFL);
    // Forgets the paths, so a later notice does not remove files named to this one.
    gFileCount.store(0);
}

void InterruptNotice::removeOnInterrupt(const std::string& path) {
    const int k = gFileCount.load();
    // A ninth path, or one of 4096 bytes or more, is ignored without a message.
    if (k >= kFiles || path.size() >= kSize) return;
    std::memcpy(gFiles[k], path.c_str(), path.size() + 1);
    gFileCount.store(k + 1);
}

void InterruptNotice::set(const std::string& line) {
    const int next = 1 - gCurrent.load();
    // A longer line is cut to 4095 bytes, which leaves room for the terminator.
    const size_t n = std::min(line.size(), kSize - 1);
    std::memcpy(gLines[next], line.data(), n);
    gLines[next][n] = '\0';
    gCurrent.store(next);
}

namespace {
volatile std::sig_atomic_t gStop = 0;
extern "C" void onStop(int sig) { gStop = sig; }
}  // namespace

StopRequest::StopRequest() {
    gStop = 0;
    struct sigaction sa {};
    sa.sa_handler = onStop;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;  // the database's and the files' calls go on undisturbed
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
}

StopRequest::~StopRequest() {
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
}

int StopRequest::stopSignal() const { return gStop; }

}  // namespace tavo::app

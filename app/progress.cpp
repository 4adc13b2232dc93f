/*
 * Keeps one status line on standard error, redrawn in place on a terminal and written as separate
 * lines elsewhere. update and note store the state and go through draw, which drops a call that
 * comes too soon after the last drawing; text builds the line from the values it is given. print
 * and makeRoom take the terminal line away before other output, and finish, which the destructor
 * calls too, closes the display once.
 */
#include "app/progress.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace tavo::app {

namespace {

std::string clock(double seconds) {
    // Rounds to the nearest second: 59.6 becomes 60 and reads 1:00, and 3725 reads 1:02:05.
    const long s = static_cast<long>(seconds + 0.5);
    char buf[32];
    if (s >= 3600)
        std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
    return buf;
}

// The seconds between two drawings that TAVO_PROGRESS_INTERVAL gives, or the default.
double intervalOf(double fallback) {
    const char* text = std::getenv("TAVO_PROGRESS_INTERVAL");
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    // The whole text must be a number of zero or more: "2s" and "-1" both give the default.
    return *end == '\0' && seconds >= 0 ? seconds : fallback;
}

}  // namespace

// interval_ is computed from terminal_, and last_ from start_, so the class must go on declaring
// them in that order. As last_ begins at the start, the first drawing waits a full interval.
Progress::Progress(std::string what, std::string unit)
    : what_(std::move(what)), unit_(std::move(unit)), terminal_(::isatty(STDERR_FILENO) == 1),
      interval_(intervalOf(terminal_ ? 0.2 : 5.0)), start_(std::chrono::steady_clock::now()), last_(start_) {}

Progress::~Progress() { finish(); }

std::string Progress::text(const std::string& what, const std::string& unit, long long done, long long total,
                           double elapsed, int barWidth, const std::string& doing) {
    std::string out = what + ": ";
    if (unit.empty() && total == 0 && !doing.empty()) return out + doing + ", " + clock(elapsed) + " so far";
    if (barWidth > 0 && total > 0) {
        // Capping done at total keeps the padding below from going negative. With a width of 30,
        // 50 of 200 fills 7 places.
        const int full = static_cast<int>(barWidth * std::min(done, total) / total);
        out += "[" + std::string(static_cast<size_t>(full), '#') + std::string(static_cast<size_t>(barWidth - full), ' ') +
               "] ";
    }
    out += std::to_string(done);
    if (total > 0) out += "/" + std::to_string(total);
    if (!unit.empty()) out += " " + unit;
    if (total > 0) {
        // The percentage rounds down, so 199 of 200 reads 99%. For the time left, 25 of 100 done
        // after 10 seconds gives 10 * 75 / 25 = 30 seconds.
        out += " (" + std::to_string(100 * std::min(done, total) / total) + "%)";
        // The time left once a little is done, at the pace so far.
        if (done > 0 && done < total && elapsed >= 1.0)
            out += ", " + clock(elapsed * static_cast<double>(total - done) / static_cast<double>(done)) + " left";
    }
    out += ", " + clock(elapsed) + " so far";
    return out;
}

void Progress::update(long long done, long long total) {
    if (done != done_ || total != total_) logged_ = false;
    done_ = done;
    total_ = total;
    draw(false);
}

void Progress::note(const std::string& doing, bool now) {
    if (doing != doing_) logged_ = false;
    doing_ = doing;
    if (now) draw(false);
}

void Progress::draw(bool force) {
    const auto now = std::chrono::steady_clock::now();
    const double since = std::chrono::duration<double>(now - last_).count();
    // A skipped drawing loses nothing: the state is stored already, and the next drawing shows it.
    if (silent_ || (!force && since < interval_)) return;
    last_ = now;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    if (terminal_) {
        // The carriage return and the erase sequence clear the old line first, so a shorter text
        // leaves no remains.
        std::cerr << "\r\033[K" << text(what_, unit_, done_, total_, elapsed, 30, doing_) << std::flush;
        drawn_ = true;
    } else {
        std::cerr << text(what_, unit_, done_, total_, elapsed, 0, doing_) << std::endl;
        logged_ = true;
    }
}

void Progress::clear() {
    if (terminal_ && drawn_) std::cerr << "\r\033[K" << std::flush;
    drawn_ = false;
}

void Progress::print(const std::string& line) {
    clear();
    std::cout << line << "\n" << std::flush;
    if (terminal_) draw(true);
}

void Progress::makeRoom() {
    if (!terminal_ || !drawn_) return;
    if (total_ > 0 && done_ >= total_) {
        finish();
        return;
    }
    clear();
}

void Progress::finish() {
    if (finished_) return;
    finished_ = true;
    // Work that ended before its first line was due leaves no line in a log, and a log whose last
    // line shows the last state already gets no second one.
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    // A bar that was never drawn, or that clear took away, is not brought back at the end.
    if (terminal_ && drawn_) {
        draw(true);
        std::cerr << "\n" << std::flush;
    } else if (!terminal_ && elapsed >= interval_ && !logged_) {
        draw(true);
    }
}

}  // namespace tavo::app

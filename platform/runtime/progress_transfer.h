#pragma once
// The transfer progress window as a model: the step text, the row counts, the start time, the
// elapsed seconds, the result lines and the animation (a document travelling from the source to
// the destination picture, a growing bar). The transfers write it; the Qt window shows it and
// runs its timer; tests read it and tick it themselves.
//
// The window exists at most once (Globals::w_process_transfer). A writer makes sure it is open
// with ensureOpen(), sets the texts directly and calls notify().
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace tavo::rt {

struct ProgressTransfer {
    static constexpr int kDocStart = 193;   // x of the document picture at the source
    static constexpr int kDocTurn = 1475;   // past this x the document starts again
    static constexpr int kBarStart = 65;    // width of the bar at its shortest
    static constexpr int kBarTurn = 1450;   // past this width the bar starts again
    static constexpr int kStep = 15;        // units per tick, for both
    static constexpr int kTickMs = 50;      // the timer's interval

    std::string st_mess, st_totrows, st_read, st_written, st_error;
    std::string st_starttime = "Start Time :", st_1 = "Time elapsed :";
    std::vector<std::string> lb_1;  // one result line per pipeline
    int p_doc_x = kDocStart;
    int r_bar = kBarStart;
    int i = 0;  // the animation's tick counter
    std::int64_t start_time = 0, end_time = 0;
    bool open = false;

    // The millisecond clock and the time of day ("hh:mm:ss"); tests replace them.
    std::function<std::int64_t()> clock = [] {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    };
    std::function<std::string()> timeOfDay = [] {
        const std::time_t t = std::time(nullptr);
        std::tm tm{};
        localtime_r(&t, &tm);
        char buf[16];
        std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
        return std::string(buf);
    };
    // Called after every change so a view can repaint (and pump events).
    std::function<void(const ProgressTransfer&)> changed;

    void notify() const {
        if (changed) changed(*this);
    }

    // Opens the window when it is not open: a fresh window's contents, the tick counter at 1, the
    // start time taken, then (the posted post-open step) the start time shown.
    void ensureOpen() {
        if (open) return;
        st_mess.clear();
        st_totrows.clear();
        st_read.clear();
        st_written.clear();
        st_error.clear();
        st_1 = "Time elapsed :";
        lb_1.clear();
        p_doc_x = kDocStart;
        r_bar = kBarStart;
        i = 1;
        start_time = end_time = clock();
        open = true;
        st_starttime = "Start Time : " + timeOfDay();
        notify();
    }

    void close() {
        if (!open) return;
        open = false;
        notify();
    }

    // The timer event: the document moves 15 units (resting once every 101 ticks and starting
    // again past x 1475), the bar grows by 15 (starting again past 1450), the elapsed whole
    // seconds are shown.
    void timerTick() {
        if (p_doc_x > kDocTurn) p_doc_x = kDocStart;
        if (i > 100) {
            i = 1;
        } else {
            ++i;
            p_doc_x += kStep;
        }
        r_bar = r_bar > kBarTurn ? kBarStart : r_bar + kStep;
        end_time = clock();
        const auto secs = static_cast<long long>(std::llround(static_cast<double>(end_time - start_time) / 1000.0));
        st_1 = "Time elapsed : " + std::to_string(secs) + " Sec.";
        notify();
    }
};

}  // namespace tavo::rt

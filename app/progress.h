#pragma once
// Progress of long work on standard error: on a terminal a bar with the count and the time left,
// redrawn in place a few times a second; otherwise (a log, a pipe) one line every five seconds.
// TAVO_PROGRESS_INTERVAL gives other seconds between two drawings (0: at every step).
#include <chrono>
#include <string>

namespace tavo::app {

class Progress {
public:
    // what: a few words ("Writing the census"); unit: what is counted ("schools").
    Progress(std::string what, std::string unit);
    ~Progress();
    // done of total; total 0 while it is not known.
    void update(long long done, long long total);
    // What is being done now, for work that counts nothing (no unit, no total): said in place of
    // the count; drawn at once unless told not.
    void note(const std::string& doing, bool draw = true);
    // A line for standard output: the bar is taken away before it and drawn again after it.
    void print(const std::string& line);
    // The last state, then a new line (the bar stays where it was).
    void finish();
    // Before a line another part prints on standard error: the bar is taken away, or, once the
    // work is all done, left finished on a line of its own above what comes.
    void makeRoom();
    // Nothing is drawn from now on.
    void silence() { silent_ = true; }

    // How a line reads: "what: done/total unit (p%), m:ss left", or "what: doing, m:ss so far" where
    // nothing is counted; public for the tests.
    static std::string text(const std::string& what, const std::string& unit, long long done, long long total,
                            double elapsedSeconds, int barWidth, const std::string& doing = {});

private:
    void draw(bool force);
    void clear();
    std::string what_, unit_, doing_;
    long long done_ = 0, total_ = 0;
    bool terminal_;
    bool drawn_ = false;
    bool finished_ = false;
    bool silent_ = false;
    bool logged_ = false;  // a log's last line shows the state as it is
    double interval_;  // seconds between two drawings
    std::chrono::steady_clock::time_point start_, last_;
};

}  // namespace tavo::app

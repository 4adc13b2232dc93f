#pragma once
// The builders' progress window as a model: the named texts and bar widths that builders and the
// compilation driver write. The Qt window shows it; the console prints it; tests read it. Builders
// therefore run without a display.
//
// The window exists at most once (Globals::w_process_ar). A writer makes sure it is open with
// ensureOpen() and then sets the texts directly, calling notify() afterwards. Opening gives every
// text its initial value again, as a freshly opened window has.
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tavo::rt {

struct ProgressAr {
    // Full length of both bars in window units; builders and the driver step their bars by it.
    static constexpr int kBarWidth = 1477;
    static constexpr const char* kStatusInitial = "The Data processing is in progress.";

    // written by each builder
    std::string st_funname, st_fundescr, st_repid, st_status = kStatusInitial, st_state, st_district,
                                                   st_funprogress = "Function : ";
    int r_bar = 60;  // width of the builder's bar
    // written by the compilation driver around each builder
    std::string st_repno, st_year, st_all = "Overall : ";
    int r_fbar = 60;  // width of the overall bar
    // written at open: the district shown by the compilation window
    std::string st_dist;
    // the window's timer: a hidden row of boxes and its counter
    std::string st_bar;
    int i = 0;
    bool open = false;

    // Called after every change, after the views: a watcher without a window (the console, a
    // test) reads the model here.
    std::function<void(const ProgressAr&)> changed;
    // The part of the open event that depends on the compilation window (state line, district,
    // hiding that window); set by the compilation window while it exists.
    std::function<void(ProgressAr&)> onOpen;
    // The close event: shows the compilation window again.
    std::function<void(ProgressAr&)> onClose;

    // The windows that show the model (the compilation window's own, one opened by name): each
    // repaints on every change. addView returns the number that removeView takes.
    int addView(std::function<void(const ProgressAr&)> repaint) {
        views_.emplace_back(++lastView_, std::move(repaint));
        return lastView_;
    }
    // The first of the views (0: none).
    int leadView() const { return views_.empty() ? 0 : views_.front().first; }
    void removeView(int id) {
        views_.erase(std::remove_if(views_.begin(), views_.end(), [id](const auto& v) { return v.first == id; }),
                     views_.end());
    }

    void notify() const {
        // A view may pump events while it repaints, and another view may go meanwhile: each is
        // looked up again before it is called, and called through a copy.
        std::vector<int> ids;
        for (const auto& v : views_) ids.push_back(v.first);
        for (int id : ids) {
            const auto it = std::find_if(views_.begin(), views_.end(), [id](const auto& v) { return v.first == id; });
            if (it == views_.end()) continue;
            const auto repaint = it->second;
            repaint(*this);
        }
        if (changed) changed(*this);
    }

    // Opens the window when it is not open: initial texts, timer counter 1, overall bar width 1,
    // then the compilation window's part of the open event.
    void ensureOpen() {
        if (open) return;
        reset();
        open = true;
        if (onOpen) onOpen(*this);
        notify();
    }

    // What closing and opening again would show, without the window leaving the screen: every
    // text back to its initial value, then the compilation window's part of the open event.
    void restart() {
        if (!open) {
            ensureOpen();
            return;
        }
        reset();
        if (onOpen) onOpen(*this);
        notify();
    }

    // Closes the window when it is open.
    void close() {
        if (!open) return;
        open = false;
        if (onClose) onClose(*this);
        notify();
    }

    // The timer event (every half second while open): one more box, back to one after 30.
    void timerTick() {
        if (i > 30) {
            i = 1;
            st_bar = "[] ";
        } else {
            ++i;
            st_bar += "[] ";
        }
    }

private:
    std::vector<std::pair<int, std::function<void(const ProgressAr&)>>> views_;
    int lastView_ = 0;

    // The contents of a freshly opened window.
    void reset() {
        st_funname.clear();
        st_fundescr.clear();
        st_repid.clear();
        st_status = kStatusInitial;
        st_state.clear();
        st_district.clear();
        st_funprogress = "Function : ";
        r_bar = 60;
        st_repno.clear();
        st_year.clear();
        st_all = "Overall : ";
        st_dist.clear();
        st_bar.clear();
        i = 1;
        r_fbar = 1;
    }
};

}  // namespace tavo::rt

#pragma once
// The builders' progress window as a model: the named texts and bar widths that builders and the
// compilation driver write. The Qt window shows it; the console prints it; tests read it. Builders
// therefore run without a display.
#include <functional>
#include <string>

namespace tavo::rt {

struct ProgressAr {
    // written by each builder
    std::string st_funname, st_fundescr, st_repid, st_status, st_state, st_district, st_funprogress;
    int r_bar = 0;  // width of the builder's bar
    // written by the compilation driver around each builder
    std::string st_repno, st_year, st_all = "Overall : ";
    int r_fbar = 1;  // width of the overall bar
    bool open = false;

    // Called after every change so a view can repaint (and pump events).
    std::function<void(const ProgressAr&)> changed;
    void notify() const {
        if (changed) changed(*this);
    }
};

}  // namespace tavo::rt

/*
 * Passes each output event under its own name to the pure virtual forward(), so the derived window
 * decides which core runs it; an event added here needs the same name in that core.
 */
#include "predesigned/w_result_window.h"

namespace tavo::predesigned {

void ResultWindow::ue_postopen() { forward("ue_postopen"); }
void ResultWindow::ue_view_report() { forward("ue_view_report"); }
void ResultWindow::ue_show_report() { forward("ue_show_report"); }
void ResultWindow::ue_sort() { forward("ue_sort"); }
void ResultWindow::ue_filter() { forward("ue_filter"); }
void ResultWindow::ue_saveas() { forward("ue_saveas"); }
void ResultWindow::ue_print() { forward("ue_print"); }
void ResultWindow::ue_preview() { forward("ue_preview"); }
void ResultWindow::ue_savereport() { forward("ue_savereport"); }
void ResultWindow::ue_printall() { forward("ue_printall"); }

}  // namespace tavo::predesigned

#pragma once
// The engine's save-as dialog answered as a user does: a file name and a format, then OK.
#include <gtest/gtest.h>

#include <string>

#include "platform/layout/saveas.h"
#include "platform/ui/report_dialogs.h"

namespace tavo::test {

inline void answerSaveAs(const std::string& path, layout::SaveAsType type) {
    ui::setReportDialogDriver([path, type](QDialog& d) {
        auto* s = dynamic_cast<ui::SaveAsDialog*>(&d);
        ASSERT_NE(s, nullptr);
        s->setPath(path);
        s->setType(type);
        s->accept();
    });
}

}  // namespace tavo::test

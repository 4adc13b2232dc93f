#pragma once
// What the output window tests do to a window as a user would: let posted events run, choose a
// list item by the start of its text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>

#include "platform/runtime/context.h"
#include "predesigned/builders.h"

namespace tavo::test {

inline void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Chooses the first item that begins with `start`, as a user's pick (its handler runs).
inline void pick(QComboBox* c, const QString& start) {
    for (int i = 0; i < c->count(); ++i)
        if (c->itemText(i).startsWith(start)) {
            c->setCurrentIndex(i);
            emit c->activated(i);
            settle();
            return;
        }
    ADD_FAILURE() << c->objectName().toStdString() << ": no item " << start.toStdString();
}

// The pre-designed tables of 2012-13 built and the year marked compiled, as the compilation
// leaves them.
inline void compilePredesigned(rt::Context& ctx) {
    for (const predesigned::BuilderDef& b : predesigned::builders())
        ASSERT_EQ(ctx.call(b.name, {"2012-13"}).toInt(), 0) << b.name;
    ASSERT_EQ(ctx.tran_orcl.execute("UPDATE KARVO_KeyVar SET Checkbit = 1"), 0);
    ASSERT_EQ(ctx.tran_orcl.commit(), 0);
}

}  // namespace tavo::test

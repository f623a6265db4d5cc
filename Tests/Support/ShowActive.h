// Shows a top-level window and waits until it is exposed and active, so key and pointer events
// reach it. False when the platform never gets that far.
#pragma once

#include <QTest>
#include <QWidget>

namespace tarnu::test {

inline bool showActive(QWidget &top)
{
    top.show();
    if (!QTest::qWaitForWindowExposed(&top))
        return false;
    top.activateWindow();
    return QTest::qWaitForWindowActive(&top);
}

} // namespace tarnu::test

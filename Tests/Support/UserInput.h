// Keys as a user presses them: through the window, which hands each key to whatever has the
// keyboard now, never to a widget picked by the test.
#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace tarnu::test {

// Types plain ASCII text, one key at a time, into whatever has the keyboard in `window`.
inline void typeText(QWidget *window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window->window()->windowHandle(), c.toLatin1());
}

inline void pressKey(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(window->window()->windowHandle(), key, modifiers);
}

// The widget that has the keyboard, and the widget it stands for: a field's editor answers for
// its field when `owner` is one of the field's ancestors.
template<typename Owner> Owner *focusedOwner()
{
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (auto *o = qobject_cast<Owner *>(w))
            return o;
    }
    return nullptr;
}

} // namespace tarnu::test

// A full scrolling page: an optional eyebrow, a title with header actions, and the body, in a
// centred column at most 760 points wide on the canvas. `pressed` runs at a press anywhere on it
// (the owner hands the arrow keys back to the sidebar), without taking the press from the control
// under the pointer.
#pragma once

#include <QScrollArea>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace tarnu {

class Txt;

class Page : public QScrollArea {
    Q_OBJECT
public:
    explicit Page(const QString &title, const std::optional<QString> &eyebrow = std::nullopt,
        QWidget *actions = nullptr, QWidget *content = nullptr, QWidget *parent = nullptr,
        std::function<void()> pressed = {});

    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    Txt *titleLabel() const { return m_title; }
    // Null without an eyebrow.
    Txt *eyebrowLabel() const { return m_eyebrow; }

    static constexpr int kMaxWidth = 760;

private:
    // The suites read the column's geometry through it (Tests/Support).
    friend struct PageProbe;

    QWidget *m_column = nullptr; // holds header and content
    QVBoxLayout *m_stack = nullptr;
    Txt *m_title = nullptr;
    Txt *m_eyebrow = nullptr;
    QWidget *m_content = nullptr;
};

} // namespace tarnu

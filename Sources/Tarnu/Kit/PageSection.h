// A titled block of a page: an overline header with an optional trailing control, then the body.
#pragma once

#include <QWidget>

class QVBoxLayout;

namespace tarnu {

class Overline;

class PageSection : public QWidget {
    Q_OBJECT
public:
    explicit PageSection(const QString &title, QWidget *trailing = nullptr, QWidget *content = nullptr,
        QWidget *parent = nullptr);

    Overline *titleLabel() const { return m_title; }
    void setContent(QWidget *content);
    QWidget *content() const { return m_contentWidget; }

private:
    Overline *m_title;
    QVBoxLayout *m_column;
    QWidget *m_contentWidget = nullptr;
};

} // namespace tarnu

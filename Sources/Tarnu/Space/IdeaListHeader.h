// The idea list's header: the overline, the count once loaded, and room for the add button,
// which the list lays into it.
#pragma once

#include <QString>
#include <QWidget>

namespace tarnu {

class IdeaListHeader final : public QWidget {
public:
    explicit IdeaListHeader(QWidget *parent);
    // Repaints only when something changed.
    void set(const QString &title, const QString &count, bool arabic);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_title;
    QString m_count;
    bool m_arabic = false;
};

} // namespace tarnu

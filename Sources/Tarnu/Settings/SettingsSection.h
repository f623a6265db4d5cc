// The anatomy of the settings window: a titled, rounded group of rows, one row of it, and the rule
// between two rows.
#pragma once

#include "TarnuCore/Tokens.h"

#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;

namespace tarnu {

class Overline;

// The title as an overline over a raised, rounded box holding the rows.
class SettingsSection final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSection(const QString &title, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    // Adds a row or a divider under the previous ones.
    void addRow(QWidget *row);
    QWidget *box() const { return m_box; }

private:
    Overline *m_title;
    QWidget *m_box;
    QVBoxLayout *m_rows;
};

// One row: its content padded 14 on both sides, at least 46 high, centred vertically.
class SettingsRow final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsRow(QWidget *parent = nullptr);
    // The row's horizontal layout; put the content into it.
    QHBoxLayout *content() const { return m_content; }

    static constexpr int kPadding = 14;
    static constexpr int kMinHeight = 46;

private:
    QHBoxLayout *m_content;
};

// A 1-point rule in `line` that starts where the rows' content starts.
class SettingsDivider final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsDivider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

} // namespace tarnu

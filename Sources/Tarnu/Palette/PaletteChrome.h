// The plain pieces around the palette's list: the query field, the magnifying glass, the rules
// and the footer of key hints.
#pragma once

#include "Tarnu/Kit/Accessibility/Accessible.h"
#include <QLineEdit>
#include <QWidget>

namespace tarnu {

class FieldCaret;
class Prefs;

// The query field: one line, no border or background, in Style::paletteQuery.
class PaletteQueryField final : public QLineEdit {
    Q_OBJECT
public:
    explicit PaletteQueryField(QWidget *parent = nullptr);
    // The caret, drawn in the accent rather than the text colour.
    FieldCaret *caret() const { return m_caret; }

protected:
    void paintEvent(QPaintEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void applyColors();

    FieldCaret *m_caret;
};

// A one-point rule in `line` across the palette.
class PaletteRule final : public QWidget {
    Q_OBJECT
public:
    explicit PaletteRule(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

// The footer: "↑↓ Navigate", "↩ Open", "esc Close".
class PaletteFooter final : public QWidget, public Accessible::Described {
    Q_OBJECT
public:
    // The hints are in the language of `prefs`.
    explicit PaletteFooter(Prefs *prefs, QWidget *parent = nullptr);

    struct Hint {
        QString keys;
        QString label;
    };
    QList<Hint> hints() const;
    // The key chip and label of hint `i`, in this widget's coordinates.
    QRectF chipRect(int i) const;
    QRectF labelRect(int i) const;

    // Each hint reads as its label with the keys as its shortcut.
    QAccessible::Role accessibleRole() const override { return QAccessible::Grouping; }
    int accessibleItemCount() const override { return int(hints().size()); }
    Accessible::Item accessibleItem(int index) const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    struct Laid {
        QRectF chip;
        QRectF label;
    };
    QList<Laid> layOut() const;

    Prefs *m_prefs;
};

} // namespace tarnu

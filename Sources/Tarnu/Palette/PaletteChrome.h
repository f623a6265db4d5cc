// The plain pieces around the palette's list: the query field, the magnifying glass, the rules
// and the footer of key hints.
#pragma once

#include <QLineEdit>
#include <QWidget>

namespace tarnu {

class Prefs;

// The query field: one line, no border or background, in the app's face at 18.
class PaletteQueryField final : public QLineEdit {
    Q_OBJECT
public:
    static constexpr qreal kTextSize = 18;
    explicit PaletteQueryField(QWidget *parent = nullptr);

private:
    void applyColors();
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
class PaletteFooter final : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kKeySize = 10.5;
    static constexpr qreal kLabelSize = 12.5;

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

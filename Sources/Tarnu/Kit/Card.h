// A rounded, raised container with a thin border: the block that lists and panels sit in.
#pragma once

#include "TarnuCore/Tokens.h"

#include <QWidget>

class QVBoxLayout;

namespace tarnu {

class Card : public QWidget {
    Q_OBJECT
public:
    struct Options {
        qreal padding = 0; // on all four sides (none for lists whose rows bring their own)
    };
    explicit Card(QWidget *parent = nullptr);
    explicit Card(Options options, QWidget *parent = nullptr);

    // The content column: children stack from the top without spacing, each as wide as the card
    // inside its padding (texts start at the leading edge).
    QVBoxLayout *content() const { return m_content; }
    void addWidget(QWidget *w);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QVBoxLayout *m_content;
};

} // namespace tarnu

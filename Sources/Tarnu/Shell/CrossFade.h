// Fades one screen into the next: the outgoing screen's last picture lies over the new one and
// fades out, which shows old × (1 − t) + new × t without any offscreen rendering of the live
// screen, so the new screen takes the keyboard and the pointer from its first frame.
#pragma once

#include <QPixmap>
#include <QWidget>

#include "Tarnu/Motion/Tween.h"

namespace tarnu {

class CrossFade final : public QWidget {
    Q_OBJECT
public:
    // Covers `parent` whole; hidden until `start`.
    explicit CrossFade(QWidget *parent);

    // Takes the picture of `outgoing` (as it is now, before it goes) and fades it out over
    // `seconds` with an ease-out. A null or hidden outgoing widget fades nothing.
    void start(QWidget *outgoing, double seconds);
    bool running() const { return isVisible(); }
    // How much of the old picture still shows, 1 → 0.
    double coverOpacity() const { return m_fade.value(); }

protected:
    void paintEvent(QPaintEvent *) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    QPixmap m_picture;
    QPoint m_offset;
    Tween m_fade;
};

} // namespace tarnu

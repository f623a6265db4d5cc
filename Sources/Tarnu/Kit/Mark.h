// The product's mark at a given size: the bundled "mark" image ("mark-dark" in the dark scheme),
// or, when the image is missing or unreadable, a rounded square in interactiveAccent.
#pragma once

#include <QWidget>

namespace tarnu {

class Mark final : public QWidget {
    Q_OBJECT
public:
    struct Size {
        double side = 0;
    };
    explicit Mark(Size size, QWidget *parent = nullptr);

    double markSize() const { return m_size; }
    // "mark-dark" in the dark scheme, else "mark".
    static QString imageName(bool dark);
    // The fallback square's corner radius: 0.28 × the size.
    static double cornerRadius(double size) { return size * 0.28; }
    // Whether the image of the present scheme would be drawn (else the fallback).
    bool drawsImage() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    double m_size;
};

} // namespace tarnu

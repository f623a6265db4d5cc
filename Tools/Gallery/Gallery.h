// The kit gallery: every shared view of the kit on one scrolling page, in the current theme,
// language and motion setting, with controls to switch them.
#pragma once

#include <QWidget>

class QVBoxLayout;

namespace tarnu {

class Page;

class Gallery : public QWidget {
    Q_OBJECT
public:
    explicit Gallery(QWidget *parent = nullptr);

    // Light or dark, "en" or "ar", motion reduced or not; rebuilds the page in that setting.
    static void applySetting(bool dark, bool arabic, bool reduceMotion);
    void rebuild();

    // The page's scrolled body, laid out at `width`: what a screenshot shows.
    QWidget *body() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QWidget *buildBar();
    QWidget *buildPage();

    QVBoxLayout *m_layout;
    QWidget *m_bar = nullptr;
    Page *m_page = nullptr;
};

} // namespace tarnu

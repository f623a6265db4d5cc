// A small borderless link that opens a web page in the default browser: muted text that darkens
// and gains an underline while the pointer is over it.
#pragma once

#include <QAbstractButton>
#include <QUrl>

#include <functional>

namespace tarnu {

class TextLink final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr qreal kTextSize = 13; // fixed, not through the type scale

    TextLink(const QString &title, const QUrl &url, QWidget *parent = nullptr);

    const QUrl &url() const { return m_url; }
    void setUrl(const QUrl &url) { m_url = url; }
    bool hovered() const { return m_hover; }
    QColor textColor() const;

    // How links open pages: the desktop's browser unless replaced (tests). Whether opening
    // worked is not looked at.
    using Opener = std::function<void(const QUrl &)>;
    static void setOpener(Opener opener);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    QUrl m_url;
    bool m_hover = false;
};

} // namespace tarnu

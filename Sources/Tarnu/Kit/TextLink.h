// A small borderless link that opens one of our own web pages in the default browser: muted text that darkens
// and gains an underline while the pointer is over it.
#pragma once

#include <QAbstractButton>
#include <QUrl>

namespace tarnu {

class TextLink final : public QAbstractButton {
    Q_OBJECT
public:
    TextLink(const QString &title, const QUrl &url, QWidget *parent = nullptr);

    const QUrl &url() const { return m_url; }
    void setUrl(const QUrl &url) { m_url = url; }
    bool hovered() const { return m_hover; }
    QColor textColor() const;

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

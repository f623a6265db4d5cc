// Links of the settings window: a full-width row that opens a web address (manage account), and
// the small footer link (terms, privacy) that underlines while the pointer is over it.
#pragma once

#include <QAbstractButton>
#include <QUrl>

#include "Tarnu/App/UrlOpener.h"

namespace tarnu {

class SymbolView;
class Txt;

class LinkRow final : public QAbstractButton {
    Q_OBJECT
public:
    LinkRow(const QString &title, const QUrl &url, UrlOpener opener, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    const QUrl &url() const { return m_url; }
    bool hovered() const { return m_hover; }
    Txt *titleView() const { return m_title; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    void setHover(bool hover);

    QUrl m_url;
    UrlOpener m_opener;
    Txt *m_title;
    SymbolView *m_arrow;
    bool m_hover = false;
};

// The small text link: "Zain-Regular" at 13 points, inkMuted, or ink2 underlined in lineMid while
// the pointer is over it.
class FooterLink final : public QAbstractButton {
    Q_OBJECT
public:
    FooterLink(const QString &title, const QUrl &url, UrlOpener opener, QWidget *parent = nullptr);

    const QUrl &url() const { return m_url; }
    bool hovered() const { return m_hover; }
    QColor textColor() const;

    static constexpr qreal kSize = 13;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    QFont labelFont() const;

    QUrl m_url;
    UrlOpener m_opener;
    bool m_hover = false;
};

} // namespace tarnu

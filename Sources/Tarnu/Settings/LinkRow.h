// The settings window's link row: a full-width row that opens a web address (manage account).
#pragma once

#include <QAbstractButton>
#include <QUrl>

#include "Tarnu/Base/Opener.h"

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

} // namespace tarnu

// The body of a link: one row with the link's title and host that opens the address in the
// browser. Anyone in the space can write a link, so only web addresses (http, https) are opened;
// any other address shows but does nothing.
#pragma once

#include "Tarnu/Base/Opener.h"
#include "Tarnu/Blocks/BlockBody.h"

#include <QAbstractButton>
#include <QUrl>

#include <optional>

namespace tarnu {

class Txt;

namespace Link {

struct Row {
    QString title;
    QString host;
    // The address a click opens; absent when the "url" does not parse or is no web address.
    std::optional<QUrl> target;
};

Row row(const JSON &content);

} // namespace Link

class LinkBody final : public BlockBody {
    Q_OBJECT
public:
    explicit LinkBody(const JSON &block, QWidget *parent = nullptr);
    void setBlock(const JSON &block) override;

    // Where addresses go (the opener for user content unless set).
    void setOpener(UrlOpener opener) { m_opener = std::move(opener); }
    QAbstractButton *button() const { return m_button; }
    QString titleText() const;
    QString hostText() const;
    // The row's click.
    void open();

private:
    JSON m_block;
    Link::Row m_row;
    UrlOpener m_opener;
    QAbstractButton *m_button;
    Txt *m_title;
    Txt *m_host;
};

} // namespace tarnu

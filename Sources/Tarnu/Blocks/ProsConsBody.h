// The body of a pros-and-cons block: the points for and the points against side by side, each
// column under its coloured title, every point after a small dot of the column's colour.
#pragma once

#include "Tarnu/Blocks/BlockBody.h"
#include "TarnuCore/Tokens.h"

#include <QList>

class QVBoxLayout;

namespace tarnu {

class Txt;
class UserText;

namespace ProsCons {

struct Side {
    QString title;
    bool defaultTitle = false; // no title text in the record: the copy text is shown
    QStringList points; // the first kMaxElementRows
    qsizetype total = 0; // points in the record
};

// The first ("pros") or second ("cons") column. A title given as a text is used even when empty;
// `fallback` is the copy title used otherwise.
Side side(const JSON &content, bool pros, const QString &fallback);

} // namespace ProsCons

class ProsConsColumn final : public QWidget {
    Q_OBJECT
public:
    using PaletteColor = quint32 ColorScheme::*;
    ProsConsColumn(PaletteColor color, QWidget *parent = nullptr);
    void setSide(const ProsCons::Side &side, const Copy &copy);
    QString title() const;
    QStringList points() const;

private:
    PaletteColor m_color;
    QVBoxLayout *m_layout;
    Txt *m_title;
    QList<QWidget *> m_lines;
    Txt *m_rest = nullptr; // counts the points past those drawn
    QList<UserText *> m_texts;
};

class ProsConsBody final : public BlockBody {
    Q_OBJECT
public:
    ProsConsBody(const JSON &block, const Objects &objects, QWidget *parent = nullptr);
    void setBlock(const JSON &block) override;
    ProsConsColumn *prosColumn() const { return m_pros; }
    ProsConsColumn *consColumn() const { return m_cons; }

private:
    void refresh();

    JSON m_block;
    Objects m_objects;
    ProsConsColumn *m_pros;
    ProsConsColumn *m_cons;
};

} // namespace tarnu

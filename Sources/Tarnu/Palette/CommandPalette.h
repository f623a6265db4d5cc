// The command palette: a query field over one list of the shell's actions, the user's spaces and
// live search results, a footer of key hints, and the keys that move the highlight and run the
// highlighted entry. The modal host creates a fresh one each time the palette opens.
#pragma once

#include "TarnuCore/Tokens.h"

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include "Tarnu/Live/Objects.h"
#include "Tarnu/Motion/Tween.h"
#include "Tarnu/Paint/Shadow.h"
#include "Tarnu/Palette/Entry.h"

class QKeyEvent;
class QLineEdit;
class QScrollArea;

namespace tarnu {

class FieldClearButton;
class PaletteFooter;
class PaletteList;
class PaletteSearch;

class CommandPalette : public QWidget {
    Q_OBJECT

public:
    using Entry = PaletteEntry;

    static constexpr int kWidth = 600;
    static constexpr int kQueryHeight = 54;
    static constexpr int kListHeight = 380;
    static constexpr int kFooterHeight = 34;

    // Reads the router, preferences and hub of `objects`, which must all be set, and the theme.
    // It takes the keyboard when shown.
    explicit CommandPalette(const Objects &objects, QWidget *parent = nullptr);
    ~CommandPalette() override;

    // The entries for the current query and state, built afresh on every call.
    QList<Entry> entries() const;

    // The query as typed (untrimmed).
    QString query() const;
    void setQuery(const QString &text);
    // The highlighted index; not clamped when the list shrinks.
    int selected() const { return m_selected; }

    // Closes the palette, then runs the entry on the next turn of the event loop, so an entry may
    // open another sheet or navigate with the palette already gone. The palette may be deleted
    // by the time this returns.
    void run(const Entry &entry);

    // The card's shadows in the current palette: the wide one, then the tight one.
    static Paint::ShadowSpec wideShadow(bool dark);
    static Paint::ShadowSpec tightShadow(bool dark);
    // The room around the card that its shadows take: the same on the left and right, so a host
    // that centres the widget centres the card, and none above, so the card's top edge is the
    // widget's.
    static QMargins shadowMargins();
    QRect cardRect() const;

    QLineEdit *queryField() const { return m_field; }
    FieldClearButton *clearButton() const { return m_clear; }
    PaletteList *list() const { return m_list; }
    QScrollArea *scrollArea() const { return m_scroll; }
    PaletteSearch *search() const { return m_search; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    bool handleKey(QKeyEvent *event);
    void refresh();
    // Shows the entries for the query; `keepSelection` keeps the highlight on its entry by id.
    void showEntries(bool keepSelection);
    void select(int index);
    void scrollToSelected();
    void queryEdited();

    Objects m_objects;
    QLineEdit *m_field;
    FieldClearButton *m_clear;
    QScrollArea *m_scroll;
    PaletteList *m_list;
    PaletteFooter *m_footer;
    PaletteSearch *m_search;
    int m_selected = 0;
    Tween m_scrollMotion;
};

} // namespace tarnu

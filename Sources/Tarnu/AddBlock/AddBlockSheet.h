// The sheet in which a user composes a new poll, checklist, decision or link for one idea and
// sends it as "blocks:create". Nothing is added locally: the block shows once the idea's live
// block list brings it.
#pragma once

#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

#include "Tarnu/AddBlock/AddBlockForm.h"
#include "Tarnu/Kit/SheetBase.h"
#include "Tarnu/Live/Objects.h"
#include "Tarnu/Navigation/Router.h"
#include "Tarnu/Session/Drafts.h"
#include "TarnuCore/JSON/JSON.h"

namespace tarnu {

class Dialog;
class FocusNumber;
class TarnuButton;
class TarnuField;

// The sheet's scrolling middle: as tall as its content asks when there is room, and scrolled
// when the window is smaller, so the sheet's header and footer always show.
class SheetScroll final : public QScrollArea {
    Q_OBJECT
public:
    explicit SheetScroll(QWidget *content, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Scrolls so that `w`, a widget inside the content, shows whole, with its focus ring.
    void reveal(QWidget *w);

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void keepRevealed();

    // The widget last revealed; it stays in view while the area shrinks and it keeps the focus.
    QPointer<QWidget> m_revealed;
};

class AddBlockSheet final : public SheetBase {
    Q_OBJECT
public:
    static constexpr int kWidth = 460;
    static constexpr int kFieldHeight = 36;
    // Focus numbers: the first field 0, the second 1, the row at index i kRowFocus + i.
    static constexpr int kRowFocus = 10;

    AddBlockSheet(
        NewBlockKind kind, const QString &ideaId, const Objects &objects, QWidget *parent = nullptr);
    ~AddBlockSheet() override;

    NewBlockKind kind() const { return m_kind; }
    const QString &ideaId() const { return m_ideaId; }

    // The texts as typed: see AddBlockForm::Input for what each holds per kind.
    AddBlockForm::Input input() const;
    bool valid() const;
    bool busy() const { return m_busy; }

    // Appends an empty row and moves the focus into it; nothing past the kind's row limit.
    void addRow();
    // Sends the block unless the sheet is not valid or a save is under way.
    void save();

protected:
    void acceptByKey() override;
    void placeFirstFocus() override;

private:
    // The field of the kind's form that holds `holds`; null when it has none.
    TarnuField *holding(AddBlockForm::Field::Holds holds) const;
    // The field of `title` (a link's title is the second field).
    TarnuField *titleField() const;
    // The decision's rationale or the link's address; null for the kinds with rows.
    TarnuField *detailField() const;
    // A field's hint in the language of this moment.
    QString hint(const AddBlockForm::Field &spec) const;
    TarnuField *field(const QString &placeholder, int lines, int focusNumber);
    QString rowPlaceholder(int index) const;
    // What readers call row `index`: "Option 1", "Action 3".
    QString rowLabel(int index) const;
    void refresh();
    void refreshTexts();
    void setBusy(bool busy);
    void failed();
    void revealFocus(QWidget *now);
    Drafts *drafts() const;
    // Where this sheet's unsent texts wait: one per kind and idea.
    QString draftKey() const;
    void fill(const Drafts::Draft &draft);

    // The suites reach the sheet's parts through it (Tests/Support).
    friend struct AddBlockSheetProbe;

    NewBlockKind m_kind;
    QString m_ideaId;
    Objects m_objects;
    Modal m_modal;
    bool m_busy = false;
    // Focus changes while the sheet's children are torn down must not reach the sheet.
    QMetaObject::Connection m_focusWatch;

    FocusNumber *m_focus = nullptr;
    Dialog *m_dialog = nullptr;
    SheetScroll *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    // The kind's fields, in its form's order.
    QList<TarnuField *> m_fields;
    QWidget *m_list = nullptr;
    QList<TarnuField *> m_rows;
    TarnuButton *m_addRow = nullptr;
    TarnuButton *m_cancel = nullptr;
    TarnuButton *m_add = nullptr;
};

} // namespace tarnu

// The text field: its three focus links (two numbered fields sharing one state, a Bool state set
// from outside, its own), clicks on its padding, the clear button, growing with its lines, Return.
#include <QtTest>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Support/SteppedClock.h"
#include "Tarnu/Base/Theme.h"
#include "Tarnu/Controls/FocusRing.h"
#include "Tarnu/Controls/TarnuField.h"
#include "Tarnu/Live/Prefs.h"
#include "Tarnu/Motion/Motion.h"
#include "Tarnu/Palette/PaletteChrome.h"

using namespace tarnu;

// Exercises the text field widget inside a Form window that stacks fields above a button used to
// take the keyboard away. Each field is tied to focus state by a FocusLink, which takes one of
// three forms. It can be a FocusNumber shared by several fields, holding the index of the focused
// one. It can be a FocusFlag owned by a single field, or it can be none. Tests drive the fields
// with simulated mouse and keys, and Stepping moves animations forward by given seconds so fade,
// ring and focus amounts can be read mid-way. The metatype declaration lets FocusLink::Kind be a
// QFETCH column.
Q_DECLARE_METATYPE(FocusLink::Kind)

namespace {

// A window holding fields in a column, and a button to take the keyboard elsewhere.
struct Form : QWidget {
    // Holds the fields in insertion order with the other button kept last; the layout is parented
    // to the form, so it owns every widget added.
    QVBoxLayout *column;
    QPushButton *other;
    Form()
    {
        // The 20-point margins leave room around each field for its focus ring, which extends 3
        // points outside the field.
        column = new QVBoxLayout(this);
        column->setContentsMargins(20, 20, 20, 20);
        other = new QPushButton(QStringLiteral("Elsewhere"));
        // StrongFocus lets the button take the keyboard both by setFocus and by Tab, which is how
        // tests make a field lose focus.
        other->setFocusPolicy(Qt::StrongFocus);
        column->addWidget(other);
        resize(420, 500);
    }
    TarnuField *add(TarnuField *f)
    {
        // Inserting at count - 1 keeps the button last. With only the button present (count 1),
        // the first field goes to index 0 and the button moves to index 1.
        column->insertWidget(column->count() - 1, f);
        return f;
    }
    bool open()
    {
        show();
        // The window is made active before the wait so clicks and keys reach it; false is returned
        // if it never becomes active, and tests check this with QVERIFY.
        QApplication::setActiveWindow(this);
        return QTest::qWaitForWindowActive(this);
    }
};

// Builds a search-styled field, 44 points high, with placeholder text Search and an optional
// symbol; Form::add then takes it into the layout.
TarnuField *field(
    FocusLink link, int lines = 1, bool clearable = false, std::optional<QString> symbol = std::nullopt)
{
    return new TarnuField(QStringLiteral("Search"),
        {.symbol = symbol, .style = Style::fieldSearch, .height = 44, .lines = lines, .clearable = clearable},
        link);
}

} // namespace

class FieldTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Fonts are registered once so text metrics are stable, and stepping is switched on so
        // animations advance only when the tests call advanceMotionFrames.
        Fonts::registerFonts();
        Stepping::stepMotion(true);
    }

    void numberedFieldsShareOneFocusState()
    {
        FocusNumber state;
        Form form;
        // Both fields are linked to the same state, with indices 0 and 1.
        TarnuField *first = form.add(field(FocusLink::toValue(&state, 0)));
        TarnuField *second = form.add(field(FocusLink::toValue(&state, 1)));
        QVERIFY(form.open());
        QVERIFY(!first->isFocused() && !second->isFocused());

        // A click 5 points in from the editor's left edge focuses the second field and writes its
        // index, 1, into the shared state.
        QTest::mouseClick(second->editor(), Qt::LeftButton, {}, QPoint(5, second->editor()->height() / 2));
        QCOMPARE(state.value(), std::optional<int>(1));
        QVERIFY(second->isFocused());
        QVERIFY(second->editor()->hasFocus());

        // The caller moves focus by number; the other field loses its look at once.
        state.setValue(0);
        // setValue moves the keyboard synchronously; no turn of the event loop is needed before
        // checking.
        QVERIFY(first->editor()->hasFocus());
        QVERIFY(first->isFocused());
        QVERIFY(!second->isFocused());
        // After 0.2 seconds both focus amounts have settled, at 1 for the focused field and 0 for
        // the other.
        Stepping::advanceMotionFrames(0.2);
        QCOMPARE(first->focusAmount(), 1.0);
        QCOMPARE(second->focusAmount(), 0.0);
        QCOMPARE(first->focusRing()->amount(), 1.0);
        QVERIFY(first->focusRing()->isVisible());
        QVERIFY(!second->focusRing()->isVisible());

        // Losing the keyboard gives the state back only when it still names this field.
        form.other->setFocus(Qt::TabFocusReason);
        // The state still held 0, the first field's index, so losing the keyboard cleared it to
        // nullopt.
        QCOMPARE(state.value(), std::nullopt);
        QVERIFY(!first->isFocused());
        state.setValue(1);
        QVERIFY(second->editor()->hasFocus());
        // Setting nullopt takes the keyboard away from the field that held it.
        state.setValue(std::nullopt);
        QVERIFY(!second->editor()->hasFocus());
        QVERIFY(!first->isFocused() && !second->isFocused());
    }

    // A click from one numbered field to another takes the keyboard there the first time, every
    // time, and what is typed next lands in it.
    void clickingFromFieldToFieldTypesIntoEach()
    {
        FocusNumber state;
        Form form;
        TarnuField *first = form.add(field(FocusLink::toValue(&state, 0)));
        TarnuField *second = form.add(field(FocusLink::toValue(&state, 1)));
        QVERIFY(form.open());
        // The steps switch fields and also click the same field twice in a row, so both cases are
        // covered; the expected texts are acf and bde.
        const QList<std::pair<TarnuField *, char>> steps {
            {first, 'a'}, {second, 'b'}, {first, 'c'}, {second, 'd'}, {second, 'e'}, {first, 'f'}};
        for (const auto &[f, key] : steps) {
            QTest::mouseClick(f->editor(), Qt::LeftButton, {}, f->editor()->rect().center());
            QCOMPARE(QApplication::focusWidget(), f->editor());
            QCOMPARE(state.value(), std::optional<int>(f == first ? 0 : 1));
            // Keys go to the window rather than the editor, so they land wherever focus really is;
            // a missed focus move would put the letter in the wrong field.
            QTest::keyClick(form.windowHandle(), key);
        }
        QCOMPARE(first->text(), QStringLiteral("acf"));
        QCOMPARE(second->text(), QStringLiteral("bde"));

        // The same with fields that each have their own Bool state.
        FocusFlag one;
        FocusFlag two;
        TarnuField *third = form.add(field(FocusLink::toBool(&one)));
        TarnuField *fourth = form.add(field(FocusLink::toBool(&two)));
        // The fields were added after the form was shown, so the layout is activated now to give
        // them real geometry before the clicks.
        form.column->activate();
        for (TarnuField *f : {third, fourth, third}) {
            QTest::mouseClick(f->editor(), Qt::LeftButton, {}, f->editor()->rect().center());
            QTest::keyClick(form.windowHandle(), 'x');
        }
        QCOMPARE(third->text(), QStringLiteral("xx"));
        QCOMPARE(fourth->text(), QStringLiteral("x"));
        // The last click went to the third field, so only its flag is still true.
        QVERIFY(one.value() && !two.value());
    }

    // The caret stands after the last glyph, never on it: in the text field and in the palette's
    // query field, which draw it the same way.
    void caretStandsAfterTheLastGlyph_data()
    {
        QTest::addColumn<bool>("palette");
        QTest::newRow("text field") << false;
        QTest::newRow("palette") << true;
    }

    void caretStandsAfterTheLastGlyph()
    {
        QFETCH(bool, palette);
        // The light theme fixes the colours the scan relies on: an accent caret and dark glyph
        // ink.
        Prefs::shared()->setTheme(QStringLiteral("light"));
        Form form;
        QWidget *editor = nullptr;
        if (palette) {
            editor = new PaletteQueryField;
            form.column->insertWidget(0, editor);
        } else {
            editor = form.add(field(FocusLink::none()))->editor();
        }
        QVERIFY(form.open());
        QTest::mouseClick(editor, Qt::LeftButton, {}, editor->rect().center());
        QTest::keyClicks(editor, QStringLiteral("first?"));
        // The grab is converted to ARGB32 so pixelColor gives exact rgb and alpha values to
        // compare.
        const QImage picture = editor->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // Caret pixels are the ones exactly in the interactive accent colour at full opacity.
        const QColor caret = Theme::shared()->colors().block(&ColorScheme::interactiveAccent);
        int caretLeft = picture.width();
        int inkRight = -1;
        // The scan runs column by column, left to right. caretLeft ends at the leftmost accent
        // column. inkRight ends at the rightmost column holding a mostly opaque pixel with gray
        // below 110, which is glyph ink.
        for (int x = 0; x < picture.width(); ++x) {
            for (int y = 0; y < picture.height(); ++y) {
                const QColor px = picture.pixelColor(x, y);
                if (px.rgb() == caret.rgb() && px.alpha() == 255)
                    caretLeft = std::min(caretLeft, x);
                else if (px.alpha() > 128 && qGray(px.rgb()) < 110)
                    inkRight = x;
            }
        }
        QVERIFY(inkRight > 0);
        QVERIFY2(caretLeft < picture.width(), "no caret drawn");
        // The check amounts to caretLeft >= inkRight: with ink reaching column 80, a caret at 80
        // or further right passes, and one at 79 fails.
        QVERIFY2(caretLeft > inkRight - 1,
            qPrintable(QStringLiteral("caret at %1, glyph ink to %2").arg(caretLeft).arg(inkRight)));
    }

    // Only a ring that shows follows its field's ancestors: a window of many fields runs no
    // ring's filter on the events of the containers they share.
    void onlyAShownRingWatchesTheAncestors()
    {
        FocusNumber state;
        Form form;
        auto *box = new QWidget;
        auto *inner = new QVBoxLayout(box);
        QList<TarnuField *> fields;
        // The five fields share one state, each under its own index 0 to 4.
        for (int i = 0; i < 5; ++i) {
            fields << field(FocusLink::toValue(&state, i));
            inner->addWidget(fields.last());
        }
        form.column->insertWidget(0, box);
        QVERIFY(form.open());
        // While no ring shows, every ring watches exactly one object.
        for (TarnuField *f : fields)
            QCOMPARE(f->focusRing()->watchedCount(), 1);

        QTest::mouseClick(
            fields.at(2)->editor(), Qt::LeftButton, {}, fields.at(2)->editor()->rect().center());
        // 0.3 seconds is enough for the clicked field's ring to fade fully in.
        Stepping::advanceMotionFrames(0.3);
        QVERIFY(fields.at(2)->focusRing()->isVisible());
        // Only the shown ring watches more than one object; the four hidden rings stay at one.
        QVERIFY(fields.at(2)->focusRing()->watchedCount() > 1);
        for (int i : {0, 1, 3, 4})
            QCOMPARE(fields.at(i)->focusRing()->watchedCount(), 1);

        // The shown ring still follows its field when the container moves.
        const auto inWindow = [&](QWidget *w) { return QRect(w->mapTo(&form, QPoint(0, 0)), w->size()); };
        form.column->setContentsMargins(60, 50, 60, 20);
        form.column->activate();
        // The ring is the field's rectangle grown by 3 on every side. A field 300 wide at x 60 in
        // the window gives a ring 306 wide at x 57.
        QCOMPARE(inWindow(fields.at(2)->focusRing()), inWindow(fields.at(2)).adjusted(-3, -3, 3, 3));

        form.other->setFocus(Qt::TabFocusReason);
        Stepping::advanceMotionFrames(0.3);
        QVERIFY(!fields.at(2)->focusRing()->isVisible());
        // Once faded out, the ring goes back to watching one object.
        QCOMPARE(fields.at(2)->focusRing()->watchedCount(), 1);
    }

    void boolStateSetFromOutsideFocusesTheField()
    {
        FocusFlag flag;
        Form form;
        TarnuField *f = form.add(field(FocusLink::toBool(&flag)));
        QVERIFY(form.open());
        // The keyboard is moved to the button first, so setting the flag has to bring it back to
        // the field.
        form.other->setFocus();
        flag.setValue(true);
        QVERIFY(f->editor()->hasFocus());
        QVERIFY(f->isFocused());
        Stepping::advanceMotionFrames(0.07);
        // At 0.07 seconds the focus amount is partway; after a further 0.1 seconds it has reached
        // 1.
        QVERIFY(f->focusAmount() > 0.1 && f->focusAmount() < 1);
        Stepping::advanceMotionFrames(0.1);
        QCOMPARE(f->focusAmount(), 1.0);
        // The ring lies 3 points outside the field on every side.
        QCOMPARE(f->focusRing()->geometry(), f->geometry().adjusted(-3, -3, 3, 3));
        QVERIFY(f->focusRing()->isVisible());

        form.other->setFocus(Qt::TabFocusReason);
        // Tabbing away writes false back into the flag.
        QCOMPARE(flag.value(), false);
        Stepping::advanceMotionFrames(0.2);
        QVERIFY(!f->focusRing()->isVisible());
    }

    void aFieldFlushInItsContainerShowsItsWholeRing()
    {
        // A sheet's fields sit in a column without margins: the ring must not be cut by it.
        FocusFlag flag;
        Form form;
        auto *box = new QWidget;
        auto *inner = new QVBoxLayout(box);
        // Zero margins put the field flush against the box's edges, where a ring drawn inside the
        // box would be cut off.
        inner->setContentsMargins(0, 0, 0, 0);
        TarnuField *f = field(FocusLink::toBool(&flag));
        inner->addWidget(f);
        form.column->insertWidget(0, box);
        QVERIFY(form.open());
        flag.setValue(true);
        Stepping::advanceMotionFrames(0.3);
        FocusRing *ring = f->focusRing();
        QVERIFY(ring->isVisible());
        const auto inWindow = [&](QWidget *w) { return QRect(w->mapTo(&form, QPoint(0, 0)), w->size()); };
        QCOMPARE(inWindow(ring), inWindow(f).adjusted(-3, -3, 3, 3));
        // The ring's parent must contain the ring's whole rectangle, which rules out the flush box
        // as that parent.
        QVERIFY(ring->parentWidget()->rect().contains(ring->geometry()));

        // It follows when the container moves.
        form.column->setContentsMargins(40, 30, 40, 20);
        form.column->activate();
        QCOMPARE(inWindow(ring), inWindow(f).adjusted(-3, -3, 3, 3));

        // A scrolled field's ring stays inside the viewport, which cuts it with the field.
        QScrollArea area;
        // The scroll area is a separate top-level window with its own flush column.
        auto *surface = new QWidget;
        auto *col = new QVBoxLayout(surface);
        col->setContentsMargins(0, 0, 0, 0);
        FocusFlag other;
        TarnuField *scrolled = field(FocusLink::toBool(&other));
        col->addWidget(scrolled);
        area.setWidget(surface);
        // widgetResizable makes the surface follow the viewport's size.
        area.setWidgetResizable(true);
        area.resize(300, 200);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        other.setValue(true);
        Stepping::advanceMotionFrames(0.3);
        // The ring is placed under the viewport, so scrolling clips it together with its field.
        QVERIFY(area.viewport()->isAncestorOf(scrolled->focusRing()));
    }

    void focusedLookIsLighterWithAnAccentBorder()
    {
        FocusFlag flag;
        Form form;
        TarnuField *f = form.add(field(FocusLink::toBool(&flag)));
        QVERIFY(form.open());
        const Colors &c = Theme::shared()->colors();
        // middleLeft samples 4 points in at half height, inside the fill. edge samples the centre
        // of the top row, where a border would be drawn.
        const auto middleLeft = [&] { return QColor(f->grab().toImage().pixel(4, f->height() / 2)); };
        const auto edge = [&] { return QColor(f->grab().toImage().pixel(f->width() / 2, 0)); };
        QCOMPARE(middleLeft(), c.block(&ColorScheme::fill));
        // Unfocused, even the top edge shows the plain fill, so no border is visible.
        QCOMPARE(edge(), c.block(&ColorScheme::fill));
        flag.setValue(true);
        Stepping::advanceMotionFrames(0.2);
        // Focused, the interior changes to the raised colour.
        QCOMPARE(middleLeft(), c.block(&ColorScheme::raised));
        QVERIFY(edge() != c.block(&ColorScheme::raised)); // the accent border at 0.7
    }

    void clickOnPaddingOrSymbolFocuses_data()
    {
        QTest::addColumn<FocusLink::Kind>("kind");
        QTest::newRow("bool") << FocusLink::Kind::boolean;
        QTest::newRow("value") << FocusLink::Kind::value;
        QTest::newRow("none") << FocusLink::Kind::none;
    }
    void clickOnPaddingOrSymbolFocuses()
    {
        QFETCH(FocusLink::Kind, kind);
        FocusFlag flag;
        FocusNumber state;
        // The value link uses index 4, so a passing check shows the clicked field wrote its own
        // index rather than 0.
        const FocusLink link = kind == FocusLink::Kind::boolean ? FocusLink::toBool(&flag)
            : kind == FocusLink::Kind::value                    ? FocusLink::toValue(&state, 4)
                                                                : FocusLink::none();
        Form form;
        // The symbol gives symbolRect a non-empty area to click on.
        TarnuField *f = form.add(field(link, 1, false, QStringLiteral("magnifyingglass")));
        QVERIFY(form.open());
        QVERIFY(!f->isFocused());
        QVERIFY(!f->symbolRect().isEmpty());
        // The click goes to the field widget itself, not its editor, at the symbol's centre.
        QTest::mouseClick(f, Qt::LeftButton, {}, f->symbolRect().center().toPoint());
        QVERIFY(f->editor()->hasFocus());
        QVERIFY(f->isFocused());
        // Each link kind records the focus in its own state; with no link, isFocused alone reports
        // it.
        if (kind == FocusLink::Kind::boolean)
            QVERIFY(flag.value());
        if (kind == FocusLink::Kind::value)
            QCOMPARE(state.value(), std::optional<int>(4));

        form.other->setFocus(Qt::TabFocusReason);
        QVERIFY(!f->isFocused());
        // The padding at the trailing end.
        QTest::mouseClick(f, Qt::LeftButton, {}, QPoint(f->width() - 4, f->height() / 2));
        QVERIFY(f->isFocused());
    }

    void switchingWindowsKeepsTheCallersState()
    {
        FocusFlag flag;
        Form form;
        TarnuField *f = form.add(field(FocusLink::toBool(&flag)));
        QVERIFY(form.open());
        // The flag is set while the form is the active window.
        flag.setValue(true);
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        QVERIFY(QTest::qWaitForWindowActive(&other));
        // Another window becoming active must not clear the caller's flag. When the form is active
        // again, its editor has the keyboard back.
        QVERIFY(flag.value());
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QVERIFY(f->editor()->hasFocus());
    }

    void clearButtonComesWithTextAndEmptiesIt()
    {
        FocusFlag flag;
        Form form;
        TarnuField *f = form.add(field(FocusLink::toBool(&flag), 1, true, QStringLiteral("magnifyingglass")));
        QVERIFY(form.open());
        FieldClearButton *clear = f->clearButton();
        QVERIFY(clear);
        // A clearable field builds its button up front but keeps it hidden while the text is
        // empty.
        QVERIFY(!clear->isVisible());
        // The editor's width without the button is the baseline for seeing the button take its
        // room and give it back.
        const int emptyWidth = f->editor()->width();

        flag.setValue(true);
        QTest::keyClicks(f->editor(), QStringLiteral("d"));
        QVERIFY(clear->isVisible());
        // The button shows as soon as there is text, but at opacity 0; it then fades in over about
        // 0.17 seconds.
        QCOMPARE(clear->opacity(), 0.0);
        // The editor narrows at once, even while the button is still invisible.
        QVERIFY(f->editor()->width() < emptyWidth);
        Stepping::advanceMotionFrames(0.07);
        QVERIFY(clear->opacity() > 0.2 && clear->opacity() < 1);
        Stepping::advanceMotionFrames(0.1);
        QCOMPARE(clear->opacity(), 1.0);

        QSignalSpy edited(f, &TarnuField::textEdited);
        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(f->text(), QString());
        // Clearing counts as a user edit: exactly one textEdited, carrying the empty text.
        QCOMPARE(edited.count(), 1);
        QCOMPARE(edited.first().first().toString(), QString());
        // The keyboard stays where it was.
        QVERIFY(f->editor()->hasFocus());
        QVERIFY(flag.value());
        // It fades out, then gives its room back.
        QVERIFY(clear->isVisible());
        Stepping::advanceMotionFrames(0.2);
        QVERIFY(!clear->isVisible());
        QCOMPARE(f->editor()->width(), emptyWidth);
        // Undo brings the text back.
        QTest::keyClick(f->editor(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f->text(), QStringLiteral("d"));

        // A field without focus: the clear button does not take it.
        form.other->setFocus(Qt::TabFocusReason);
        Stepping::advanceMotionFrames(0.2);
        // After the undo, the text is back and the button has faded in again. Clicking it now
        // empties the field, but neither the keyboard nor the flag returns to the field.
        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(f->text(), QString());
        QVERIFY(!flag.value());
        QVERIFY(form.other->hasFocus());
    }

    void fieldWithoutClearButtonHasNone()
    {
        // The options do not ask for clearing, so no button exists even when the field holds text.
        TarnuField f(QStringLiteral("Title"), {.height = 36}, FocusLink::none());
        f.setText(QStringLiteral("Hello"));
        QVERIFY(!f.clearButton());
    }

    void multiLineFieldGrowsUpToEightLines()
    {
        FocusFlag flag;
        // The flag is set before the form is shown, so the field starts focused.
        flag.setValue(true);
        Form form;
        TarnuField *f = form.add(field(FocusLink::toBool(&flag), 2, false, QStringLiteral("text.bubble")));
        QVERIFY(form.open());
        // Two lines is the starting height, and also the smallest this field ever shows.
        QCOMPARE(f->shownLines(), 2);
        const int start = f->height();
        QVERIFY(qobject_cast<QPlainTextEdit *>(f->editor()));
        const qreal line = f->editor()->fontMetrics().lineSpacing();
        QVERIFY(line > 0);
        // The symbol sits by the first line, 3 points below the field's 8-point padding.
        QCOMPARE(f->symbolRect().top(), 11.0);

        QTest::keyClicks(f->editor(), QStringLiteral("one"));
        QCOMPARE(f->shownLines(), 2);
        int previous = f->height();
        // Each pass adds a Shift+Return line break and the word line, so the text has lines lines
        // afterwards. From 3 to 8 the height grows by one lineSpacing, within a point. At 2 the
        // field already shows two lines, and from 9 on it is capped at 8, so the height stays.
        for (int lines = 2; lines <= 10; ++lines) {
            QTest::keyClick(f->editor(), Qt::Key_Return, Qt::ShiftModifier);
            QTest::keyClicks(f->editor(), QStringLiteral("line"));
            // processEvents lets queued layout work run before the height is read.
            QApplication::processEvents();
            QCOMPARE(f->shownLines(), std::min(lines, 8));
            if (lines > 2 && lines <= 8)
                QVERIFY2(std::abs(f->height() - previous - line) <= 1, "grows by one line at a time");
            else
                QCOMPARE(f->height(), previous);
            previous = f->height();
        }
        QVERIFY(f->height() > start);
        // Nine line breaks were typed, one for each pass from 2 to 10.
        QCOMPARE(f->text().count(u'\n'), 9);

        // A long line that wraps counts as the lines it takes.
        f->setText(QString(QStringLiteral("word ")).repeated(60));
        QApplication::processEvents();
        // Sixty copies of word and a space make 300 characters with no break, wider than the
        // field, so the text wraps over several lines.
        QVERIFY(f->shownLines() > 2);
        f->setText(QString());
        QApplication::processEvents();
        // Emptying the text brings the field back to two lines and its starting height.
        QCOMPARE(f->shownLines(), 2);
        QCOMPARE(f->height(), start);
    }

    void fieldOfMoreThanEightLinesKeepsItsHeight()
    {
        Form form;
        TarnuField *f = form.add(
            new TarnuField(QStringLiteral("Detail"), {.height = 36, .lines = 12}, FocusLink::none()));
        QVERIFY(form.open());
        QCOMPARE(f->shownLines(), 12);
        const int h = f->height();
        // Fifteen lines of text change neither the shown lines nor the height.
        f->setText(QStringLiteral("a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\nm\nn\no"));
        QApplication::processEvents();
        QCOMPARE(f->shownLines(), 12);
        QCOMPARE(f->height(), h);
    }

    void returnSubmitsAndShiftReturnBreaksTheLine()
    {
        int submits = 0;
        Form form;
        // Three fields: a two-line field and a single-line field, both with submit callbacks, and
        // a plain field without one.
        auto *multi = form.add(new TarnuField(
            QStringLiteral("Reply"), {.height = 36, .lines = 2}, FocusLink::none(), [&] { ++submits; }));
        auto *single = form.add(
            new TarnuField(QStringLiteral("Title"), {.height = 36}, FocusLink::none(), [&] { ++submits; }));
        auto *plain = form.add(new TarnuField(QStringLiteral("Plain"), {.height = 36}, FocusLink::none()));
        QVERIFY(form.open());
        QSignalSpy submitted(multi, &TarnuField::submitted);

        multi->editor()->setFocus();
        QTest::keyClicks(multi->editor(), QStringLiteral("a"));
        // In the multi-line field Shift+Return inserts a line break instead of submitting.
        QTest::keyClick(multi->editor(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(multi->editor(), QStringLiteral("b"));
        QCOMPARE(multi->text(), QStringLiteral("a\nb"));
        QTest::keyClick(multi->editor(), Qt::Key_Return);
        // Keypad Enter submits just like Return. Each submit runs the callback, emits submitted,
        // and leaves the text as it was.
        QTest::keyClick(multi->editor(), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(submits, 2);
        QCOMPARE(submitted.count(), 2);
        QCOMPARE(multi->text(), QStringLiteral("a\nb"));

        single->editor()->setFocus();
        QTest::keyClicks(single->editor(), QStringLiteral("x"));
        QTest::keyClick(single->editor(), Qt::Key_Return);
        // In a single-line field Shift+Return submits as well, bringing the count to 4.
        QTest::keyClick(single->editor(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(submits, 4);
        QCOMPARE(single->text(), QStringLiteral("x"));

        // Built without onSubmit: Return does nothing at all.
        plain->editor()->setFocus();
        QTest::keyClicks(plain->editor(), QStringLiteral("y"));
        QTest::keyClick(plain->editor(), Qt::Key_Return);
        QCOMPARE(plain->text(), QStringLiteral("y"));
        QCOMPARE(submits, 4);
    }

    void singleLineFieldTakesPastedLinesAsOne()
    {
        Form form;
        auto *f = form.add(field(FocusLink::none()));
        QVERIFY(form.open());
        f->editor()->setFocus();
        // Both \n and \r\n appear, and each line break should become a single space.
        QApplication::clipboard()->setText(QStringLiteral("first\nsecond\r\nthird"));
        // Reading the text back shows whether this platform has a working clipboard before the
        // test relies on it.
        if (QApplication::clipboard()->text() != QStringLiteral("first\nsecond\r\nthird"))
            QSKIP("no clipboard on this platform");
        QSignalSpy edited(f, &TarnuField::textEdited);
        QTest::keyClick(f->editor(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f->text(), QStringLiteral("first second third"));
        // The lines never show up in the text, not even for a moment.
        QCOMPARE(edited.count(), 1);
        QCOMPARE(edited.first().first().toString(), QStringLiteral("first second third"));
        // A single-line field's editor is a QLineEdit.
        QVERIFY(qobject_cast<QLineEdit *>(f->editor()));
    }

    void textFromCodeIsNotAnEdit()
    {
        TarnuField f(QStringLiteral("Search"), {.style = Style::fieldSearch, .height = 44, .clearable = true},
            FocusLink::none());
        QSignalSpy edited(&f, &TarnuField::textEdited);
        QSignalSpy changed(&f, &TarnuField::textChanged);
        // Setting the same text twice gives only one textChanged, and text set from code never
        // emits textEdited.
        f.setText(QStringLiteral("query"));
        f.setText(QStringLiteral("query"));
        QCOMPARE(edited.count(), 0);
        QCOMPARE(changed.count(), 1);
        // Text arriving from code still starts the clear button's fade-in.
        QVERIFY(f.clearButton()->appearing());
    }

    void linkedStateOutlivedByItsFieldAndFieldsOutlivedByState()
    {
        // The flag is on the heap so it can be deleted while a field is still linked to it.
        auto *flag = new FocusFlag;
        {
            Form form;
            form.add(field(FocusLink::toBool(flag)));
            QVERIFY(form.open());
            flag->setValue(true);
        }
        // The field is gone; its state can still change without anyone to tell.
        flag->setValue(false);
        Form form;
        TarnuField *f = form.add(field(FocusLink::toBool(flag)));
        QVERIFY(form.open());
        // The flag is deleted while the second field is still alive and linked to it.
        delete flag;
        // The field falls back to its own focus.
        QTest::mouseClick(f, Qt::LeftButton, {}, QPoint(4, f->height() / 2));
        QVERIFY(f->isFocused());
    }
};

QTEST_MAIN(FieldTest)
#include "tst_field.moc"

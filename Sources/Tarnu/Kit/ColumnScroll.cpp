#include "Tarnu/Kit/ColumnScroll.h"

#include "Tarnu/Kit/LazyGrid.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>

#include <algorithm>

namespace tarnu {

namespace {

// A piece's height at `width`, bounded as a layout would bound it.
int heightOf(QWidget *piece, int width)
{
    if (auto *grid = qobject_cast<LazyGrid *>(piece))
        return grid->heightForWidth(width);
    int h = piece->hasHeightForWidth() ? piece->heightForWidth(width) : -1;
    if (h < 0)
        h = piece->sizeHint().height();
    const QSize least = piece->minimumSizeHint();
    h = std::max(h, std::max(piece->minimumHeight(), least.isValid() ? least.height() : 0));
    return std::min(h, piece->maximumHeight());
}

// Whether `w` keeps the page keys, Home and End for itself: a field the user types in, or a
// control of Qt's that moves in its own content by them.
bool keepsPageKeys(const QWidget *w)
{
    if (auto *edit = qobject_cast<const QTextEdit *>(w))
        return !edit->isReadOnly();
    if (auto *edit = qobject_cast<const QPlainTextEdit *>(w))
        return !edit->isReadOnly();
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
        || qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSlider *>(w)
        || qobject_cast<const QAbstractItemView *>(w) || w->testAttribute(Qt::WA_InputMethodEnabled);
}

} // namespace

ColumnScroll::ColumnScroll(const Metrics &metrics, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_metrics(metrics)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(kStep);
    m_focusWatch = connect(
        qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focusMoved(now); });
    // The page keys reach the column from any control inside it (see keyPressEvent).
    qApp->installEventFilter(this);
}

ColumnScroll::~ColumnScroll()
{
    // The pieces die after this part of the object: a field among them that had the keyboard
    // moves it on as it goes, and that must not reach a column already half taken down.
    disconnect(m_focusWatch);
}

void ColumnScroll::setWidget(QWidget *canvas)
{
    m_canvas = canvas;
    canvas->setParent(viewport());
    canvas->installEventFilter(this);
    canvas->show();
    layoutColumn();
}

void ColumnScroll::setPieces(const QList<QWidget *> &pieces)
{
    for (const QPointer<QWidget> &piece : std::as_const(m_pieces)) {
        if (piece)
            piece->removeEventFilter(this);
    }
    m_pieces.clear();
    for (QWidget *piece : pieces) {
        m_pieces << piece;
        piece->installEventFilter(this);
        if (auto *grid = qobject_cast<LazyGrid *>(piece)) {
            grid->setWindowed(true);
            connect(grid, &LazyGrid::contentHeightChanged, this, &ColumnScroll::layoutColumn,
                Qt::UniqueConnection);
        }
    }
    layoutColumn();
}

void ColumnScroll::layoutColumn()
{
    if (!m_canvas)
        return;
    measure();
    // Placing a piece may change the column's height (the grid makes cards where it now is):
    // measured again at once, so the range is right before anything scrolls; placed again after.
    if (m_placing) {
        m_placeAgain = true;
        return;
    }
    placeAll();
}

void ColumnScroll::measure()
{
    const QWidget *view = viewport();
    const int width = view->width();
    const int height = view->height();
    if (m_canvas->geometry() != view->rect())
        m_canvas->setGeometry(view->rect());
    const int room = width - 2 * m_metrics.horizontalPadding;
    m_columnWidth = std::clamp(room, 0, m_metrics.maxWidth);
    m_x = m_metrics.horizontalPadding + std::max(0, room - m_columnWidth) / 2;
    QList<Placed> placed;
    int y = m_metrics.verticalPadding;
    for (const QPointer<QWidget> &piece : std::as_const(m_pieces)) {
        if (!piece || piece->isHidden())
            continue;
        if (!placed.isEmpty())
            y += m_metrics.spacing;
        const int h = heightOf(piece, m_columnWidth);
        placed.append({piece, y, h});
        y += h;
    }
    m_placed = std::move(placed);
    m_contentHeight = y + m_metrics.verticalPadding;
    QScrollBar *bar = verticalScrollBar();
    // A view at the end stays at the end while the column grows or shrinks under it.
    const bool atEnd = bar->maximum() > 0 && bar->value() == bar->maximum();
    bar->setPageStep(height);
    bar->setRange(0, std::max(0, m_contentHeight - height));
    if (atEnd)
        bar->setValue(bar->maximum());
}

void ColumnScroll::placeAll()
{
    m_placing = true;
    for (int round = 0; round < 4; ++round) {
        m_placeAgain = false;
        place();
        if (!m_placeAgain)
            break;
    }
    m_placing = false;
}

void ColumnScroll::place()
{
    const int value = verticalScrollBar()->value();
    const int height = viewport()->height();
    // A copy: placing the grid may measure the column again.
    const QList<Placed> placed = m_placed;
    for (const Placed &p : placed) {
        if (!p.piece)
            continue;
        const int top = p.top - value;
        if (auto *grid = qobject_cast<LazyGrid *>(p.piece.data())) {
            // The grid covers the part of its column in view; its cards stand around it.
            const int from = std::clamp(top, 0, height);
            const int to = std::clamp(top + p.height, 0, height);
            grid->setWindow(QRect(m_x, from, m_columnWidth, to - from), from - top);
        } else {
            const QRect r(m_x, top, m_columnWidth, p.height);
            if (p.piece->geometry() != r)
                p.piece->setGeometry(r);
        }
    }
}

void ColumnScroll::scrollContentsBy(int, int)
{
    if (m_placing)
        m_placeAgain = true;
    else
        placeAll();
}

bool ColumnScroll::viewportEvent(QEvent *e)
{
    if (e->type() == QEvent::Resize)
        layoutColumn();
    return QAbstractScrollArea::viewportEvent(e);
}

bool ColumnScroll::eventFilter(QObject *watched, QEvent *e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
        // A key pressed on a control inside the column, before the control takes it: a selectable
        // text would move its own cursor by Home and End, and the view would stay.
        if (watched->isWidgetType() && watched != this && watched == QApplication::focusWidget()
            && isAncestorOf(static_cast<QWidget *>(watched))
            && !keepsPageKeys(static_cast<QWidget *>(watched)) && scrollByKey(static_cast<QKeyEvent *>(e))) {
            e->accept();
            return true;
        }
        break;
    case QEvent::LayoutRequest:
        // The area hears every widget of the application for the keys above: only the canvas and
        // the pieces change the column (a card inside the grid tells the grid, which tells the
        // area its new height). Measuring a long grid for a change anywhere else, such as each
        // child of a card shown as the card is made, cost a walk over all its cards each time.
        if (!isPiece(watched) && watched != m_canvas)
            break;
        if (watched == m_canvas) {
            // A piece's size changed, or one was shown or hidden.
            m_pending = false;
            layoutColumn();
        } else if (!m_pending) {
            // A piece's own layout is about to settle: measured once it has.
            m_pending = true;
            QCoreApplication::postEvent(m_canvas, new QEvent(QEvent::LayoutRequest));
        }
        break;
    case QEvent::Show:
    case QEvent::Hide:
        // Placed before it draws, or lays out its cards, at a place of the last layout.
        if (isPiece(watched))
            layoutColumn();
        break;
    default:
        break;
    }
    return QAbstractScrollArea::eventFilter(watched, e);
}

bool ColumnScroll::isPiece(const QObject *watched) const
{
    return std::any_of(m_pieces.cbegin(), m_pieces.cend(),
        [watched](const QPointer<QWidget> &piece) { return piece.data() == watched; });
}

void ColumnScroll::keyPressEvent(QKeyEvent *e)
{
    if (scrollByKey(e)) {
        e->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

bool ColumnScroll::scrollByKey(const QKeyEvent *e)
{
    const Qt::KeyboardModifiers held = e->modifiers() & ~Qt::KeypadModifier;
    QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
    switch (e->key()) {
    case Qt::Key_Home:
        if (held == Qt::NoModifier || held == Qt::ControlModifier)
            action = QAbstractSlider::SliderToMinimum;
        break;
    case Qt::Key_End:
        if (held == Qt::NoModifier || held == Qt::ControlModifier)
            action = QAbstractSlider::SliderToMaximum;
        break;
    case Qt::Key_PageUp:
        if (held == Qt::NoModifier)
            action = QAbstractSlider::SliderPageStepSub;
        break;
    case Qt::Key_PageDown:
        if (held == Qt::NoModifier)
            action = QAbstractSlider::SliderPageStepAdd;
        break;
    default:
        break;
    }
    if (action == QAbstractSlider::SliderNoAction)
        return false;
    verticalScrollBar()->triggerAction(action);
    return true;
}

void ColumnScroll::ensureVisible(QWidget *w)
{
    if (!w || !m_canvas || !m_canvas->isAncestorOf(w))
        return;
    const int height = viewport()->height();
    // A control in a card of the grid: the card whole when it fits the view, else the control.
    for (const QPointer<QWidget> &piece : std::as_const(m_pieces)) {
        auto *grid = qobject_cast<LazyGrid *>(piece.data());
        if (!grid || !grid->isAncestorOf(w))
            continue;
        const QString key = grid->keyOf(w);
        if (!key.isEmpty() && grid->placeOf(key).height() <= height) {
            grid->ensureVisible(key);
            return;
        }
    }
    const int top = w->mapTo(viewport(), QPoint(0, 0)).y();
    int by = 0;
    if (top < 0 || w->height() > height)
        by = top;
    else if (top + w->height() > height)
        by = top + w->height() - height;
    if (by != 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + by);
}

void ColumnScroll::focusMoved(QWidget *now)
{
    // The keyboard came here (Tab, a shortcut, a reader): show where it is. A press of the
    // pointer gives the keyboard to what it pressed, which is in view already.
    if (!now || !m_canvas || !m_canvas->isAncestorOf(now) || QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    ensureVisible(now);
}

} // namespace tarnu

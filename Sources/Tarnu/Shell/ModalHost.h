// The layer over the whole main window that shows the router's modal: a dimming scrim and the
// sheet of the open modal on it. A click on the scrim or Escape closes it; while no modal is
// open the layer is hidden and every click reaches the window below.
#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

#include "Tarnu/Base/Theme.h"
#include "Tarnu/Live/Objects.h"
#include "Tarnu/Motion/Tween.h"
#include "Tarnu/Navigation/Router.h"

class QKeyEvent;

namespace tarnu {

class SheetTransition;

class ModalHost final : public QWidget {
    Q_OBJECT
public:
    // The palette's top edge lies this far below the top of the host.
    static constexpr int kPaletteTop = 78;
    static constexpr double kEnterScale = 0.97;

    // Covers `parent` whole and follows its size. It follows the modal of `objects.router` and
    // hands `objects` on to every sheet it makes.
    ModalHost(QWidget *parent, const Objects &objects);
    ~ModalHost() override;

    // The scrim's opacity over the palette colour `shadow`: 0.45 on the dark palette, else 0.16.
    static double scrimOpacity(const Colors &colors);
    // Where a sheet of natural size `hint` goes inside `area`: centred horizontally; for the
    // palette top-aligned kPaletteTop below the top, otherwise centred vertically. The sheet keeps
    // its width and is never taller than the room it has. `shadow` is the room around the sheet's
    // card that only its shadows take: when the sheet is cut to the room, that room may hang past
    // the area's edges, so the card itself keeps all the height there is.
    static QRect sheetRect(const QRect &area, QSize hint, Modal::Kind kind, const QMargins &shadow = {});
    // The shadow room of the sheets of `kind` (the palette's card, or the sheets' dialog card).
    static QMargins sheetShadow(Modal::Kind kind);

    // The sheet of the open modal; null while closed.
    QWidget *sheet() const { return m_sheet; }
    // Sheets still fading out.
    int leavingCount() const { return int(m_leaving.size()); }

    // The key handler: Escape closes an open modal and is swallowed; anything else goes on.
    bool handleKey(QKeyEvent *event);

    // The open sheet's Tab stops in reading order: by lines from the top, each line from the
    // interface's leading edge. Tab and Shift+Tab go round these and never leave the sheet.
    QList<QWidget *> tabStops() const;
    // Whether `w` lies under the scrim of an open sheet: neither focusable nor shown to screen
    // readers until the sheet closes. What lies above the host (the toasts) stays reachable.
    bool covers(const QWidget *w) const;

    // Gives screen readers the window's parts without what lies under an open sheet.
    static void installAccessibility();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    bool focusNextPrevChild(bool next) override;

private:
    void keepFocusInside(QWidget *old, QWidget *now);
    void sync();
    void placeSheets();
    void leave(QWidget *sheet, SheetTransition *effect);

    Objects m_objects;
    std::optional<Modal> m_shown;
    QPointer<QWidget> m_sheet;
    // Where the keyboard was before a sheet opened; it goes back there when the sheet closes.
    QPointer<QWidget> m_returnFocus;
    std::vector<QPointer<QWidget>> m_leaving;
    Tween m_scrim;
    bool m_pressOnScrim = false;
};

} // namespace tarnu

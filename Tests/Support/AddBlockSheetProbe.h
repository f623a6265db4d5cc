// What the suites reach of the add-block sheet: its dialog, the scrolling middle, the focus
// numbers, the fields by what they hold, the rows and the buttons.
#pragma once

#include "Tarnu/AddBlock/AddBlockSheet.h"

namespace tarnu {

struct AddBlockSheetProbe {
    static Dialog *dialog(const AddBlockSheet *sheet) { return sheet->m_dialog; }
    static SheetScroll *scrollArea(const AddBlockSheet *sheet) { return sheet->m_scroll; }
    static FocusNumber *focusState(const AddBlockSheet *sheet) { return sheet->m_focus; }
    // The field of `title` (a link's title is the second field).
    static TarnuField *titleField(const AddBlockSheet *sheet) { return sheet->titleField(); }
    // The decision's rationale or the link's address; null for the kinds with rows.
    static TarnuField *detailField(const AddBlockSheet *sheet) { return sheet->detailField(); }
    // The first field, which takes the focus when the sheet opens.
    static TarnuField *firstField(const AddBlockSheet *sheet) { return sheet->m_fields.first(); }
    static const QList<TarnuField *> &rowFields(const AddBlockSheet *sheet) { return sheet->m_rows; }
    static TarnuButton *addRowButton(const AddBlockSheet *sheet) { return sheet->m_addRow; }
    static TarnuButton *addButton(const AddBlockSheet *sheet) { return sheet->m_add; }
    static TarnuButton *cancelButton(const AddBlockSheet *sheet) { return sheet->m_cancel; }
};

} // namespace tarnu

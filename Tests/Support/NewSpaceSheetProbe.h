// What the suites reach of the new-space sheet: its dialog, the topic field, the template rows,
// the two buttons and the error line.
#pragma once

#include "Tarnu/Sheets/NewSpaceSheet.h"

namespace tarnu {

struct NewSpaceSheetProbe {
    static Dialog *dialog(const NewSpaceSheet *sheet) { return sheet->m_dialog; }
    static TarnuField *topicField(const NewSpaceSheet *sheet) { return sheet->m_field; }
    static QList<TemplateRow *> templateRows(const NewSpaceSheet *sheet) { return sheet->m_rows; }
    static TarnuButton *createButton(const NewSpaceSheet *sheet) { return sheet->m_create; }
    static TarnuButton *cancelButton(const NewSpaceSheet *sheet) { return sheet->m_cancel; }
    static Txt *errorLabel(const NewSpaceSheet *sheet) { return sheet->m_errorLabel; }
};

} // namespace tarnu

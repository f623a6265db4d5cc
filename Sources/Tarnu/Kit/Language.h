// The language the kit's views are drawn in: the stored locale, whether the Arabic type rules
// apply, and the copy table that the kit's own texts (close, the window buttons, a failed
// write…) come from. The kit reads it and never the preferences, which are one such language.
#pragma once

#include <QObject>
#include <QString>

#include "TarnuCore/Copy.h"

namespace tarnu {

class Language : public QObject {
    Q_OBJECT

public:
    // The language views follow when their owner passes none: the one the application's edge
    // set with setShared (the preferences), or English with an empty table before that.
    static Language *shared();
    static void setShared(Language *(*get)());

    explicit Language(QObject *parent = nullptr);

    // "ar" or "en"; a stored text other than those reads back as stored but acts as "en".
    QString locale() const { return m_locale; }
    // Whether the language is laid out right to left.
    bool isArabic() const { return m_locale == u"ar"; }
    // The table of the current language.
    const Copy &copy() const { return m_copy; }

Q_SIGNALS:
    void localeChanged();
    void copyChanged();

protected:
    QString m_locale = QStringLiteral("en");
    Copy m_copy;
};

} // namespace tarnu

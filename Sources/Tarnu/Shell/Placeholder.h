// A stand-in for a screen that lands later: its name, centred and muted.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

namespace tarnu {

class Prefs;
class Txt;

class Placeholder final : public QWidget {
    Q_OBJECT
public:
    // `titleKey` is a copy key of `prefs`, looked up again whenever the language changes.
    Placeholder(const QString &titleKey, Prefs *prefs, QWidget *parent = nullptr);

    const QString &titleKey() const { return m_titleKey; }
    QString title() const;

private:
    QString m_titleKey;
    QPointer<Prefs> m_prefs;
    Txt *m_title;
};

} // namespace tarnu

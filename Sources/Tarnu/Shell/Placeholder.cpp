/*
 * Shows one muted title centred in a column, with equal stretch above and below. The text is the
 * prefs' copy for the key, looked up again on every copy change.
 */
#include "Tarnu/Shell/Placeholder.h"

#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Prefs.h"

#include <QVBoxLayout>

namespace tarnu {

Placeholder::Placeholder(const QString &titleKey, Prefs *prefs, QWidget *parent)
    : QWidget(parent)
    , m_titleKey(titleKey)
    , m_prefs(prefs)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    m_title = new Txt(title(), TypeScale::title, std::nullopt, &ColorScheme::inkMuted);
    m_title->setAlignment(Qt::AlignHCenter);
    column->addStretch(1);
    column->addWidget(m_title);
    column->addStretch(1);
    Kit::follow(this);
    if (m_prefs)
        connect(m_prefs, &Prefs::copyChanged, this, [this] { m_title->setText(title()); });
}

QString Placeholder::title() const
{
    // Without prefs, or once the guarded prefs object is gone, the key itself is the title.
    return m_prefs ? m_prefs->copy()[m_titleKey] : m_titleKey;
}

} // namespace tarnu

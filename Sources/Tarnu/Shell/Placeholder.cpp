#include "Tarnu/Shell/Placeholder.h"

#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/Txt.h"
#include "Tarnu/Prefs.h"

#include <QPainter>
#include <QVBoxLayout>

namespace tarnu {

Placeholder::Placeholder(const QString &titleKey, std::optional<PaletteColor> background, QWidget *parent)
    : QWidget(parent)
    , m_titleKey(titleKey)
    , m_background(background)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    m_title = new Txt(title(), TypeScale::title, std::nullopt, &ColorScheme::inkMuted);
    m_title->setAlignment(Qt::AlignHCenter);
    column->addStretch(1);
    column->addWidget(m_title);
    column->addStretch(1);
    Kit::follow(this);
    connect(Prefs::shared(), &Prefs::copyChanged, this, [this] { m_title->setText(title()); });
}

QString Placeholder::title() const
{
    return Prefs::shared()->copy()[m_titleKey];
}

void Placeholder::paintEvent(QPaintEvent *)
{
    if (!m_background)
        return;
    QPainter p(this);
    p.fillRect(rect(), Kit::color(*m_background));
}

} // namespace tarnu

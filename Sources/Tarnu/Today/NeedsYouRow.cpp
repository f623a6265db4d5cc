/*
 * Builds a needs-you row: a 28-pixel avatar or a star mark on a disc of the same size, a one-line
 * title and meta, and a trailing chevron. Both marks exist from the start, and setEntry shows
 * exactly one of them, the avatar when the entry has an actor and the star otherwise. setEntry
 * also keeps a copy of the entry, which entry() returns so the page can act on a click. All the
 * children ignore the mouse, so presses reach the RowButton.
 */
#include "Tarnu/Today/NeedsYouRow.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "Tarnu/Kit/Avatar.h"
#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/SymbolView.h"
#include "Tarnu/Kit/TextStyle.h"
#include "Tarnu/Kit/Txt.h"

namespace tarnu {

namespace {

// The mark of a needs-you entry without a person: a four-pointed star on a soft accent disc.
class StarMark final : public QWidget {
public:
    StarMark()
    {
        // 28 by 28 matches the avatar's diameter, so switching between star and avatar leaves the
        // text column where it was.
        setFixedSize(28, 28);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *centre = new QHBoxLayout(this);
        centre->setContentsMargins(0, 0, 0, 0);
        centre->addWidget(
            new SymbolView(QStringLiteral("sparkle"), {.size = 11, .color = &ColorScheme::accentSoftInk}), 0,
            Qt::AlignCenter);
        Kit::follow(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Kit::color(&ColorScheme::accentSoft));
        // The disc fills the whole widget, and the sparkle symbol is centred on it by the layout.
        p.drawEllipse(QRectF(rect()));
    }
};

} // namespace

NeedsYouRow::NeedsYouRow(QWidget *parent)
    : RowButton(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    m_avatar = new Avatar(QString(), std::nullopt, {.diameter = 28});
    // Like the labels and the chevron, the avatar lets presses through to the row button.
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_star = new StarMark;
    row->addWidget(m_avatar, 0, Qt::AlignVCenter);
    row->addWidget(m_star, 0, Qt::AlignVCenter);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(1);
    m_title = new Txt(QString(), Style::label);
    m_title->setMaximumLines(1);
    m_meta = new Txt(QString(), Style::mutedCaption);
    m_meta->setMaximumLines(1);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_meta->setAttribute(Qt::WA_TransparentForMouseEvents);
    lines->addWidget(m_title);
    lines->addWidget(m_meta);
    row->addLayout(lines, 1);
    row->addSpacing(8);
    m_chevron = new SymbolView(QStringLiteral("chevron.right"),
        {.size = 11, .color = &ColorScheme::inkFaint, .weight = Symbols::Weight::Semibold});
    m_chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_chevron, 0, Qt::AlignVCenter);
}

void NeedsYouRow::setEntry(const Hub::NeedsYou &entry, bool arabic)
{
    m_entry = entry;
    // The two visibility calls always disagree, so one mark shows at a time.
    m_avatar->setVisible(entry.actor.has_value());
    m_star->setVisible(!entry.actor.has_value());
    if (entry.actor)
        m_avatar->setPerson(*entry.actor, entry.actorImage);
    // A space's entry is titled with its topic; a notification's texts are the client's own
    // sentences with the names already inside.
    if (entry.notification) {
        m_title->setText(entry.title);
    } else {
        m_title->setUserText(entry.title);
    }
    m_meta->setText(entry.meta);
    // Arabic reads right to left, so its chevron points left; any other language gets the
    // right-pointing one.
    m_chevron->setName(arabic ? QStringLiteral("chevron.left") : QStringLiteral("chevron.right"));
    // The accessible texts come from the entry itself rather than from the labels.
    setAccessibleName(entry.title);
    setAccessibleDescription(entry.meta);
}

} // namespace tarnu

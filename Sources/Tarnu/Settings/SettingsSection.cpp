/*
 * Builds the settings window's groups. A section stacks an overline title over a box that paints a
 * raised, rounded background with a 1-point outline. The rows and dividers added later go into
 * that box's column, which has no spacing. Rows pad their content and set a minimum height.
 * Dividers paint a 1-high line, indented on the leading side to match the rows' padding.
 */
#include "Tarnu/Settings/SettingsSection.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "Tarnu/Kit/Environment.h"
#include "Tarnu/Kit/Overline.h"
#include "Tarnu/Paint/Shapes.h"

namespace tarnu {

namespace {

class SectionBox final : public QWidget {
public:
    explicit SectionBox(QWidget *parent)
        : QWidget(parent)
    {
        Kit::follow(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        //  ╭──────────────╮  raised, radius 12, continuous corners
        //  │ row          │
        //  │ ──────────── │  (dividers are the rows' own)
        //  │ row          │
        //  ╰──────────────╯  1-pt line stroked inside the same shape
        QPainter p(this);
        // Fill and outline use the same rectangle and radius, so the stroke drawn inside follows
        // the filled shape's edge exactly.
        const QRectF r = rect();
        Paint::fillContinuous(p, r, Tokens::Radius::lg, Kit::color(&ColorScheme::raised));
        Paint::strokeInside(p, r, Tokens::Radius::lg, 1, Kit::color(&ColorScheme::line));
    }
};

} // namespace

SettingsSection::SettingsSection(const QString &title, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_title = new Overline(title);
    auto *titleRow = new QHBoxLayout;
    // The 4-point side inset sets the title slightly in from the box's rounded edge.
    titleRow->setContentsMargins(4, 0, 4, 0);
    titleRow->addWidget(m_title);
    column->addLayout(titleRow);

    m_box = new SectionBox(this);
    m_rows = new QVBoxLayout(m_box);
    m_rows->setContentsMargins(0, 0, 0, 0);
    // With no spacing and no margins, rows meet each other and the box's edge; a SettingsDivider
    // is the only visible separation between them.
    m_rows->setSpacing(0);
    column->addWidget(m_box);
}

void SettingsSection::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString SettingsSection::title() const
{
    return m_title->text();
}

void SettingsSection::addRow(QWidget *row)
{
    m_rows->addWidget(row);
}

SettingsRow::SettingsRow(QWidget *parent)
    : QWidget(parent)
{
    m_content = new QHBoxLayout(this);
    // Only horizontal padding is set; the minimum height and vertical centring give the row its
    // height.
    m_content->setContentsMargins(kPadding, 0, kPadding, 0);
    m_content->setAlignment(Qt::AlignVCenter);
    setMinimumHeight(kMinHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
}

SettingsDivider::SettingsDivider(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Kit::follow(this);
}

void SettingsDivider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QRectF r = rect();
    // Inset on the leading side only, so the rule starts under the rows' content.
    if (isRightToLeft())
        r.setRight(r.right() - SettingsRow::kPadding);
    else
        r.setLeft(r.left() + SettingsRow::kPadding);
    p.fillRect(r, Kit::color(&ColorScheme::line));
}

} // namespace tarnu

// A stand-in for a screen that lands later: its name, centred and muted, on a palette colour.
#pragma once

#include <QString>
#include <QWidget>

#include <optional>

#include "TarnuCore/Tokens.generated.h"

namespace tarnu {

class Txt;

class Placeholder final : public QWidget {
    Q_OBJECT
public:
    using PaletteColor = quint32 ColorScheme::*;

    // `titleKey` is a copy key, looked up again whenever the language changes.
    explicit Placeholder(const QString &titleKey, std::optional<PaletteColor> background = std::nullopt,
        QWidget *parent = nullptr);

    const QString &titleKey() const { return m_titleKey; }
    QString title() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_titleKey;
    std::optional<PaletteColor> m_background;
    Txt *m_title;
};

} // namespace tarnu

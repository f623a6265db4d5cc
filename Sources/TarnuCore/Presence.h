// How a person is shown without a picture: a stable colour from the name, initials, and the test
// for the authentication service's generated default avatar.
#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

namespace tarnu::Presence {

// One of the ten presence colours (0xRRGGBB), chosen by a 31-multiplier hash of the name's
// UTF-16 units: the same exact text always gets the same colour, on every device and theme.
quint32 color(QStringView name);

// The first letter of the first word, upper-cased, followed by the first letter of the last
// word when there are several words and the first initial is not Arabic script; empty for a
// blank name.
QString initials(QStringView name);

// True when the image address is one of the authentication service's generated default avatars,
// which are drawn as colour and initials instead.
bool isPlaceholder(const std::optional<QString> &url);

} // namespace tarnu::Presence

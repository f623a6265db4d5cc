// The one way the client opens a web address in the desktop's browser, with two doors: our own
// addresses (the product site, the sign-in and update pages), and addresses written by other
// users (links in their texts), which open only over http or https, and as mail only where the
// screen asks for it. Tests replace the desktop to see what would be opened.
#pragma once

#include <QUrl>

#include <functional>

namespace tarnu {

// A way to open an address, for widgets that let their owner decide (tests pass their own).
using UrlOpener = std::function<void(const QUrl &)>;

namespace Opener {

using Handler = std::function<void(const QUrl &)>;

// Whether a user's address may also be a "mailto:" one.
enum class Mail { refused, allowed };

// Opens one of our own addresses as it stands; whether the browser took it is not looked at.
void openOwn(const QUrl &url);

// Opens an address that another user wrote, when `isSafeUserContent` allows it; true when it
// was handed on. Anything else (a local file, a script, our own scheme, a relative address)
// is never opened.
bool openUserContent(const QUrl &url, Mail mail = Mail::refused);

// The rule of `openUserContent`: a valid, absolute http or https address with a host, or with
// `Mail::allowed` a mailto address with a recipient.
bool isSafeUserContent(const QUrl &url, Mail mail = Mail::refused);

// Replaces the desktop (tests); an empty handler restores it.
void setHandler(Handler handler);

} // namespace Opener

} // namespace tarnu

// The one way the client opens a web address in the desktop's browser, with two doors: our own
// addresses (the product site, the sign-in and update pages), and addresses written by other
// users (links in their texts), which open only over http or https, and as mail only where the
// screen asks for it. Tests replace the desktop to see what would be opened.
//
// The browser is the user's $BROWSER (a list of commands separated by ":", the first one found
// serves; "%s" in it stands for the address), else the desktop's xdg-open; mail goes through
// xdg-open only. When none is there, when it does not start, or when it ends in failure within
// its first seconds, the address did not open: the caller's own report runs, else the one the
// application set (which shows the address, for the user to copy into a browser).
#pragma once

#include <QUrl>

#include <functional>

namespace tarnu {

// A way to open an address, for widgets that let their owner decide (tests pass their own).
using UrlOpener = std::function<void(const QUrl &)>;

namespace Opener {

using Handler = std::function<void(const QUrl &)>;
// Told that no browser took an address.
using Report = std::function<void(const QUrl &)>;

// Whether a user's address may also be a "mailto:" one.
enum class Mail { refused, allowed };

// How long a browser's launcher is watched: one that fails later did open the address (a browser
// that ran and quit with an error is not a page that never showed).
inline constexpr int kWatchMs = 10000;

// Opens one of our own addresses as it stands; the application's report runs if no browser
// takes it.
void openOwn(const QUrl &url);
// The same, with the caller's own report in place of the application's, called on the main thread
// (perhaps some seconds later) if no browser takes the address.
void openOwn(const QUrl &url, std::function<void()> notOpened);

// Opens an address that another user wrote, when `isSafeUserContent` allows it; true when it
// was handed on. Anything else (a local file, a script, our own scheme, a relative address)
// is never opened.
bool openUserContent(const QUrl &url, Mail mail = Mail::refused);

// The rule of `openUserContent`: a valid, absolute http or https address with a host, or with
// `Mail::allowed` a mailto address with a recipient.
bool isSafeUserContent(const QUrl &url, Mail mail = Mail::refused);

// The report for addresses that no browser took, where the caller has none of its own; the
// application sets it once. An empty report leaves them unreported.
void setReport(Report report);

// Replaces the desktop (tests); an empty handler restores it.
void setHandler(Handler handler);

} // namespace Opener

} // namespace tarnu

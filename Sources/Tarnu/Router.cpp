/*
 * Holds the tables for block kinds, a strict URL-reference parser, and the Router that owns the
 * main window's navigation state. open sends an incoming URL through routeForUrl, which picks a
 * sign-in callback, a new-space request or a path. routeForPath parses a path with parseReference,
 * splits the decoded path into segments and picks a Destination and focus. go then writes the
 * selection and pane and fronts the main window. Setters notify on every write, so go and
 * resetForSignOut compare before writing to avoid spurious signals.
 */
#include "Tarnu/Router.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace tarnu {

// ---- NewBlockKind -------------------------------------------------------------------------------

QString rawValue(NewBlockKind kind)
{
    switch (kind) {
    case NewBlockKind::poll:
        return QStringLiteral("poll");
    case NewBlockKind::checklist:
        return QStringLiteral("checklist");
    case NewBlockKind::highlight:
        return QStringLiteral("highlight");
    case NewBlockKind::link:
        return QStringLiteral("link");
    }
    // Reached only for a value outside the four enumerators, and gives an empty text.
    return {};
}

std::optional<NewBlockKind> newBlockKindFromRaw(const QString &raw)
{
    // Compares exactly, so "Poll" or " poll" gives nothing.
    for (NewBlockKind kind : allNewBlockKinds()) {
        if (rawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

QString symbolName(NewBlockKind kind)
{
    switch (kind) {
    case NewBlockKind::poll:
        return QStringLiteral("chart.bar");
    case NewBlockKind::checklist:
        return QStringLiteral("checklist");
    case NewBlockKind::highlight:
        return QStringLiteral("seal");
    case NewBlockKind::link:
        return QStringLiteral("link");
    }
    return {};
}

QString titleKey(NewBlockKind kind)
{
    // For example, checklist gives "ui.inserter.checklist".
    return QStringLiteral("ui.inserter.") + rawValue(kind);
}

const QList<NewBlockKind> &allNewBlockKinds()
{
    static const QList<NewBlockKind> kinds {
        NewBlockKind::poll, NewBlockKind::checklist, NewBlockKind::highlight, NewBlockKind::link};
    return kinds;
}

size_t qHash(const Destination &destination, size_t seed) noexcept
{
    // Mixes the kind with the space id, which is empty for non-space kinds, so destinations that
    // are equal under the defaulted == also hash alike.
    return qHashMulti(seed, static_cast<int>(destination.kind()), destination.spaceId());
}

// ---- URL references (RFC 3986) ------------------------------------------------------------------

namespace {

struct Reference {
    QString path; // percent-decoded
    std::optional<QString> query; // still percent-encoded
};

bool isAlpha(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}
bool isHex(QChar c)
{
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}
bool isUnreserved(QChar c)
{
    return isAlpha(c) || isDigit(c) || c == u'-' || c == u'.' || c == u'_' || c == u'~';
}
bool isSubDelim(QChar c)
{
    return QStringView(u"!$&'()*+,;=").contains(c);
}

// Every character is allowed by `allowed` or starts a well-formed percent escape.
template<typename Allowed> bool isEncoded(QStringView text, Allowed allowed)
{
    // A '%' must be followed by two hex digits inside the text: "a%41" passes and skips past the
    // escape, while "a%4" and "%zz" fail.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'%') {
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2]))
                return false;
            i += 2;
        } else if (!allowed(c)) {
            return false;
        }
    }
    return true;
}

bool isPchar(QChar c)
{
    return isUnreserved(c) || isSubDelim(c) || c == u':' || c == u'@';
}

bool isScheme(QStringView text)
{
    // A scheme starts with a letter and continues with letters, digits, '+', '-' or '.'; "1x" and
    // the empty text fail.
    if (text.isEmpty() || !isAlpha(text.front()))
        return false;
    for (QChar c : text) {
        if (!isAlpha(c) && !isDigit(c) && c != u'+' && c != u'-' && c != u'.')
            return false;
    }
    return true;
}

bool isAuthority(QStringView authority)
{
    // Splits at the last '@'; an unencoded '@' left in the user info, as in "a@b@host", then fails
    // its check.
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0) {
        const QStringView userInfo = authority.left(at);
        if (!isEncoded(userInfo, [](QChar c) { return isUnreserved(c) || isSubDelim(c) || c == u':'; }))
            return false;
        authority = authority.mid(at + 1);
    }
    QStringView host = authority;
    QStringView port;
    // A bracketed host such as "[::1]:8080" is checked only for allowed characters inside the
    // brackets, and anything after ']' must be a ':' and a port.
    if (authority.startsWith(u'[')) {
        const qsizetype close = authority.indexOf(u']');
        if (close < 0)
            return false;
        const QStringView literal = authority.mid(1, close - 1);
        if (literal.isEmpty())
            return false;
        for (QChar c : literal) {
            if (!isUnreserved(c) && !isSubDelim(c) && c != u':')
                return false;
        }
        const QStringView rest = authority.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(u':'))
                return false;
            port = rest.mid(1);
        }
        host = {};
    } else {
        // Without brackets the last ':' splits off the port, so "a:b:1" leaves host "a:b", which
        // fails because ':' is not a host character.
        const qsizetype colon = authority.lastIndexOf(u':');
        if (colon >= 0) {
            host = authority.left(colon);
            port = authority.mid(colon + 1);
        }
    }
    // The port may be empty ("host:") but may hold only digits.
    for (QChar c : port) {
        if (!isDigit(c))
            return false;
    }
    return isEncoded(host, [](QChar c) { return isUnreserved(c) || isSubDelim(c); });
}

QString decode(QStringView text)
{
    if (!text.contains(u'%'))
        return text.toString();
    // Every caller passes text that has passed the ASCII checks, so toLatin1 loses nothing;
    // escapes decode as UTF-8 bytes.
    return QUrl::fromPercentEncoding(text.toLatin1());
}

// Splits a URL reference into its parts the way RFC 3986 reads it (a text that begins with two
// slashes has an authority). Anything that is not a reference gives nothing.
std::optional<Reference> parseReference(QStringView text)
{
    // Only the ASCII characters a reference may hold are accepted (each component checks its own);
    // anything else must arrive percent-encoded.
    qsizetype i = 0;
    // Finds the first of ':', '/', '?' or '#'. For "/spaces/a" that is the slash at the start, so
    // there is no scheme, while "tarnu:/inbox" stops at the colon.
    while (i < text.size() && !QStringView(u":/?#").contains(text[i]))
        ++i;
    QStringView rest = text;
    if (i < text.size() && text[i] == u':') {
        // A colon before any slash ends a scheme; a relative reference cannot have one there.
        if (!isScheme(text.left(i)))
            return std::nullopt;
        rest = text.mid(i + 1);
    }

    // The authority runs to the next '/', '?' or '#', so a text such as "//inbox" is read as host
    // "inbox" with an empty path.
    if (rest.startsWith(u"//")) {
        rest = rest.mid(2);
        qsizetype end = 0;
        while (end < rest.size() && !QStringView(u"/?#").contains(rest[end]))
            ++end;
        if (!isAuthority(rest.left(end)))
            return std::nullopt;
        rest = rest.mid(end);
    }

    qsizetype pathEnd = 0;
    while (pathEnd < rest.size() && rest[pathEnd] != u'?' && rest[pathEnd] != u'#')
        ++pathEnd;
    const QStringView path = rest.left(pathEnd);
    rest = rest.mid(pathEnd);
    // The path is validated while still encoded; only then is it decoded into the reference.
    if (!isEncoded(path, [](QChar c) { return isPchar(c) || c == u'/'; }))
        return std::nullopt;

    Reference reference;
    reference.path = decode(path);

    const auto queryChar = [](QChar c) { return isPchar(c) || c == u'/' || c == u'?'; };
    if (rest.startsWith(u'?')) {
        qsizetype end = rest.indexOf(u'#');
        if (end < 0)
            end = rest.size();
        // The query excludes the '?' and stops before any '#'. It stays encoded so that queryItem
        // can split on '&' and '=' before decoding.
        const QStringView query = rest.mid(1, end - 1);
        if (!isEncoded(query, queryChar))
            return std::nullopt;
        reference.query = query.toString();
        rest = rest.mid(end);
    }
    // A fragment is validated like a query and then dropped.
    if (rest.startsWith(u'#') && !isEncoded(rest.mid(1), queryChar))
        return std::nullopt;
    return reference;
}

// The value of the first query item with that name: nothing when there is no such item or it has no
// "=", the empty text for "name=".
std::optional<QString> queryItem(const std::optional<QString> &query, QStringView name)
{
    if (!query)
        return std::nullopt;
    // Item names are decoded before comparing, and the first match wins. For "idea=a&idea=b" the
    // value is "a", "x=1&idea" gives nothing, and "idea=x%20y" gives "x y".
    for (QStringView item : QStringView(*query).split(u'&')) {
        const qsizetype equals = item.indexOf(u'=');
        const QStringView itemName = equals < 0 ? item : item.left(equals);
        if (decode(itemName) != name)
            continue;
        if (equals < 0)
            return std::nullopt;
        return decode(item.mid(equals + 1));
    }
    return std::nullopt;
}

} // namespace

std::optional<PathRoute> routeForPath(const QString &text)
{
    // Text that is not a reference gives nothing, so openPath does nothing.
    const std::optional<Reference> reference = parseReference(text);
    if (!reference)
        return std::nullopt;

    QList<QStringView> segments;
    // Empty segments are dropped, so "/inbox/" and "inbox" both give the single segment "inbox".
    for (QStringView segment : QStringView(reference->path).split(u'/')) {
        if (!segment.isEmpty())
            segments.append(segment);
    }

    PathRoute route;
    // An empty path, or one whose first segment is unknown, keeps the default route: today, with
    // the focus left alone.
    if (segments.isEmpty())
        return route;
    const QStringView first = segments.front();
    // For example, "/spaces/a/ideas/b" focuses b, "/spaces/a?idea=c" focuses c and "/spaces/a"
    // focuses nothing; "/spaces" alone falls through to today.
    if (first == u"spaces" && segments.size() >= 2) {
        route.destination = Destination::space(segments[1].toString());
        route.writesFocus = true;
        // Three segments, such as "/spaces/a/ideas", fall back to the query.
        if (segments.size() >= 4 && segments[2] == u"ideas")
            route.focusIdea = segments[3].toString();
        else
            route.focusIdea = queryItem(reference->query, u"idea");
    } else if (first == u"inbox") {
        route.destination = Destination::inbox();
    } else if (first == u"actions") {
        route.destination = Destination::actions();
    }
    return route;
}

UrlRoute routeForUrl(const QUrl &url)
{
    UrlRoute route;
    const QString host = url.host(QUrl::FullyDecoded);
    // The host "auth" wins over any path or query.
    if (host == u"auth") {
        route.kind = UrlRoute::Kind::authCallback;
        return route;
    }
    const QString query = url.query(QUrl::FullyEncoded);
    // Checked on the encoded query text, before the path is looked at.
    if (url.hasQuery() && query.contains(u"new=1")) {
        route.kind = UrlRoute::Kind::newSpace;
        return route;
    }

    const QString pathText = url.path(QUrl::FullyDecoded);
    QStringView trimmed = pathText;
    // Strips every leading and trailing slash, and the host becomes the first segment. A URL with
    // host "spaces", path "/a/" and query "idea=b" gives "/spaces/a?idea=b"; one with neither host
    // nor path gives "/".
    while (trimmed.startsWith(u'/'))
        trimmed = trimmed.mid(1);
    while (trimmed.endsWith(u'/'))
        trimmed.chop(1);

    QStringList pieces;
    if (!host.isEmpty())
        pieces.append(host);
    if (!trimmed.isEmpty())
        pieces.append(trimmed.toString());
    route.path = u'/' + pieces.join(u'/');
    if (url.hasQuery())
        route.path += u'?' + query;
    return route;
}

// ---- Router -------------------------------------------------------------------------------------

Router *Router::shared()
{
    // Created on the first call and never deleted, so it lives for the whole run.
    static Router *const router = new Router;
    return router;
}

Router::Router(QObject *parent)
    : SidebarState(parent)
{
}

void Router::setSelection(const std::optional<Destination> &selection)
{
    // Notifies even when the value is unchanged; the other setters do the same.
    m_selection = selection;
    Q_EMIT selectionChanged();
}

void Router::setFocusIdea(const std::optional<QString> &ideaId)
{
    m_focusIdea = ideaId;
    Q_EMIT focusIdeaChanged();
}

void Router::setModal(const std::optional<Modal> &modal)
{
    m_modal = modal;
    Q_EMIT modalChanged();
}

void Router::setPane(Pane pane)
{
    m_pane = pane;
    Q_EMIT paneChanged();
}

void Router::setCurrent(const std::optional<CurrentSpace> &current)
{
    m_current = current;
    Q_EMIT currentChanged();
}

void Router::go(const Destination &destination)
{
    // Compared first, so going to the current destination emits no selectionChanged.
    if (m_selection != destination)
        setSelection(destination);
    // A space moves the keys to the idea list. Leaving a space from that column returns them to
    // the sidebar, and the content column is kept.
    if (destination.isSpace())
        setPane(Pane::ideas);
    else if (m_pane == Pane::ideas)
        setPane(Pane::sidebar);
    bringForward();
}

void Router::openPath(const QString &text)
{
    const std::optional<PathRoute> route = routeForPath(text);
    if (!route)
        return;
    // The focus is written before the selection changes, so observers of the new space never see
    // the previous space's idea.
    if (route->writesFocus)
        setFocusIdea(route->focusIdea);
    go(route->destination);
}

void Router::open(const QUrl &url)
{
    if (!url.isValid())
        return;
    const UrlRoute route = routeForUrl(url);
    switch (route.kind) {
    case UrlRoute::Kind::authCallback:
        Q_EMIT authCallbackReceived(url);
        return;
    case UrlRoute::Kind::newSpace:
        // Today is selected first, and the new-space sheet opens over it.
        go(Destination::today());
        setModal(Modal::newSpace());
        return;
    case UrlRoute::Kind::path:
        openPath(route.path);
        return;
    }
}

void Router::bringForward()
{
    const QWidgetList widgets = QApplication::topLevelWidgets();
    // Maps a QWindow back to the widget that owns it by comparing window handles; a window with no
    // widget gives null.
    const auto widgetOf = [&widgets](QWindow *window) -> QWidget * {
        for (QWidget *widget : widgets) {
            if (widget->windowHandle() == window)
                return widget;
        }
        return nullptr;
    };

    // Windows in the order they were created; a closed (hidden) window does not count.
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible())
            continue;
        QWidget *widget = widgetOf(window);
        // Popups and tooltips are top-level windows too, and are skipped.
        if (widget && (widget->windowType() == Qt::Popup || widget->windowType() == Qt::ToolTip))
            continue;
        const QString name = widget ? widget->objectName() : window->objectName();
        const QString title = widget ? widget->windowTitle() : window->title();
        // The object name "main" or the title "Tarnu" marks the main window; the first visible
        // match in creation order is used.
        if (name != u"main" && title != u"Tarnu")
            continue;
        if (widget) {
            if (widget->isMinimized())
                widget->setWindowState(widget->windowState() & ~Qt::WindowMinimized);
            widget->raise();
            widget->activateWindow();
        } else {
            // A window with no widget is restored only when its state is exactly minimized.
            if (window->windowState() == Qt::WindowMinimized)
                window->setWindowState(Qt::WindowNoState);
            window->raise();
            window->requestActivate();
        }
        return;
    }
}

void Router::send(SpaceCommand command)
{
    Q_EMIT commands(command);
}

void Router::resetForSignOut()
{
    // Each field is written only when it differs, so sign-out emits only for state that actually
    // changes; a content pane is left as it is.
    if (m_selection != Destination::today())
        setSelection(Destination::today());
    if (m_pane == Pane::ideas)
        setPane(Pane::sidebar);
    if (m_focusIdea)
        setFocusIdea(std::nullopt);
    if (m_modal)
        setModal(std::nullopt);
    if (m_current)
        setCurrent(std::nullopt);
}

} // namespace tarnu

// The one way a link in an idea body leaves the client. Bodies are written by other users, so
// only web and mail addresses are handed on, through the opener for what other users wrote.
#pragma once

#include "Tarnu/Base/Opener.h"

namespace tarnu {

// Whether a body link may be opened: http or https with a host, or mailto with an address.
bool isOpenableBodyLink(const QUrl &url);

// The desktop's opener behind that check: any other address is dropped without a word.
UrlOpener bodyLinkOpener();

} // namespace tarnu

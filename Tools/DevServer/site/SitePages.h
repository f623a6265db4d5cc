// Stand-ins for the web site's pages that the client links to (terms, privacy, account settings,
// a space and its ideas), so that the client's web links lead somewhere in the demo.
#pragma once

#include "Server.h"

namespace tarnu::devserver {

class SitePages : public Endpoint {
public:
    std::optional<HttpResponse> handle(const HttpRequest &request) override;
};

} // namespace tarnu::devserver

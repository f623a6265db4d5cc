// Test hooks of the sign-in side: mint tickets, choose how the sign-in page answers, throttle.
#pragma once

namespace tarnu::devserver {

class Server;
class TestHooks;

void addAuthHooks(TestHooks &hooks, Server &server);

} // namespace tarnu::devserver

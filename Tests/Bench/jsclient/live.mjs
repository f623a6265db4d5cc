// The backend's own JavaScript client, subscribed to "hub:overview", for bench_jsclient: it prints
// one JSON line per result: the milliseconds to the client's onUpdate callback from the first
// bytes of the frame read from the socket ("first") and from its last bytes ("last"). Run by bench_jsclient (see its header); by hand:
//   node live.mjs http://127.0.0.1:PORT TOKEN
import { ConvexClient } from "convex/browser";
import { makeFunctionReference } from "convex/server";
import WebSocket from "ws";

const [url, token] = process.argv.slice(2);
if (!url || !token) {
  console.error("usage: node live.mjs DEPLOYMENT_URL TOKEN");
  process.exit(2);
}

// The first and the latest bytes read since the last delivery: a frame's arrival on the socket
// (the bench turns the server's pings off and writes through its test hooks: nothing else comes).
let first = null;
let last = null;

class TimedWebSocket extends WebSocket {
  constructor(address, protocols) {
    super(address, protocols);
    this.once("open", () => {
      this._socket.prependListener("data", () => {
        last = performance.now();
        if (first === null) first = last;
      });
    });
  }
}

const client = new ConvexClient(url, {
  webSocketConstructor: TimedWebSocket,
  skipConvexDeploymentUrlCheck: true,
  unsavedChangesWarning: false,
});
client.setAuth(async () => token);

let ready = false;
client.onUpdate(makeFunctionReference("hub:overview"), {}, (value) => {
  const delivered = performance.now();
  const cards = Array.isArray(value?.cards) ? value.cards.length : -1;
  const line = {
    event: ready ? "update" : "ready",
    first: first === null ? -1 : delivered - first,
    last: last === null ? -1 : delivered - last,
    cards,
  };
  first = last = null;
  ready = true;
  process.stdout.write(JSON.stringify(line) + "\n");
});

process.stdin.on("end", () => {
  client.close().finally(() => process.exit(0));
});
process.stdin.resume();

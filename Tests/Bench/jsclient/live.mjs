// The backend's own JavaScript client, subscribed to "hub:overview", for bench_jsclient: it prints
// one JSON line per result, with the milliseconds from the first bytes of the frame read from the
// socket to the client's onUpdate callback. Run by bench_jsclient (see its header); by hand:
//   node live.mjs http://127.0.0.1:PORT TOKEN
import { ConvexClient } from "convex/browser";
import { makeFunctionReference } from "convex/server";
import WebSocket from "ws";

const [url, token] = process.argv.slice(2);
if (!url || !token) {
  console.error("usage: node live.mjs DEPLOYMENT_URL TOKEN");
  process.exit(2);
}

// The first bytes after the last delivery: a frame's arrival on the socket (the server's pings
// are turned off by the bench, and writes go through its test hooks, so nothing else comes).
let arrival = null;

class TimedWebSocket extends WebSocket {
  constructor(address, protocols) {
    super(address, protocols);
    this.once("open", () => {
      this._socket.prependListener("data", () => {
        if (arrival === null) arrival = performance.now();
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

let first = true;
client.onUpdate(makeFunctionReference("hub:overview"), {}, (value) => {
  const delivered = performance.now();
  const cards = Array.isArray(value?.cards) ? value.cards.length : -1;
  const ms = arrival === null ? -1 : delivered - arrival;
  arrival = null;
  process.stdout.write(JSON.stringify({ event: first ? "ready" : "update", ms, cards }) + "\n");
  first = false;
});

process.stdin.on("end", () => {
  client.close().finally(() => process.exit(0));
});
process.stdin.resume();

// Page side of the command bridge. Runs before any page script, inside a function that also holds
// Qt's web channel client and the window label (`label`), so that neither leaks to the page.
const transport = window.qt && window.qt.webChannelTransport;
const marker = "__MORVAST_CHANNEL__";
// Ids carry a per-document prefix so that answers meant for an earlier document are dropped.
const session = Array.from(crypto.getRandomValues(new Uint32Array(2)), (n) => n.toString(16)).join("");
let counter = 0;
const nextId = () => session + ":" + ++counter;
const pending = new Map();
const channels = new Map();

const parse = (text) => {
  try {
    return JSON.parse(text);
  } catch (error) {
    return text;
  }
};

const native = new Promise((resolve, reject) => {
  if (!transport) {
    reject("Host bridge unavailable");
    return;
  }
  new QWebChannel(transport, (channel) => {
    const host = channel.objects.morvast;
    host.resolved.connect((callId, ok, payload) => {
      const call = pending.get(callId);
      if (!call) return;
      pending.delete(callId);
      const value = parse(payload);
      if (ok) call.resolve(value);
      else call.reject(typeof value === "string" ? value : JSON.stringify(value));
    });
    host.channelMessage.connect((channelId, text) => {
      const target = channels.get(channelId);
      if (target && typeof target.onmessage === "function") target.onmessage(parse(text));
    });
    resolve(host);
  });
});
native.catch(() => {});

class Channel {
  #id = nextId();
  constructor(onmessage) {
    this.onmessage = onmessage;
    channels.set(this.#id, this);
  }
  toJSON() {
    return { [marker]: this.#id };
  }
}

function invoke(name, args = {}) {
  return new Promise((resolve, reject) => {
    let argsJson;
    try {
      argsJson = JSON.stringify(args === undefined || args === null ? {} : args);
    } catch (error) {
      reject(String(error));
      return;
    }
    const callId = nextId();
    native.then((host) => {
      pending.set(callId, { resolve, reject });
      host.invoke(String(name), argsJson, callId);
    }, reject);
  });
}

Object.defineProperty(window, "__MORVAST_IPC__", {
  value: Object.freeze({ invoke, Channel, label }),
  enumerable: false,
  configurable: false,
  writable: false,
});

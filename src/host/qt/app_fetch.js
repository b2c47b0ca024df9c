// This engine's fetch() refuses custom schemes; GET and HEAD requests for the application's own
// origin go through XMLHttpRequest instead, which the engine serves from the scheme handler.
(() => {
  const nativeFetch = window.fetch.bind(window);
  const appOrigin = "morvast://app";

  const viaXhr = (request) =>
    new Promise((resolve, reject) => {
      const xhr = new XMLHttpRequest();
      xhr.open(request.method, request.url);
      xhr.responseType = "arraybuffer";
      const signal = request.signal;
      const abort = () => xhr.abort();
      if (signal) {
        if (signal.aborted) {
          reject(new DOMException("The operation was aborted.", "AbortError"));
          return;
        }
        signal.addEventListener("abort", abort, { once: true });
      }
      xhr.onload = () => {
        signal?.removeEventListener("abort", abort);
        const headers = new Headers();
        const type = xhr.getResponseHeader("Content-Type");
        if (type) headers.set("Content-Type", type);
        const body = request.method === "HEAD" ? null : xhr.response;
        resolve(new Response(body, { status: xhr.status || 200, headers }));
      };
      xhr.onerror = () => reject(new TypeError("Failed to fetch"));
      xhr.onabort = () => reject(new DOMException("The operation was aborted.", "AbortError"));
      xhr.send();
    });

  window.fetch = function fetch(input, init) {
    let request;
    try {
      request = new Request(input, init);
    } catch (error) {
      return nativeFetch(input, init);
    }
    const sameApp = new URL(request.url).origin === appOrigin;
    if (!sameApp || (request.method !== "GET" && request.method !== "HEAD")) {
      return nativeFetch(input, init);
    }
    return viaXhr(request);
  };
})();

// Links that ask for a new window (target, Ctrl or Shift) go to the system browser: the host opens
// user-initiated new-window requests for these schemes outside the web view.
(() => {
  const external = new Set(["http:", "https:", "mailto:", "tel:"]);
  document.addEventListener(
    "click",
    (event) => {
      if (event.defaultPrevented || event.button !== 0) return;
      const link = event.target instanceof Element ? event.target.closest("a[href]") : null;
      if (!link) return;
      const wantsWindow = link.target === "_blank" || event.ctrlKey || event.shiftKey;
      if (!wantsWindow || !external.has(link.protocol)) return;
      event.preventDefault();
      window.open(link.href, "_blank", "noopener");
    },
    true,
  );
})();

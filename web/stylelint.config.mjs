// Page styles run in the program's engine (package.json's browserslist): a feature it lacks, wholly or in
// part, is an error. Ignored: partly supported features whose missing part the pages do not use —
// display: contents (the engine's gaps are on buttons and other special elements) and scroll-bar styling
// (the engine styles scroll bars through ::-webkit-scrollbar, which the sheets also set). No cascade layers:
// the engine has them, but the application frame hangs its renderer when the sheets declare them.
export default {
  plugins: ["stylelint-no-unsupported-browser-features"],
  rules: {
    "at-rule-disallowed-list": ["layer"],
    "plugin/no-unsupported-browser-features": [
      true,
      { severity: "error", ignore: ["css-display-contents", "css-scrollbar"] },
    ],
  },
};

// Page styles run in the program's engine (package.json's browserslist): a feature it lacks is an error.
// Partly supported features (display: contents, scroll-bar styling) work there as far as the pages use them.
export default {
  plugins: ["stylelint-no-unsupported-browser-features"],
  rules: {
    "plugin/no-unsupported-browser-features": [true, { severity: "error", ignorePartialSupport: true }],
  },
};

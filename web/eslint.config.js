import js from "@eslint/js";
import compat from "eslint-plugin-compat";
import { createNodeResolver, importX } from "eslint-plugin-import-x";
import globals from "globals";
import tseslint from "typescript-eslint";
import engine from "./scripts/engine-globals.mjs";

export default tseslint.config(
  { ignores: ["dist/", "test-output/", "node_modules/"] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  { files: ["scripts/**", "tests/**", "*.config.*"], languageOptions: { globals: globals.node } },
  { files: ["src/**", "tests/**"], languageOptions: { globals: globals.browser } },
  // Page code runs in the program's engine (package.json's browserslist): a web API it lacks is an error.
  {
    files: ["src/**/*.{ts,tsx}"],
    ...compat.configs["flat/recommended"],
    plugins: { ...compat.configs["flat/recommended"].plugins, engine },
    rules: { ...compat.configs["flat/recommended"].rules, "engine/engine-globals": "error" },
  },
  // No import circle in the pages, type-only imports included: each folder depends one way.
  {
    files: ["src/**/*.{ts,tsx}"],
    plugins: { "import-x": importX },
    settings: {
      "import-x/extensions": [".ts", ".tsx", ".js", ".mjs"],
      "import-x/resolver-next": [createNodeResolver({ extensions: [".ts", ".tsx", ".js", ".mjs", ".json"] })],
    },
    rules: { "import-x/no-cycle": ["error", { includeTypes: true }] },
  },
);

import js from "@eslint/js";
import compat from "eslint-plugin-compat";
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
);

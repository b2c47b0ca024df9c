// An ESLint rule for the globals of the program's engine: a global (`structuredClone`) or a static member of
// one (`AbortSignal.timeout`, `Object.groupBy`) that the browserslist's Chrome lacks is an error.
// eslint-plugin-compat reads an older copy of the browser data that has no static members at all.
import bcd from "@mdn/browser-compat-data" with { type: "json" };
import browserslist from "browserslist";

/** The oldest Chrome version the browserslist at `path` names, or undefined when it names none. */
export function chromeTarget(path) {
  const versions = browserslist(undefined, { path })
    .filter((entry) => entry.startsWith("chrome "))
    .map((entry) => Number(entry.slice("chrome ".length)));
  return versions.length > 0 ? Math.min(...versions) : undefined;
}

function versionOf(text) {
  return Number(String(text).replace(/^≤/, ""));
}

/**
 * Whether Chrome `version` has a feature, from its browser-data support entry. Flagged, prefixed, renamed and
 * partial implementations do not count; data that does not say counts as present.
 */
export function chromeHas(compat, version) {
  const support = compat?.support?.chrome;
  if (support === undefined) return true;
  const entries = Array.isArray(support) ? support : [support];
  let known = false;
  for (const entry of entries) {
    if (entry.flags || entry.prefix || entry.alternative_name || entry.partial_implementation) {
      known = true;
      continue;
    }
    const added = entry.version_added;
    if (added === true) return true;
    if (added === null || added === undefined) continue;
    known = true;
    if (added === false) continue;
    const removed = entry.version_removed ? versionOf(entry.version_removed) : Infinity;
    if (versionOf(added) <= version && version < removed) return true;
  }
  return !known;
}

function featureOf(name, member) {
  const api = bcd.api[name];
  const builtin = bcd.javascript.builtins[name];
  if (member === undefined) return (api ?? builtin)?.__compat;
  return (api?.[`${member}_static`] ?? builtin?.[member])?.__compat;
}

export const engineGlobals = {
  meta: {
    type: "problem",
    docs: { description: "Globals and their static members that the program's engine lacks" },
    schema: [],
    messages: { missing: "{{name}} is not in Chrome {{version}}, the program's engine" },
  },
  create(context) {
    const version = chromeTarget(context.cwd);
    if (version === undefined) return {};
    const check = (node, name, member) => {
      if (chromeHas(featureOf(name, member), version)) return;
      const shown = member === undefined ? name : `${name}.${member}`;
      context.report({ node, messageId: "missing", data: { name: shown, version: String(version) } });
    };
    return {
      "Program:exit"(program) {
        const globalScope = context.sourceCode.getScope(program);
        // Configured globals are variables without a declaration; names nobody declared pass through.
        const references = [
          ...globalScope.variables.filter((variable) => variable.defs.length === 0).flatMap((v) => v.references),
          ...globalScope.through,
        ];
        for (const reference of references) {
          // TypeScript's scope manager also lists type positions; only values run.
          if (reference.isValueReference === false) continue;
          const { identifier } = reference;
          check(identifier, identifier.name);
          const parent = identifier.parent;
          if (parent?.type === "MemberExpression" && parent.object === identifier && !parent.computed) {
            check(parent, identifier.name, parent.property.name);
          }
        }
      },
    };
  },
};

export default { rules: { "engine-globals": engineGlobals } };

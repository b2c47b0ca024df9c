// Ways a test makes the service misbehave for the next matching request(s): wait first, stall after the
// head, answer something that is not JSON or `null`, refuse, or drop the connection after doing the work.
export function createHooks() {
  const rules = [];
  return {
    // rule: { route, action, delayMs, stall, answer: "not-json" | "null", refuse: code, drop, times }
    add(rule) {
      rules.push({ times: 1, ...rule });
    },
    take(route, action) {
      const rule = rules.find((r) => r.times > 0 && (r.route ?? route) === route && (r.action ?? action) === action);
      if (!rule) return undefined;
      rule.times -= 1;
      return rule;
    },
    clear() {
      rules.length = 0;
    },
  };
}

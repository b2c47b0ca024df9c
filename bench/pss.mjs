// Memory of a process and everything it started, read from /proc: the proportional set size (PSS)
// shares pages among the processes that map them, so the sum over a tree counts each page once.
import { readFileSync, readdirSync } from "node:fs";

// The root and all its descendants, parents before children.
export function processTree(root) {
  const children = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch {
      // gone meanwhile
    }
  }
  const tree = [root];
  for (let i = 0; i < tree.length; i++) tree.push(...(children.get(tree[i]) ?? []));
  return tree;
}

// PSS of one process in KiB; a process that ends while being read counts nothing.
export function processPssKiB(pid) {
  try {
    const match = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"));
    return match ? Number(match[1]) : 0;
  } catch {
    return 0; // gone meanwhile
  }
}

// Summed PSS of the tree under root, in KiB.
export function pssKiB(root) {
  return processTree(root).reduce((total, pid) => total + processPssKiB(pid), 0);
}

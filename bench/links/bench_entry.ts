// What the link benchmark runs in the engine: the screening itself and a bare split with NFKC beside it.
export { screenLinks } from "../../web/src/main/links/linkSafety";

export function splitAndNormalise(text: string): number {
  let count = 0;
  for (const word of text.split(/\s+/u)) count += word.normalize("NFKC").length;
  return count;
}

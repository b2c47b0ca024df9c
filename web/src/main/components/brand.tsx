/** The emblem and the product word; the word is a proper name and never translated. */
export function Brand() {
  return (
    <div class="brand">
      <img src="/heart.svg" alt="" />
      <span>MORVAST</span>
    </div>
  );
}

import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, describe, expect, it } from "vitest";
import { CODE_FILE_ERROR, EntryForm, canSubmit, codeFromFile } from "../../src/pilot/entryForm";

const HEX = "a1b2c3d4e5f60718293a4b5c6d7e8f90";

describe("code file", () => {
  it.each([
    { name: "32 hex digits", size: 32, text: HEX, code: HEX },
    { name: "upper case with a newline", size: 33, text: `${HEX.toUpperCase()}\n`, code: HEX.toUpperCase() },
    { name: "128 bytes of padding around the code", size: 128, text: `${" ".repeat(48)}${HEX}${" ".repeat(48)}`, code: HEX },
    { name: "129 bytes", size: 129, text: `${" ".repeat(49)}${HEX}${" ".repeat(48)}`, code: undefined },
    { name: "a non-hex letter", size: 32, text: `${HEX.slice(0, 31)}g`, code: undefined },
    { name: "31 digits", size: 31, text: HEX.slice(1), code: undefined },
    { name: "33 digits", size: 33, text: `${HEX}0`, code: undefined },
    { name: "two codes", size: 65, text: `${HEX} ${HEX}`, code: undefined },
  ])("$name", ({ size, text, code }) => {
    expect(codeFromFile(size, text)).toBe(code);
  });
});

describe("submit rule", () => {
  it.each([
    { name: "31 characters", code: "x".repeat(31), joining: false, allowed: false },
    { name: "32 characters, not hex, still sent", code: "z".repeat(32), joining: false, allowed: true },
    { name: "33 characters", code: "x".repeat(33), joining: false, allowed: false },
    { name: "32 characters while joining", code: HEX, joining: true, allowed: false },
  ])("$name", ({ code, joining, allowed }) => {
    expect(canSubmit(code, joining)).toBe(allowed);
  });
});

afterEach(() => {
  document.body.innerHTML = "";
});

function mount(live: boolean, joining = false) {
  const host = document.createElement("div");
  document.body.append(host);
  const state = { code: "", message: "", submitted: [] as string[], cancelled: 0 };
  const draw = () =>
    render(
      <EntryForm
        live={live}
        joining={joining}
        cancel={() => (state.cancelled += 1)}
        code={state.code}
        setCode={(code) => {
          state.code = code;
          draw();
        }}
        setMessage={(message) => (state.message = message)}
        submit={(name) => state.submitted.push(name)}
      />,
      host,
    );
  act(draw);
  return { host, state };
}

async function choose(host: HTMLElement, file: File) {
  const picker = host.querySelector<HTMLInputElement>('input[type="file"]')!;
  Object.defineProperty(picker, "files", { value: [file], configurable: true });
  await act(async () => {
    picker.dispatchEvent(new Event("change", { bubbles: true }));
    await new Promise((done) => setTimeout(done, 0));
  });
  return picker;
}

describe("EntryForm", () => {
  it("pair mode asks for the code only and enters the call", () => {
    const { host } = mount(false);
    expect(host.querySelector("h2")?.textContent).toBe("Звонок по коду");
    expect(host.querySelectorAll("input:not([type=file])")).toHaveLength(1);
    expect(host.querySelector('button[type="submit"]')?.textContent).toBe("Войти в звонок");
  });

  it("pair mode while joining offers the cancel button", () => {
    const { host, state } = mount(false, true);
    const cancel = [...host.querySelectorAll("button")].find((button) => button.textContent === "Отменить");
    act(() => cancel?.click());
    expect(state.cancelled).toBe(1);
    expect(host.querySelector('button[type="submit"]')?.textContent).toBe("Подключаемся…");
  });

  it("a valid file fills the field; a refused one empties it with the TXT text", async () => {
    const { host, state } = mount(true);
    await choose(host, new File([`${HEX}\n`], "player.txt"));
    expect(state.code).toBe(HEX);
    const picker = await choose(host, new File(["x".repeat(129)], "player.txt"));
    expect(state.code).toBe("");
    expect(state.message).toBe(CODE_FILE_ERROR);
    // Reset after each choice, so the same file can be chosen again.
    expect(picker.value).toBe("");
  });
});

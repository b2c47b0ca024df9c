import { render } from "preact";
import { useState } from "preact/hooks";
import { act } from "preact/test-utils";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { writePreference } from "../../src/main/preferences";
import { MessageComposer, outgoing, type Draft, type OutgoingMessage } from "../../src/main/messaging/messageComposer";
import { PageError } from "../../src/main/service/serviceErrors";

let draft: Draft;

function Holder({ send, start }: { send: (m: OutgoingMessage) => Promise<unknown>; start: Draft }) {
  const [value, setValue] = useState(start);
  draft = value;
  return <MessageComposer draft={value} update={setValue} send={send} />;
}

async function mount(send: (m: OutgoingMessage) => Promise<unknown>, start: Draft = { text: "" }) {
  const root = document.createElement("div");
  document.body.append(root);
  await act(() => render(<Holder send={send} start={start} />, root));
  const field = root.querySelector<HTMLInputElement>('input[type="text"]')!;
  const form = root.querySelector("form")!;
  return {
    root,
    type: async (text: string) => {
      field.value = text;
      await act(() => {
        field.dispatchEvent(new Event("input", { bubbles: true }));
      });
    },
    submit: async () => {
      await act(() => {
        form.dispatchEvent(new Event("submit", { bubbles: true, cancelable: true }));
      });
    },
  };
}

beforeEach(() => {
  localStorage.clear();
  writePreference("language", "ru");
});

describe("message composer", () => {
  it("sends once for two quick submits", async () => {
    let finish: () => void = () => {};
    const send = vi.fn(() => new Promise<void>((done) => (finish = done)));
    const view = await mount(send);
    await view.type("привет");
    await view.submit();
    await view.submit();
    expect(send).toHaveBeenCalledTimes(1);
    await act(async () => finish());
    expect(draft).toEqual({ text: "" });
  });

  it("keeps text, picture and nonce after a failure, reuses the nonce on retry, and an edit starts a new one", async () => {
    const send = vi.fn<(m: OutgoingMessage) => Promise<unknown>>().mockRejectedValueOnce(new PageError("Лимит хранения исчерпан.")).mockResolvedValue({});
    const view = await mount(send, { text: "с фото", photo: "UklGRg==" });
    await view.submit();
    expect(view.root.querySelector(".mediaError")?.textContent).toBe("Лимит хранения исчерпан.");
    const kept = draft;
    expect(kept).toMatchObject({ text: "с фото", photo: "UklGRg==" });
    expect(kept.nonce).toMatch(/^[0-9a-f-]{36}$/);
    await view.submit();
    expect(send.mock.calls[1][0].nonce).toBe(kept.nonce);
    await view.type("другое");
    expect(draft.nonce).toBeUndefined();
  });

  it("shows the generic message for a failure that is not the pages' own", async () => {
    const view = await mount(() => Promise.reject(new TypeError("Failed to fetch")), { text: "x" });
    await view.submit();
    expect(view.root.querySelector(".mediaError")?.textContent).toBe("Нет связи с сервером. Повторите попытку.");
  });

  it.each([
    ["plain text with its picture, untrimmed", { text: " привет ", photo: "P" }, { text: " привет ", photo: "P", nonce: "n" }],
    ["a disallowed link: the blocked text alone", { text: "см. example.com", photo: "P" }, { text: "Ссылка заблокирована", nonce: "n" }],
  ])("sends %s", (_, given, expected) => {
    expect(outgoing(given, "n")).toEqual(expected);
  });
});

import { act } from "preact/test-utils";
import { useState } from "preact/hooks";
import { afterEach, describe, expect, it } from "vitest";
import type { Tab } from "../../src/main/shell/navigationBar";
import { useVoiceSession } from "../../src/pilot/session/useVoiceSession";
import { mount, settle, unmountAll } from "./mountedViews";

afterEach(() => unmountAll());

const profile = { name: "Лера", age: 25, country: "", about: "", likes: [], steam: "" };

/** A shell that hands fresh inputs on every drawing, the saved profile read anew each time, as the page does. */
function probe() {
  const seen: { renders: number; setTab: (tab: Tab) => void } = { renders: 0, setTab: () => undefined };
  function Shell() {
    const [tab, setTab] = useState<Tab>("lobby");
    seen.setTab = setTab;
    seen.renders += 1;
    // Endless redraws would never hand control back: stop them so the test fails instead of hanging.
    if (seen.renders > 50) throw new Error("the module keeps redrawing");
    const session = useVoiceSession("pair", {
      tab,
      navigate: setTab,
      close: () => undefined,
      setAlias: () => undefined,
      stopMicrophone: () => undefined,
      micTrack: undefined,
      outputDevice: "",
      savedProfile: { ...profile },
      tableView: false,
    });
    return <p id="tab">{session.state.tab}</p>;
  }
  const host = mount(<Shell />);
  return { host, seen };
}

describe("useVoiceSession", () => {
  it("after a drawing, fresh inputs with the same values settle: the module does not redraw on its own", async () => {
    const { seen } = probe();
    await settle();
    act(() => seen.setTab("home"));
    await settle();
    const settled = seen.renders;
    expect(settled).toBeLessThan(10);
    await settle();
    await settle();
    expect(seen.renders).toBe(settled);
  });

  it("the shell's tab reaches the session's snapshot in the drawing that follows the change", async () => {
    const { host, seen } = probe();
    await settle();
    act(() => seen.setTab("home"));
    expect(host.querySelector("#tab")?.textContent).toBe("home");
  });
});

// Device lists: what a chooser offers, and which listed device a stored choice means after ids changed.
import { afterEach, describe, expect, it } from "vitest";
import { chooserEntries, resolveChoice, storeChoice, storedChoice, type DeviceRecord } from "../../src/main/audio/devices";

const mic = (deviceId: string, label = ""): DeviceRecord => ({ deviceId, kind: "audioinput", label });
const out = (deviceId: string, label = ""): DeviceRecord => ({ deviceId, kind: "audiooutput", label });

afterEach(() => localStorage.clear());

describe("chooser entries", () => {
  const rows: { name: string; devices: DeviceRecord[]; chosen: string; entries: [string, string, boolean][] }[] = [
    {
      name: "the system's device first, then devices by label; empty and default ids dropped",
      devices: [mic("default", "Default"), mic("", "Ghost"), mic("m1", "Headset"), out("o1", "Speakers")],
      chosen: "",
      entries: [["", "Системное устройство", false], ["m1", "Headset", false]],
    },
    {
      name: "devices without a label are named by the chooser and their position among that kind",
      devices: [mic("m1"), out("o1"), mic("m2")],
      chosen: "m2",
      entries: [["", "Системное устройство", false], ["m1", "Микрофон 1", false], ["m2", "Микрофон 2", false]],
    },
    {
      name: "a chosen id that is not listed shows as unavailable, disabled, and stays chosen",
      devices: [mic("m1", "Headset")],
      chosen: "gone",
      entries: [["", "Системное устройство", false], ["gone", "Недоступно · обновите список", true], ["m1", "Headset", false]],
    },
    {
      name: "an empty list offers only the system's device",
      devices: [],
      chosen: "",
      entries: [["", "Системное устройство", false]],
    },
  ];
  it.each(rows)("$name", ({ devices, chosen, entries }) => {
    expect(chooserEntries(devices, "audioinput", chosen, "Микрофон").map((e) => [e.value, e.name, e.disabled])).toEqual(entries);
  });

  it("a label that looks like markup stays text", () => {
    const [, entry] = chooserEntries([out("o1", "<b>Beta</b>")], "audiooutput", "", "Наушники или динамики");
    expect(entry.name).toBe("<b>Beta</b>");
  });
});

describe("a stored choice found again", () => {
  const listed = [out("default", "Default"), out("a2", "Alpha"), out("b2", "Beta"), mic("b3", "Beta")];
  const rows: { name: string; id: string; label: string; devices: DeviceRecord[]; found: string | undefined }[] = [
    { name: "the system's device stays the system's device", id: "", label: "", devices: listed, found: "" },
    { name: "a listed id stands", id: "a2", label: "Beta", devices: listed, found: "a2" },
    { name: "a stale id means the one output with its label", id: "b1", label: "Beta", devices: listed, found: "b2" },
    { name: "a stale id without a stored label is not found", id: "b1", label: "", devices: listed, found: undefined },
    { name: "a label no output carries is not found", id: "b1", label: "Gamma", devices: listed, found: undefined },
    {
      name: "two outputs with the label are ambiguous",
      id: "b1",
      label: "Beta",
      devices: [...listed, out("b4", "Beta")],
      found: undefined,
    },
    { name: "a list without labels finds nothing", id: "b1", label: "Beta", devices: [out("x"), out("y")], found: undefined },
    { name: "the platform's default entry is never the answer", id: "b1", label: "Default", devices: listed, found: undefined },
  ];
  it.each(rows)("$name", ({ id, label, devices, found }) => {
    expect(resolveChoice(devices, "audiooutput", { id, label })).toBe(found);
  });
});

describe("stored choices", () => {
  it("keeps the label beside the id, and forgets it with the system's device", () => {
    storeChoice("audiooutput", { id: "b1", label: "Beta" });
    expect(localStorage.getItem("morvast.output")).toBe("b1");
    expect(localStorage.getItem("morvast.output.label")).toBe("Beta");
    expect(storedChoice("audiooutput")).toEqual({ id: "b1", label: "Beta" });
    storeChoice("audiooutput", { id: "", label: "Beta" });
    expect(storedChoice("audiooutput")).toEqual({ id: "", label: "" });
    expect(storedChoice("audioinput")).toEqual({ id: "", label: "" });
  });
});

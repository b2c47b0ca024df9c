// The microphone on a scripted capture: requests, late streams, refusals, unplugging and stored devices.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { MICROPHONE_TEXTS, MicrophoneControl, type MicrophoneCapture } from "../../src/main/audio/microphoneControl";
import type { DeviceRecord } from "../../src/main/audio/devices";

class FakeTrack extends EventTarget {
  stopped = false;
  constructor(readonly label: string) {
    super();
  }
  stop() {
    this.stopped = true;
  }
  unplug() {
    this.dispatchEvent(new Event("ended"));
  }
}

function fakeStream(label = "mic") {
  const track = new FakeTrack(label);
  const stream = { getTracks: () => [track], getAudioTracks: () => [track] } as unknown as MediaStream;
  return { stream, track };
}

interface Request {
  constraints: MediaStreamConstraints;
  resolve: (stream: MediaStream) => void;
  reject: (error: unknown) => void;
}

// Every request waits until the test answers it; everything the control does is written down.
function scriptedCapture(devices: DeviceRecord[][] = [[]]) {
  const requests: Request[] = [];
  const record = { contexts: 0, closed: 0, meters: 0, released: 0, lists: 0 };
  const capture: MicrophoneCapture = {
    getUserMedia: (constraints) =>
      new Promise((resolve, reject) => {
        requests.push({ constraints, resolve, reject });
      }),
    enumerateDevices: async () => devices[Math.min(record.lists++, devices.length - 1)],
    newContext: () => {
      record.contexts++;
      return { resume: async () => undefined, close: async () => void record.closed++ } as unknown as AudioContext;
    },
    meter: (_context, _stream, threshold) => {
      record.meters++;
      expect(threshold()).toBe(38);
      return () => void record.released++;
    },
  };
  return { capture, requests, record };
}

const flush = () => new Promise<void>((done) => setTimeout(done, 0));
const denied = (name: string) => Object.assign(new Error(name), { name });

let reports: string[];
let quiet: boolean;
beforeEach(() => {
  reports = [];
  quiet = false;
});
afterEach(() => localStorage.clear());

function control(capture: MicrophoneCapture) {
  return new MicrophoneControl(capture, (text) => reports.push(text), () => quiet, () => undefined);
}

const state = (mic: MicrophoneControl) => ({ mic: mic.mic, pending: mic.pending, track: mic.track !== undefined });

describe("microphone requests", () => {
  it("a granted stream turns the microphone on with its meter and the test notice", async () => {
    const { capture, requests, record } = scriptedCapture();
    const mic = control(capture);
    mic.toggle();
    expect(state(mic)).toEqual({ mic: false, pending: true, track: false });
    await flush();
    expect(requests[0].constraints).toEqual({
      audio: { echoCancellation: true, noiseSuppression: true, autoGainControl: false },
      video: false,
    });
    requests[0].resolve(fakeStream().stream);
    await flush();
    expect(state(mic)).toEqual({ mic: true, pending: false, track: true });
    expect(record).toMatchObject({ contexts: 1, meters: 1 });
    expect(reports).toEqual([MICROPHONE_TEXTS.testing]);
  });

  it("quiet keeps the test notice back", async () => {
    const { capture, requests } = scriptedCapture();
    quiet = true;
    const mic = control(capture);
    mic.toggle();
    await flush();
    requests[0].resolve(fakeStream().stream);
    await flush();
    expect(mic.mic).toBe(true);
    expect(reports).toEqual([]);
  });

  it("toggling twice quickly cancels the request; the late stream is stopped and the microphone stays off", async () => {
    const { capture, requests, record } = scriptedCapture();
    const mic = control(capture);
    mic.toggle();
    await flush();
    mic.toggle();
    expect(state(mic)).toEqual({ mic: false, pending: false, track: false });
    const late = fakeStream();
    requests[0].resolve(late.stream);
    await flush();
    expect(late.track.stopped).toBe(true);
    expect(state(mic)).toEqual({ mic: false, pending: false, track: false });
    expect(record.contexts).toBe(0);
    expect(reports).toEqual([]);
  });

  const failures: { name: string; error: unknown; text: string }[] = [
    { name: "a refused permission", error: denied("NotAllowedError"), text: MICROPHONE_TEXTS.denied },
    { name: "no microphone at all", error: denied("NotFoundError"), text: MICROPHONE_TEXTS.unavailable },
    { name: "the chosen device is gone", error: denied("OverconstrainedError"), text: MICROPHONE_TEXTS.unavailable },
    { name: "a device busy elsewhere", error: denied("NotReadableError"), text: MICROPHONE_TEXTS.unavailable },
  ];
  it.each(failures)("$name turns it off and says so once", async ({ error, text }) => {
    const { capture, requests, record } = scriptedCapture();
    const mic = control(capture);
    mic.toggle();
    await flush();
    requests[0].reject(error);
    await flush();
    expect(state(mic)).toEqual({ mic: false, pending: false, track: false });
    expect(reports).toEqual([text]);
    expect(record.contexts).toBe(0);
  });

  it("a refusal that arrives after stop is dropped silently", async () => {
    const { capture, requests } = scriptedCapture();
    const mic = control(capture);
    mic.toggle();
    await flush();
    mic.stop();
    requests[0].reject(denied("NotAllowedError"));
    await flush();
    expect(reports).toEqual([]);
  });

  it("unplugging the microphone turns it off, releases everything and says so", async () => {
    const { capture, requests, record } = scriptedCapture();
    const mic = control(capture);
    mic.toggle();
    await flush();
    const { stream, track } = fakeStream();
    requests[0].resolve(stream);
    await flush();
    track.unplug();
    expect(state(mic)).toEqual({ mic: false, pending: false, track: false });
    expect(record).toMatchObject({ released: 1, closed: 1 });
    expect(track.stopped).toBe(true);
    expect(reports).toEqual([MICROPHONE_TEXTS.testing, MICROPHONE_TEXTS.disconnected]);
  });

  it("the end of a track of an earlier attempt changes nothing", async () => {
    const { capture, requests } = scriptedCapture();
    const mic = control(capture);
    mic.toggle();
    await flush();
    const first = fakeStream();
    requests[0].resolve(first.stream);
    await flush();
    mic.toggle();
    mic.toggle();
    await flush();
    requests[1].resolve(fakeStream().stream);
    await flush();
    first.track.unplug();
    expect(mic.mic).toBe(true);
  });
});

describe("the stored microphone", () => {
  const headset = (id: string, label = "Headset"): DeviceRecord => ({ deviceId: id, kind: "audioinput", label });

  it("a listed id is asked for exactly", async () => {
    localStorage.setItem("morvast.input", "m1");
    const { capture, requests } = scriptedCapture([[headset("m1")]]);
    control(capture).toggle();
    await flush();
    expect(requests[0].constraints.audio).toMatchObject({ deviceId: { exact: "m1" } });
  });

  it("an id of an earlier document is found again by its label", async () => {
    localStorage.setItem("morvast.input", "old");
    localStorage.setItem("morvast.input.label", "Headset");
    const { capture, requests } = scriptedCapture([[headset("new")]]);
    control(capture).toggle();
    await flush();
    expect(requests).toHaveLength(1);
    expect(requests[0].constraints.audio).toMatchObject({ deviceId: { exact: "new" } });
  });

  it("while the list has no labels, any microphone is taken for a moment to find the device", async () => {
    localStorage.setItem("morvast.input", "old");
    localStorage.setItem("morvast.input.label", "Headset");
    const { capture, requests } = scriptedCapture([[headset("x1", "")], [headset("new"), headset("other", "Webcam")]]);
    control(capture).toggle();
    await flush();
    expect(requests[0].constraints).toEqual({ audio: true, video: false });
    const probe = fakeStream();
    requests[0].resolve(probe.stream);
    await flush();
    expect(probe.track.stopped).toBe(true);
    expect(requests[1].constraints.audio).toMatchObject({ deviceId: { exact: "new" } });
  });

  it("a device that cannot be found is asked for as stored, so that its absence is reported", async () => {
    localStorage.setItem("morvast.input", "old");
    localStorage.setItem("morvast.input.label", "Headset");
    const { capture, requests } = scriptedCapture([[headset("w1", "Webcam")]]);
    const mic = control(capture);
    mic.toggle();
    await flush();
    expect(requests[0].constraints.audio).toMatchObject({ deviceId: { exact: "old" } });
    requests[0].reject(denied("OverconstrainedError"));
    await flush();
    expect(reports).toEqual([MICROPHONE_TEXTS.unavailable]);
  });

  it("a refused probe reports the refusal", async () => {
    localStorage.setItem("morvast.input", "old");
    localStorage.setItem("morvast.input.label", "Headset");
    const { capture, requests } = scriptedCapture([[headset("x1", "")]]);
    const mic = control(capture);
    mic.toggle();
    await flush();
    requests[0].reject(denied("NotAllowedError"));
    await flush();
    expect(requests).toHaveLength(1);
    expect(reports).toEqual([MICROPHONE_TEXTS.denied]);
    expect(mic.pending).toBe(false);
  });
});

describe("sensitivity", () => {
  const rows: { name: string; stored: string | null; used: number }[] = [
    { name: "absent reads as 38", stored: null, used: 38 },
    { name: "a number in range is used", stored: "52", used: 52 },
    { name: "0 reads as 38", stored: "0", used: 38 },
    { name: "text reads as 38", stored: "abc", used: 38 },
    { name: "a number outside the slider is used as stored", stored: "70", used: 70 },
  ];
  it.each(rows)("$name", ({ stored, used }) => {
    if (stored !== null) localStorage.setItem("morvast.level", stored);
    expect(control(scriptedCapture().capture).sensitivity).toBe(used);
  });

  it("a change is stored as text", () => {
    control(scriptedCapture().capture).changeThreshold(44);
    expect(localStorage.getItem("morvast.level")).toBe("44");
  });
});

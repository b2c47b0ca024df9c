import { useEffect, useMemo, useRef, useState } from "preact/hooks";
import { translate } from "../i18n";
import { PREFERENCE_DEFAULTS, levelOf, readStored, usePreference, writePreference } from "../preferences";
import { hasLabels, readDevices, resolveChoice, storeChoice, storedChoice, type DeviceRecord } from "./devices";
import { voiceActivityMeter } from "./voiceActivity";

/** What the microphone needs of the platform. */
export interface MicrophoneCapture {
  getUserMedia(constraints: MediaStreamConstraints): Promise<MediaStream>;
  enumerateDevices(): Promise<DeviceRecord[]>;
  newContext(): AudioContext;
  meter: typeof voiceActivityMeter;
}

export const browserCapture: MicrophoneCapture = {
  getUserMedia: (constraints) => navigator.mediaDevices.getUserMedia(constraints),
  enumerateDevices: readDevices,
  newContext: () => new AudioContext(),
  meter: voiceActivityMeter,
};

/** The user's microphone as its owners see it. */
export interface Microphone {
  mic: boolean;
  pending: boolean;
  speaking: boolean;
  toggle(): void;
  stop(): void;
  sensitivity: number;
  changeThreshold(value: number): void;
  /** The element that shows the user's level; the meter paints the wave on it. */
  element: { current: HTMLElement | null };
  track: MediaStreamTrack | undefined;
  device: string;
  setDevice(id: string, label?: string): void;
  output: string;
  setOutput(id: string, label?: string): void;
}

export const MICROPHONE_TEXTS = {
  disconnected: "Микрофон отключён. Проверьте устройство.",
  testing: "Проверка микрофона · только на этом устройстве",
  denied: "Нет доступа к микрофону. Разрешите его в настройках системы или браузера.",
  unavailable: "Микрофон недоступен. Проверьте подключение устройства.",
} as const;

const stopTracks = (stream: MediaStream) => stream.getTracks().forEach((track) => track.stop());

function refusedPermission(error: unknown): boolean {
  const name = (error as { name?: unknown } | null)?.name;
  return name === "NotAllowedError" || name === "PermissionDeniedError";
}

interface Held {
  stream: MediaStream;
  context: AudioContext;
  release?: () => void;
}

/** The microphone's state machine over a capture platform: off, pending, on. */
export class MicrophoneControl {
  mic = false;
  pending = false;
  speaking = false;
  track: MediaStreamTrack | undefined;
  readonly element: { current: HTMLElement | null } = { current: null };
  private attempt = 0;
  private held: Held | undefined;

  constructor(
    private readonly capture: MicrophoneCapture,
    private readonly report: (text: string) => void,
    private readonly quiet: () => boolean,
    private readonly changed: () => void,
  ) {}

  get sensitivity(): number {
    return levelOf(readStored("level"));
  }

  changeThreshold(value: number): void {
    try {
      writePreference("level", String(Math.round(value)));
    } catch {
      // A refused write leaves the sensitivity as it was.
    }
  }

  toggle(): void {
    if (this.mic || this.pending) {
      this.stop();
      return;
    }
    const attempt = ++this.attempt;
    this.pending = true;
    this.changed();
    void this.start(attempt);
  }

  stop(): void {
    this.attempt++;
    const held = this.held;
    this.held = undefined;
    if (held) {
      held.release?.();
      stopTracks(held.stream);
      void held.context.close().catch(() => undefined);
    }
    this.track = undefined;
    this.pending = false;
    this.mic = false;
    this.speaking = false;
    this.changed();
  }

  private current(attempt: number): boolean {
    return attempt === this.attempt;
  }

  private async listed(): Promise<DeviceRecord[]> {
    return this.capture.enumerateDevices().catch(() => []);
  }

  /**
   * The id to ask for. A stored id of an earlier document is found again by its label; while the list has
   * no labels, any microphone is taken for a moment so that it gets them.
   */
  private async inputDevice(): Promise<string> {
    const choice = storedChoice("audioinput");
    if (choice.id === "") return "";
    let devices = await this.listed();
    const found = resolveChoice(devices, "audioinput", choice);
    if (found !== undefined || hasLabels(devices)) return found ?? choice.id;
    const probe = await this.capture.getUserMedia({ audio: true, video: false });
    try {
      devices = await this.listed();
    } finally {
      stopTracks(probe);
    }
    return resolveChoice(devices, "audioinput", choice) ?? choice.id;
  }

  private async start(attempt: number): Promise<void> {
    let stream: MediaStream | undefined;
    try {
      const device = await this.inputDevice();
      if (!this.current(attempt)) return;
      stream = await this.capture.getUserMedia({
        audio: {
          echoCancellation: true,
          noiseSuppression: true,
          autoGainControl: false,
          ...(device === "" ? {} : { deviceId: { exact: device } }),
        },
        video: false,
      });
      if (!this.current(attempt)) {
        stopTracks(stream);
        return;
      }
      const held: Held = { stream, context: this.capture.newContext() };
      this.held = held;
      const track = stream.getAudioTracks()[0];
      track?.addEventListener("ended", () => {
        if (!this.current(attempt)) return;
        this.stop();
        this.report(translate(MICROPHONE_TEXTS.disconnected));
      });
      await held.context.resume();
      if (!this.current(attempt)) return;
      held.release = this.capture.meter(
        held.context,
        stream,
        () => this.sensitivity,
        () => this.element.current,
        (speaking) => {
          this.speaking = speaking;
          this.changed();
        },
        "self",
      );
      this.track = track;
      this.pending = false;
      this.mic = true;
      this.changed();
      if (!this.quiet()) this.report(translate(MICROPHONE_TEXTS.testing));
    } catch (error) {
      if (stream) stopTracks(stream);
      if (!this.current(attempt)) return;
      this.stop();
      this.report(translate(refusedPermission(error) ? MICROPHONE_TEXTS.denied : MICROPHONE_TEXTS.unavailable));
    }
  }
}

function storeDevice(kind: "audioinput" | "audiooutput", id: string, label: string) {
  try {
    storeChoice(kind, { id, label });
  } catch {
    // A refused write leaves the choice as it was.
  }
}

/**
 * The page's one microphone. `report` shows a short message; `quiet` (the voice module is open) keeps the
 * microphone test notice back. The microphone goes off when the page is hidden and when the owner goes away.
 */
export function useMicrophoneControl(report: (text: string) => void, quiet: boolean, capture = browserCapture): Microphone {
  const [revision, setRevision] = useState(0);
  const latest = useRef({ report, quiet });
  latest.current = { report, quiet };
  const control = useMemo(
    () =>
      new MicrophoneControl(
        capture,
        (text) => latest.current.report(text),
        () => latest.current.quiet,
        () => setRevision((value) => value + 1),
      ),
    [capture],
  );
  const [device] = usePreference("input");
  const [output] = usePreference("output");
  const [level] = usePreference("level", PREFERENCE_DEFAULTS.level);

  useEffect(() => {
    const hide = () => control.stop();
    window.addEventListener("pagehide", hide);
    return () => {
      window.removeEventListener("pagehide", hide);
      control.stop();
    };
  }, [control]);

  return useMemo<Microphone>(
    () => ({
      mic: control.mic,
      pending: control.pending,
      speaking: control.speaking,
      track: control.track,
      element: control.element,
      sensitivity: levelOf(level),
      toggle: () => control.toggle(),
      stop: () => control.stop(),
      changeThreshold: (value) => control.changeThreshold(value),
      device,
      setDevice: (id, label = "") => storeDevice("audioinput", id, label),
      output,
      setOutput: (id, label = "") => storeDevice("audiooutput", id, label),
    }),
    [control, revision, device, output, level],
  );
}

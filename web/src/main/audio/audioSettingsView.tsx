import { useEffect, useRef, useState } from "preact/hooks";
import { translate } from "../i18n";
import { PREFERENCE_DEFAULTS, readPreference, usePreference } from "../preferences";
import { chooserEntries, readDevices, resolveChoice, type DeviceKind, type DeviceRecord } from "./devices";
import type { Microphone } from "./microphoneControl";
import { canChooseOutput, outputSink, type OutputSink } from "./outputSink";
import { ScaleChooser } from "./scaleChooser";

export const SETTINGS_TEXTS = {
  listFailed: "Не удалось получить список устройств.",
  micMuted: "Микрофон выключен. Включите его, когда будете готовы.",
  refreshDenied: "Нет доступа к микрофону. Проверьте разрешения микрофона в настройках системы.",
  outputFailed: "Выход недоступен. Выберите другое устройство.",
} as const;

const stopTracks = (stream: MediaStream) => stream.getTracks().forEach((track) => track.stop());
const wait = (ms: number) => new Promise<void>((done) => setTimeout(done, ms));

/** Two notes on the chosen output: 523 Hz, 659 Hz after 0.2 s, a 35 ms rise and a fall to 0.6 s. */
export function playTestTone(sink: OutputSink): void {
  const { context } = sink;
  const start = context.currentTime;
  const tone = context.createOscillator();
  tone.type = "sine";
  tone.frequency.setValueAtTime(523, start);
  tone.frequency.setValueAtTime(659, start + 0.2);
  const gain = context.createGain();
  gain.gain.setValueAtTime(0, start);
  gain.gain.linearRampToValueAtTime(0.065, start + 0.035);
  gain.gain.exponentialRampToValueAtTime(0.0001, start + 0.6);
  tone.connect(gain);
  gain.connect(sink.input);
  tone.start(start);
  tone.stop(start + 0.65);
}

/** The listed device a stored choice means, or the stored id itself when none fits. */
function chosenDevice(devices: readonly DeviceRecord[], kind: DeviceKind, id: string): string {
  const label = readPreference(kind === "audioinput" ? "input.label" : "output.label");
  return resolveChoice(devices, kind, { id, label }) ?? id;
}

function DeviceChooser(props: {
  /** Already translated. */
  label: string;
  kind: DeviceKind;
  devices: readonly DeviceRecord[];
  chosen: string;
  disabled?: boolean;
  choose: (id: string, label: string) => void;
}) {
  const { label, kind, devices, chosen, disabled, choose } = props;
  return (
    <label>
      <span>{label}</span>
      <select
        value={chosen}
        disabled={disabled}
        onChange={(event) => {
          const id = event.currentTarget.value;
          choose(id, devices.find((device) => device.kind === kind && device.deviceId === id)?.label ?? "");
        }}
      >
        {chooserEntries(devices, kind, chosen, label).map((entry) => (
          <option key={entry.value} value={entry.value} disabled={entry.disabled}>
            {entry.name}
          </option>
        ))}
      </select>
    </label>
  );
}

/**
 * Sound settings: the overlay switch, the devices, refresh and test, wave sensitivity and the scale
 * chooser, wherever the settings open. The device list is read on opening, when the microphone turns on or off, and on
 * every device change; a list that arrives after a newer one, or after closing, is dropped.
 */
export function AudioSettingsView({ mic }: { mic: Microphone }) {
  const [overlay, setOverlay] = usePreference("overlay", PREFERENCE_DEFAULTS.overlay);
  const [devices, setDevices] = useState<DeviceRecord[]>([]);
  const [status, setStatus] = useState("");
  const [busy, setBusy] = useState(false);
  const open = useRef(true);
  const listing = useRef(0);
  const held = useRef(new Set<{ release: () => void }>());

  const readList = async () => {
    const number = ++listing.current;
    try {
      const list = await readDevices();
      if (open.current && number === listing.current) setDevices(list);
    } catch {
      if (open.current && number === listing.current) setStatus(SETTINGS_TEXTS.listFailed);
    }
  };

  // Releases whatever an action holds when the view closes before the action ends.
  const hold = (release: () => void) => {
    const entry = { release };
    held.current.add(entry);
    return () => {
      held.current.delete(entry);
      release();
    };
  };

  useEffect(() => {
    const media = navigator.mediaDevices;
    const changed = () => void readList();
    media?.addEventListener("devicechange", changed);
    return () => {
      open.current = false;
      media?.removeEventListener("devicechange", changed);
      for (const entry of held.current) entry.release();
      held.current.clear();
    };
  }, []);

  useEffect(() => {
    void readList();
  }, [mic.mic]);

  const run = async (action: () => Promise<void>) => {
    setBusy(true);
    setStatus("");
    try {
      await action();
    } finally {
      if (open.current) setBusy(false);
    }
  };

  const refresh = () =>
    run(async () => {
      let stream: MediaStream;
      try {
        stream = await navigator.mediaDevices.getUserMedia({ audio: true, video: false });
      } catch {
        if (open.current) setStatus(SETTINGS_TEXTS.refreshDenied);
        return;
      }
      const release = hold(() => stopTracks(stream));
      if (!open.current) {
        release();
        return;
      }
      try {
        await readList();
      } finally {
        release();
      }
    });

  const chosenOutput = chosenDevice(devices, "audiooutput", mic.output);

  const testSound = () =>
    run(async () => {
      // Making the sink can fail too (no output at all); that is the same unavailable output.
      let release = () => {};
      try {
        const sink = outputSink();
        release = hold(() => sink.close());
        await sink.context.resume();
        await sink.select(canChooseOutput ? chosenOutput : "");
        if (!open.current) return;
        playTestTone(sink);
        await wait(900);
      } catch {
        if (open.current) setStatus(SETTINGS_TEXTS.outputFailed);
      } finally {
        release();
      }
    });

  return (
    <div class="stack">
      <label class="check">
        <input
          type="checkbox"
          checked={overlay === "on"}
          onChange={(event) => {
            try {
              setOverlay(event.currentTarget.checked ? "on" : "off");
            } catch {
              // A refused write leaves the switch as it was.
            }
          }}
        />
        <span>{translate("Показывать оверлей звонка")}</span>
      </label>
      <p class="note">
        {translate("Участники и волны голоса слева от центра экрана во время игры или при свёрнутом окне MORVAST.")}
      </p>
      <DeviceChooser
        label={translate("Микрофон")}
        kind="audioinput"
        devices={devices}
        chosen={chosenDevice(devices, "audioinput", mic.device)}
        choose={(id, label) => {
          setStatus("");
          if (mic.mic || mic.pending) {
            mic.stop();
            setStatus(SETTINGS_TEXTS.micMuted);
          }
          mic.setDevice(id, label);
        }}
      />
      <DeviceChooser
        label={translate("Наушники или динамики")}
        kind="audiooutput"
        devices={devices}
        chosen={chosenOutput}
        disabled={!canChooseOutput}
        choose={(id, label) => {
          setStatus("");
          mic.setOutput(id, label);
        }}
      />
      {!canChooseOutput && <p class="note">{translate("Для смены выхода используйте настройки системы.")}</p>}
      <div class="deviceButtons">
        <button type="button" disabled={busy} onClick={() => void refresh()}>
          {translate("Обновить список")}
        </button>
        <button type="button" disabled={busy} onClick={() => void testSound()}>
          {translate("Проверить звук")}
        </button>
      </div>
      <p class="note">
        {translate(
          "Для полного списка при обновлении на мгновение включается микрофон. Этот звук остаётся на устройстве.",
        )}
      </p>
      {status && (
        <p class="yellow" role="status">
          {translate(status)}
        </p>
      )}
      <label>
        <span>{translate("Чувствительность волн")}</span>
        <input
          type="range"
          min={24}
          max={60}
          step={1}
          value={mic.sensitivity}
          onInput={(event) => mic.changeThreshold(Number(event.currentTarget.value))}
        />
      </label>
      <ScaleChooser />
    </div>
  );
}

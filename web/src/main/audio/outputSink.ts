import { findOutputAgain } from "./devices";

type SinkChooser = { setSinkId?: (id: string) => Promise<void> };

function offersSinkChoice(prototype: unknown): boolean {
  return typeof (prototype as SinkChooser | undefined)?.setSinkId === "function";
}

/** Whether the context itself can choose its output device (engine 102's cannot). */
function contextChooses(): boolean {
  return typeof AudioContext !== "undefined" && offersSinkChoice(AudioContext.prototype);
}

/** Whether the pages can pick an output device at all: through the audio context or a media element. */
export const canChooseOutput: boolean =
  contextChooses() || (typeof HTMLMediaElement !== "undefined" && offersSinkChoice(HTMLMediaElement.prototype));

export interface OutputSink {
  readonly context: AudioContext;
  /** Whatever should be heard connects here. */
  readonly input: GainNode;
  /** Routes the sink to the device (empty: the system's default); fails when the device cannot be used. */
  select(device: string): Promise<void>;
  /** Stops the sink for good. */
  close(): void;
}

/**
 * A media element that has started still renders nothing while the platform opens the device, and a
 * live stream keeps nothing for later: the route stands once the element's clock moves. Some devices
 * render before the clock moves, so the wait has a bound.
 */
function untilRendering(player: HTMLMediaElement, limitMs = 1500): Promise<void> {
  const from = player.currentTime;
  const began = performance.now();
  return new Promise((done) => {
    const check = () => {
      if (player.currentTime > from || performance.now() - began > limitMs) done();
      else setTimeout(check, 10);
    };
    check();
  });
}

function quietly(action: () => void) {
  try {
    action();
  } catch {
    // Disconnecting what is not connected, or closing twice, changes nothing.
  }
}

/** An output sink: its own context and input stage, routed to one device at a time. */
export function outputSink(): OutputSink {
  const context = new AudioContext();
  const input = context.createGain();
  const chooses = contextChooses();
  let generation = 0;
  let queue: Promise<void> = Promise.resolve();
  let stream: MediaStreamAudioDestinationNode | undefined;
  let player: HTMLAudioElement | undefined;

  const current = (number: number) => number === generation;

  async function route(number: number, device: string): Promise<void> {
    if (!current(number)) return;
    let target: AudioNode = context.destination;
    if (chooses) {
      await (context as unknown as Required<SinkChooser>).setSinkId(device);
    } else if (canChooseOutput && (device !== "" || player)) {
      stream ??= context.createMediaStreamDestination();
      if (!player) {
        player = new Audio();
        player.srcObject = stream.stream;
      }
      await (player as unknown as Required<SinkChooser>).setSinkId(device);
      if (!current(number)) return;
      await player.play();
      await untilRendering(player);
      target = stream;
    }
    if (current(number)) input.connect(target);
  }

  return {
    context,
    input,
    select(device) {
      const number = ++generation;
      quietly(() => input.disconnect());
      const step = queue.then(() => route(number, device));
      queue = step.catch(() => undefined);
      return step;
    },
    close() {
      generation++;
      quietly(() => input.disconnect());
      if (player) {
        player.pause();
        player.srcObject = null;
      }
      stream?.stream.getTracks().forEach((track) => track.stop());
      void context.close().catch(() => undefined);
    },
  };
}

export const SOUND_NAMES = ["lobby-enter", "lobby-exit", "incoming"] as const;
export type SoundName = (typeof SOUND_NAMES)[number];

export function isSoundName(name: unknown): name is SoundName {
  return typeof name === "string" && (SOUND_NAMES as readonly string[]).includes(name);
}

/** Plays one short sound; `stop` silences it, or cancels it before it starts. */
export type PlaySound = (name: SoundName, device: string) => () => void;

/**
 * A short sound cannot wait for the user to pick another device: when its device cannot be selected (an id
 * of an earlier document, or one the platform refuses until the microphone was granted), it goes to the
 * device the stored choice means now, else to the default output.
 */
async function routeShortSound(sink: OutputSink, device: string): Promise<void> {
  try {
    await sink.select(device);
    return;
  } catch {
    const again = await findOutputAgain(device).catch(() => undefined);
    if (again !== undefined) {
      try {
        await sink.select(again);
        return;
      } catch {
        // Falls through to the default output.
      }
    }
  }
  await sink.select("");
}

export const playSound: PlaySound = (name, device) => {
  if (!isSoundName(name)) return () => undefined;
  let sink: OutputSink;
  try {
    sink = outputSink();
  } catch {
    // No audio on this platform (or no context left to make): the sound is silently not played.
    return () => undefined;
  }
  const source = sink.context.createBufferSource();
  const abort = new AbortController();

  const stop = () => {
    if (abort.signal.aborted) return;
    abort.abort();
    quietly(() => source.disconnect());
    sink.close();
  };

  const sound = fetch(`/${name}.wav`, { signal: abort.signal }).then(async (response) => {
    if (!response.ok) throw new Error(`${name}: ${response.status}`);
    return sink.context.decodeAudioData(await response.arrayBuffer());
  });
  Promise.all([sound, routeShortSound(sink, device), sink.context.resume()]).then(
    ([buffer]) => {
      if (abort.signal.aborted) return;
      source.buffer = buffer;
      source.loop = name === "incoming";
      source.onended = stop;
      sink.input.gain.value = 0.5;
      source.connect(sink.input);
      source.start();
    },
    stop,
  );
  return stop;
};

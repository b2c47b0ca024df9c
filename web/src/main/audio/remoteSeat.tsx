import { useEffect, useRef, useState } from "preact/hooks";
import { translate } from "../i18n";
import type { RatingRecord } from "../lobby/personBadges";
import { PersonCard } from "../lobby/personCard";
import type { FeedbackSend } from "../lobby/feedbackRules";
import type { ProfileRecord } from "../profile/profileRecord";
import type { OutputSink } from "./outputSink";
import { PersonView } from "./personView";
import { voiceActivityMeter } from "./voiceActivity";

export interface RemoteSeatProps {
  person?: RatingRecord;
  /** The participant id under which the voice's wave is recorded. */
  speaker: string;
  feedback?: FeedbackSend;
  bio?: ProfileRecord;
  track?: MediaStreamTrack;
  output: OutputSink;
  /** The user hears the call. */
  sound: boolean;
  name: string;
  guest?: boolean;
  creator: boolean;
}

const REMOTE_SENSITIVITY = 48;
const GLIDE_SECONDS = 0.012;

/** The seat's status line: the Russian key. */
export function seatStatus(hasTrack: boolean, level: number, sound: boolean): string {
  if (!hasTrack) return "Микрофон выключен";
  if (level === 0) return "Заглушён у вас";
  return sound ? "Звук подключён" : "Звук у вас отключён";
}

/** A remote participant's seat: plays the voice through the call's sink at the seat's level and measures it. */
export function RemoteSeat(props: RemoteSeatProps) {
  const { person, speaker, feedback, bio, track, output, sound, name, guest, creator } = props;
  const [level, setLevel] = useState(100);
  const [speaking, setSpeaking] = useState(false);
  const seat = useRef<HTMLDivElement>(null);
  const stage = useRef<GainNode | undefined>(undefined);
  const levelNow = useRef(level);
  levelNow.current = level;

  useEffect(() => {
    if (!track) return undefined;
    const stream = new MediaStream([track]);
    // The platform delivers a remote voice only to a playing element; the sound itself goes through the sink.
    const element = new Audio();
    element.muted = true;
    element.srcObject = stream;
    element.play().catch(() => undefined);
    const { context } = output;
    const source = context.createMediaStreamSource(stream);
    let gain: GainNode | undefined;
    if (sound) {
      gain = context.createGain();
      gain.gain.value = levelNow.current / 100;
      source.connect(gain);
      gain.connect(output.input);
      stage.current = gain;
    }
    const release = voiceActivityMeter(context, stream, () => REMOTE_SENSITIVITY, () => seat.current, setSpeaking, speaker);
    return () => {
      release();
      source.disconnect();
      gain?.disconnect();
      if (stage.current === gain) stage.current = undefined;
      element.pause();
      element.srcObject = null;
    };
  }, [track, sound, output, speaker]);

  useEffect(() => {
    const gain = stage.current;
    if (gain) gain.gain.setTargetAtTime(level / 100, output.context.currentTime, GLIDE_SECONDS);
  }, [level]);

  return (
    <div class="seat" ref={seat}>
      <PersonCard name={name} value={level} change={setLevel} person={person} bio={bio} feedback={feedback} live>
        <PersonView person={person} name={name} guest={guest} local={false} creator={creator} on={track !== undefined} active={speaking} />
      </PersonCard>
      <div class="inputBar" />
      <p>{translate(seatStatus(track !== undefined, level, sound))}</p>
    </div>
  );
}

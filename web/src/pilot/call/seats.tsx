// The seats of a call and the controls under them.
import { Settings, User } from "lucide-preact";
import { translate } from "../../main/i18n";
import type { Microphone } from "../../main/audio/microphoneControl";
import { PersonView } from "../../main/audio/personView";
import { RemoteSeat } from "../../main/audio/remoteSeat";
import type { FeedbackPayload } from "../../main/lobby/feedbackRules";
import { LeaveButton, ReactionPicker, RecruitButton } from "../../main/lobby/callControls";
import type { PageSession } from "../session/useVoiceSession";

/** The own seat's status line: the Russian key. */
export function ownSeatStatus(state: { micOn: boolean; recovering: boolean; micLive: boolean; peerPresent: boolean }): string {
  if (!state.micOn) return "Микрофон выключен";
  if (state.recovering) return "Восстанавливаем связь…";
  if (state.micLive) return state.peerPresent ? "Звук передаётся" : "Микрофон включён · вы одни";
  return "Подключаем микрофон…";
}

export interface SeatsProps {
  session: PageSession;
  mic: Microphone;
  sound: boolean;
  editProfile: () => void;
}

export function Seats({ session, mic, sound, editProfile }: SeatsProps) {
  const room = session.state.room;
  const uid = session.ownUid;
  const output = session.outputSink;
  const ownPlayer = session.live ? room?.players.find((player) => player.id === uid) : session.state.own;
  const micLive = mic.mic && session.state.published && session.state.phase === "ready";
  const others = session.live ? (room?.players ?? []).filter((player) => player.id !== uid) : [];
  const feedbackFor = (target: string) => (payload: FeedbackPayload) => session.roomAction(payload.action, { ...payload, target });
  const peerTrack = session.state.tracks.get(session.peerIdentity);
  return (
    <div class={session.seatCount > 4 ? "seats many" : "seats"}>
      <div
        class="seat"
        ref={(element) => {
          mic.element.current = element;
        }}
      >
        <button type="button" class="plain" aria-label={translate("Мой профиль")} onClick={editProfile}>
          <PersonView
            person={ownPlayer}
            name={session.ownName}
            guest={session.live ? undefined : session.state.guest}
            local
            creator={room !== undefined && room.creator === uid && uid !== ""}
            on={mic.mic}
            active={mic.speaking}
          />
        </button>
        <div class="inputBar" />
        <p>{translate(ownSeatStatus({ micOn: mic.mic, recovering: session.state.phase === "recovering", micLive, peerPresent: session.state.peerPresent }))}</p>
      </div>
      {output &&
        others.map((player) => (
          <RemoteSeat
            key={player.id}
            person={player}
            speaker={player.id}
            name={player.name}
            bio={session.state.profiles.get(player.id)}
            creator={room?.creator === player.id}
            track={session.state.tracks.get(player.id)}
            sound={sound}
            output={output}
            feedback={feedbackFor(player.id)}
          />
        ))}
      {!session.live && output && session.state.peerPresent && (
        <RemoteSeat
          speaker="peer"
          person={session.state.peer}
          name={session.peerName}
          bio={session.state.profiles.get(session.peerIdentity)}
          guest={!session.state.guest}
          creator={false}
          track={peerTrack}
          sound={sound}
          output={output}
          feedback={(payload) => session.pairFeedback(payload)}
        />
      )}
      {!session.live && !session.state.peerPresent && (
        <div class="seat">
          <div class="vacant">
            <User aria-hidden="true" />
          </div>
          <b>{translate("Свободное место")}</b>
          <div class="inputBar" />
          <p>{translate("Вход по второму коду")}</p>
        </div>
      )}
    </div>
  );
}

export function Controls({ session }: { session: PageSession }) {
  const room = session.state.room;
  return (
    <div class="controls">
      <button
        type="button"
        aria-label={translate("Настройки звука")}
        title={translate("Настройки звука")}
        onClick={() => session.setDialogs({ soundSettingsOpen: true })}
      >
        <Settings aria-hidden="true" />
      </button>
      {room && session.manages && <RecruitButton active={room.open} open={() => session.setDialogs({ recruitOpen: true })} />}
      {room && <ReactionPicker send={(emoji) => void session.roomAction("say", { text: emoji })} />}
      <LeaveButton leave={() => session.leave()} />
    </div>
  );
}

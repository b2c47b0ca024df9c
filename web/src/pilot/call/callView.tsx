// The call view's header and body, the dialogs around a call, and the toast.
import { Lock, Minimize2, Settings, X } from "lucide-preact";
import { translate } from "../../main/i18n";
import { Brand } from "../../main/components/brand";
import { ModalDialog } from "../../main/components/modalDialog";
import { AudioSettingsView } from "../../main/audio/audioSettingsView";
import type { Microphone } from "../../main/audio/microphoneControl";
import { SwitchChoice } from "../../main/lobby/callDialogs";
import { RoomDetailsButton } from "../../main/lobby/personBadges";
import { PurposeList } from "../../main/lobby/purposes";
import { RoomForm } from "../../main/lobby/roomForm";
import { EntryForm } from "../entryForm";
import type { PageSession } from "../session/useVoiceSession";
import { Controls, Seats } from "./seats";
import type { CallViewSlots } from "./slots";

export function ModeLabel({ text }: { text: string }) {
  return (
    <span class="pilotLabel">
      <Lock aria-hidden="true" />
      {text}
    </span>
  );
}

export const adultLabel = (name: string) => `${translate(name)} · 18+`;

/** The pair body's heading. */
export function pairHeading(recovering: boolean, peerPresent: boolean): string {
  if (recovering) return "Восстанавливаем связь…";
  return peerPresent ? "В звонке двое" : "Ждём собеседника";
}

/** The smallest capacity the recruit form offers: one free seat stays while a group's room is not yet open. */
export function recruitMinimum(seatCount: number, groupRoom: boolean, open: boolean): number {
  return Math.max(2, seatCount + (groupRoom && !open ? 1 : 0));
}

function CallHeader({ session, slots, closeModule, editProfile }: { session: PageSession; slots: CallViewSlots; closeModule: () => void; editProfile: () => void }) {
  const room = session.state.room;
  const { InviteActions } = slots;
  const groupRoom = room?.group !== undefined;
  return (
    <header>
      <Brand />
      {room ? (
        <div class="roomTitle">
          <h2 class="truncate" title={room.title}>
            {room.title}
          </h2>
          <span aria-hidden="true">·</span>
          <span>{`${session.seatCount} ${translate("из")} ${room.capacity}`}</span>
          <RoomDetailsButton open={() => session.setDialogs({ detailsOpen: true })} title={room.title} />
        </div>
      ) : (
        <ModeLabel text={adultLabel(session.live ? "Живые комнаты" : "Закрытый тест")} />
      )}
      {room && !room.direct && session.state.roomSession && InviteActions && (
        <InviteActions
          roomSession={session.state.roomSession}
          room={room}
          full={session.seatCount >= room.capacity}
          allowed={room.canInvite ?? session.manages}
          editProfile={editProfile}
        />
      )}
      {room?.direct && (
        <span class="ml-auto">
          <ModeLabel text={translate("Личный звонок")} />
        </span>
      )}
      {room && !room.direct && session.manages && !groupRoom && (
        <button type="button" class="access" onClick={() => void session.roomAction("access", { open: !room.open })}>
          {translate(room.open ? "Закрыть набор" : "Открыть набор")}
        </button>
      )}
      {room && !room.direct && (!session.manages || groupRoom) && (
        <span class="access">{translate(room.open ? "Набор открыт" : "Набор закрыт")}</span>
      )}
      {session.state.access && !room && <span class="ml-auto">{session.state.access.name}</span>}
      {!session.connected && (
        <button
          type="button"
          class="round"
          aria-label={translate("Настройки звука")}
          title={translate("Настройки звука")}
          onClick={() => session.setDialogs({ soundSettingsOpen: true })}
        >
          <Settings aria-hidden="true" />
        </button>
      )}
      {session.connected && (
        <button type="button" class="fold" onClick={() => session.navigate("home")}>
          <Minimize2 aria-hidden="true" />
          {translate("Свернуть")}
        </button>
      )}
      {!session.connected && (
        <button
          type="button"
          class="round"
          aria-label={translate("Закрыть")}
          title={translate("Закрыть")}
          onClick={() => {
            session.endSession();
            closeModule();
          }}
        >
          <X aria-hidden="true" />
        </button>
      )}
    </header>
  );
}

export interface CallBodyProps {
  session: PageSession;
  slots: CallViewSlots;
  mic: Microphone;
  sound: boolean;
  paused: boolean;
  ringing: boolean;
  editProfile: () => void;
}

function CallBody({ session, slots, mic, sound, paused, ringing, editProfile }: CallBodyProps) {
  const room = session.state.room;
  const { RoomChat, RoomVotes, LiveRoomsFeed } = slots;
  if (session.connected && session.live && room) {
    const likes = room.players.filter((player) => player.id !== session.ownUid).flatMap((player) => session.state.profiles.get(player.id)?.likes ?? []);
    const roomAction = (action: string, body?: Record<string, unknown>) => session.roomAction(action, body);
    return (
      <div class="lobby network">
        <div class="conversation">
          <PurposeList selected={room.purposes as never} />
          {room.description !== "" && <p class="roomNote">{room.description}</p>}
          <Seats session={session} mic={mic} sound={sound} editProfile={editProfile} />
          <Controls session={session} />
          {RoomChat && <RoomChat room={room} ownUid={session.ownUid} roomAction={roomAction} />}
        </div>
        {RoomVotes && <RoomVotes room={room} ownUid={session.ownUid} likes={likes} roomAction={roomAction} />}
      </div>
    );
  }
  if (session.connected) {
    return (
      <div class="pair">
        <h2>{translate(pairHeading(session.state.phase === "recovering", session.state.peerPresent))}</h2>
        <Seats session={session} mic={mic} sound={sound} editProfile={editProfile} />
        <Controls session={session} />
      </div>
    );
  }
  if (session.state.access && session.state.phase === "joining") {
    return (
      <div class="pair">
        <h2>{translate("Подключаемся…")}</h2>
        <button type="button" onClick={() => session.endSession()}>
          {translate("Отменить")}
        </button>
      </div>
    );
  }
  if (session.state.access && session.state.phase === "idle") {
    return LiveRoomsFeed ? (
      <LiveRoomsFeed
        access={session.state.access}
        rooms={session.state.rooms}
        total={session.state.total}
        filters={session.state.filters}
        setFilters={(filters) => session.setFilters(filters)}
        browsing={false}
        join={(target) => void session.enterRoom(target)}
        paused={paused || session.state.soundSettingsOpen || ringing}
        editProfile={editProfile}
      />
    ) : null;
  }
  return (
    <EntryForm
      live={session.live}
      joining={session.state.phase === "joining"}
      cancel={() => session.endSession()}
      code={session.state.code}
      setCode={(code) => session.setCode(code)}
      setMessage={(message) => session.setMessage(message)}
      submit={(name) => void session.submitEntry(name)}
    />
  );
}

export function CallView(props: CallBodyProps & { hidden: boolean; closeModule: () => void }) {
  return (
    <div class="callView" hidden={props.hidden}>
      <CallHeader session={props.session} slots={props.slots} closeModule={props.closeModule} editProfile={props.editProfile} />
      <CallBody {...props} />
    </div>
  );
}

export function RecruitDialog({ session }: { session: PageSession }) {
  const room = session.state.room;
  if (!session.state.recruitOpen || !room || !session.manages) return null;
  const groupRoom = room.group !== undefined;
  const close = () => session.setDialogs({ recruitOpen: false });
  return (
    <ModalDialog title={translate("Подобрать тиммейта")} width="roomForm" close={close}>
      {groupRoom && <p>{translate("Гости увидят карточку, услышат звонок и смогут писать в чат лобби. Переписка группы останется закрытой.")}</p>}
      <RoomForm
        initial={room}
        minimum={recruitMinimum(session.seatCount, groupRoom, room.open)}
        submit={room.open ? "Сохранить" : "Начать подбор"}
        create={(form) => {
          void session.roomAction("publish", { ...form }).then((done) => done && close());
        }}
      />
      {room.open && (
        <button type="button" onClick={() => void session.roomAction("access", { open: false }).then((done) => done && close())}>
          {translate("Закрыть набор")}
        </button>
      )}
      {session.state.message && (
        <p class="pink" role="alert">
          {session.state.message}
        </p>
      )}
    </ModalDialog>
  );
}

export function SwitchDialog({ session }: { session: PageSession }) {
  if (session.state.switchTarget === undefined) return null;
  const stay = () => session.setDialogs({ switchTarget: undefined });
  return (
    <ModalDialog title={translate("Сменить комнату?")} close={stay}>
      <SwitchChoice
        text={translate("Текущий разговор завершится. Если выбранное место уже занято, вы останетесь в ленте.")}
        confirm={() => void session.confirmSwitch()}
        stay={stay}
      />
    </ModalDialog>
  );
}

export function SoundSettingsDialog({ session, mic }: { session: PageSession; mic: Microphone }) {
  if (!session.state.soundSettingsOpen) return null;
  return (
    <ModalDialog title={translate("Настройки звука")} close={() => session.setDialogs({ soundSettingsOpen: false })}>
      <AudioSettingsView mic={mic} />
      {session.state.outputError && <p class="pink">{session.state.outputError}</p>}
    </ModalDialog>
  );
}

export function SessionToast({ session }: { session: PageSession }) {
  const text = session.toast;
  if (!text) return null;
  return (
    <div class="toast" role="alert">
      {text}
    </div>
  );
}

// Entry of the voice module, loaded on demand by the main page.
import { AudioDock } from "../main/audio/audioDock";
import { useRoomSounds } from "../main/audio/roomSounds";
import { useOverlayFeed } from "../main/overlay/overlayFeed";
import { Brand } from "../main/components/brand";
import { translate } from "../main/i18n";
import { ActiveCallBar } from "../main/lobby/callControls";
import { RoomDetails } from "../main/lobby/roomDetails";
import { PREFERENCE_DEFAULTS, roomViewOf, usePreference } from "../main/preferences";
import { useLocalProfile } from "../main/profile/profileRecord";
import type { VoiceModuleProps } from "../load/voiceModuleProps";
import { CallView, ModeLabel, RecruitDialog, SessionToast, SoundSettingsDialog, SwitchDialog, adultLabel } from "./call/callView";
import { useVoiceSession } from "./session/useVoiceSession";
import { overlayRoster } from "./session/voiceSession";
import { liveSlots } from "./live/liveSlots";
import { LiveSocialPage } from "./social/liveSocialPage";
import "./pilot.css";

/** The voice module: entry, live feed and messaging, the call and its bar. */
export function VoiceModule(props: VoiceModuleProps) {
  const { mode, close, tab, setTab, navigation, accountMenu, audio, microphone: mic, paused, setAlias, editProfile, demoRoomsFeed } = props;
  const { saved } = useLocalProfile();
  const [view] = usePreference("view", PREFERENCE_DEFAULTS.view);
  const session = useVoiceSession(mode, {
    tab,
    navigate: setTab,
    close,
    setAlias,
    stopMicrophone: mic.stop,
    micTrack: mic.track,
    outputDevice: mic.output,
    savedProfile: saved,
    tableView: roomViewOf(view) === "table",
  });
  const { useDirectCalls, LiveRoomsFeed } = liveSlots;
  const direct = useDirectCalls({
    access: session.access,
    idle: session.access !== undefined && session.phase === "idle",
    enterRoom: (target) => {
      setTab("home");
      void session.enterRoom(target);
    },
    message: (text) => session.setMessage(text),
  });
  useRoomSounds(session.connected);
  useOverlayFeed(overlayRoster(session));

  const { connected, access, room } = session;
  const live = mode === "live";
  const social = access !== undefined && (tab === "groups" || tab === "messages");
  const callBar = session.callBarShown;
  const busy = session.phase !== "idle" || direct.ringing;

  return (
    <div class="pilot voiceModule" data-mode={mode}>
      <AudioDock
        audio={audio}
        mic={mic}
        connected={connected}
        recovering={session.phase === "recovering"}
        onMic={() => session.setMessage("")}
        onListen={(on) => {
          if (on) void session.outputSink?.context.resume().catch(() => undefined);
        }}
      >
        {accountMenu}
      </AudioDock>
      {(connected || (access && session.phase === "idle")) && navigation}
      {access && !connected && tab !== "home" && (
        <header>
          <Brand />
          <ModeLabel text={adultLabel("Живые комнаты")} />
          <span class="ml-auto">{access.name}</span>
        </header>
      )}
      {social && (
        <LiveSocialPage
          key={tab}
          access={access}
          groups={tab === "groups"}
          calls={session.calls}
          current={room && { group: room.group, players: room.players.map((player) => player.name), open: room.open, canManage: session.manages }}
          callBusy={busy}
          dial={direct.dial}
          enterCall={(group) => {
            setTab("home");
            void session.enterRoom({ group });
          }}
          backToCall={() => setTab("lobby")}
          openRecruit={() => session.setDialogs({ recruitOpen: true })}
        />
      )}
      {callBar && (
        <>
          <ActiveCallBar title={room?.title || translate("Звонок по коду")} back={() => setTab("lobby")} leave={() => session.leave()} />
          <header>
            <Brand />
            {tab === "home" && live && (
              <button type="button" class="fold" onClick={() => session.setFold(!session.foldLive)}>
                {translate(session.foldLive ? "Демо-карточки" : "Живые комнаты")}
              </button>
            )}
          </header>
        </>
      )}
      {callBar && tab === "home" && (!live || !session.foldLive ? demoRoomsFeed : access && (
        <LiveRoomsFeed
          access={access}
          rooms={session.rooms.filter((entry) => entry.key !== room?.key)}
          total={session.total}
          filters={session.filters}
          setFilters={(filters) => session.setFilters(filters)}
          browsing
          join={(target) => {
            if ("key" in target) session.setDialogs({ switchTarget: target.key });
          }}
          paused={paused || session.switchTarget !== undefined || session.soundSettingsOpen}
          editProfile={editProfile}
        />
      ))}
      {session.detailsOpen && room && <RoomDetails room={room} close={() => session.setDialogs({ detailsOpen: false })} />}
      <RecruitDialog session={session} />
      <SwitchDialog session={session} />
      <CallView
        session={session}
        slots={liveSlots}
        mic={mic}
        sound={audio.sound}
        paused={paused}
        ringing={direct.ringing}
        editProfile={editProfile}
        hidden={callBar || social}
        closeModule={close}
      />
      {direct.ringDialog}
      <SoundSettingsDialog session={session} mic={mic} />
      <SessionToast session={session} />
    </div>
  );
}

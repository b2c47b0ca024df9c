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
    access: session.state.access,
    idle: session.state.access !== undefined && session.state.phase === "idle",
    enterRoom: (target) => {
      setTab("home");
      void session.enterRoom(target);
    },
    message: (text) => session.setMessage(text),
  });
  useRoomSounds(session.connected);
  useOverlayFeed(session.roster);

  const { connected } = session;
  const { access, room } = session.state;
  const live = mode === "live";
  const social = access !== undefined && (tab === "groups" || tab === "messages");
  const callBar = session.callBarShown;
  const busy = session.state.phase !== "idle" || direct.ringing;

  return (
    <div class="pilot voiceModule" data-mode={mode}>
      <AudioDock
        audio={audio}
        mic={mic}
        connected={connected}
        recovering={session.state.phase === "recovering"}
        onMic={() => session.setMessage("")}
        onListen={(on) => {
          if (on) void session.outputSink?.context.resume().catch(() => undefined);
        }}
      >
        {accountMenu}
      </AudioDock>
      {(connected || (access && session.state.phase === "idle")) && navigation}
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
          calls={session.state.calls}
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
              <button type="button" class="fold" onClick={() => session.setFold(!session.state.foldLive)}>
                {translate(session.state.foldLive ? "Демо-карточки" : "Живые комнаты")}
              </button>
            )}
          </header>
        </>
      )}
      {callBar && tab === "home" && (!live || !session.state.foldLive ? demoRoomsFeed : access && (
        <LiveRoomsFeed
          access={access}
          rooms={session.state.rooms.filter((entry) => entry.key !== room?.key)}
          total={session.state.total}
          filters={session.state.filters}
          setFilters={(filters) => session.setFilters(filters)}
          browsing
          join={(target) => {
            if ("key" in target) session.setDialogs({ switchTarget: target.key });
          }}
          paused={paused || session.state.switchTarget !== undefined || session.state.soundSettingsOpen}
          editProfile={editProfile}
        />
      ))}
      {session.state.detailsOpen && room && <RoomDetails room={room} close={() => session.setDialogs({ detailsOpen: false })} />}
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

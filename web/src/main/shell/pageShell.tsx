import { useCallback, useMemo, useState } from "preact/hooks";
import { AudioLines, Users } from "lucide-preact";
import { translate } from "../i18n";
import { useUiScale } from "../preferences";
import type { VoiceMode } from "../../load/voiceModuleProps";
import { AppearancePanel } from "../appearance/appearancePanel";
import { SettingsDialog } from "../appearance/settingsDialog";
import { Brand } from "../components/brand";
import { ModalDialog } from "../components/modalDialog";
import { OWN_PERSONA, type PersonaId } from "../catalogue/personas";
import { allDemoGroups, type DemoGroup } from "../messaging/demo/demoData";
import { DemoSocialPage } from "../messaging/demo/demoSocialPage";
import { ProfileEditor } from "../profile/profileEditor";
import { useDemoLobby, type DemoLobby, type OpenDialog } from "../lobby/demoLobby";
import { LobbySlotsContext, type LobbySlots } from "../lobby/slots";
import { VolumeLevelsContext, useVolumeLevelState } from "../lobby/volumeLevels";
import { lobbySlots } from "./lobbySlots";
import { AudioDock } from "../audio/audioDock";
import { useAudioChoices } from "../audio/audioChoices";
import { useMicrophoneControl, type Microphone } from "../audio/microphoneControl";
import { useRoomSounds } from "../audio/roomSounds";
import { VolumeSlider } from "../audio/volumeSlider";
import { AccountMenu } from "./accountMenu";
import { dialogTitles } from "./dialogTitles";
import { NavigationBar, type Tab } from "./navigationBar";
import { ToastContext, useToast } from "./toast";
import { VoiceModuleHost } from "./voiceModule";

function DialogContent(props: { name: OpenDialog; person: PersonaId; alias: string; close: () => void; lobby: DemoLobby; mic: Microphone }) {
  const { name, person, alias, close, lobby, mic } = props;
  const fromLobby = lobby.dialogContent(name, person);
  if (fromLobby !== undefined) return fromLobby;
  switch (name) {
    case "appearance":
      return <AppearancePanel />;
    case "settings":
      return <SettingsDialog mic={mic}>{lobby.settingsControls}</SettingsDialog>;
    case "alerts":
      return <p>{translate("В демо нет новых уведомлений.")}</p>;
    case "profile":
      return person === OWN_PERSONA ? <ProfileEditor close={close} alias={alias} /> : null;
    default:
      return null;
  }
}

/** The application frame: header, navigation, account menu, the current tab, dialogs and the toast. */
export function PageShell() {
  useUiScale();
  const [tab, setTab] = useState<Tab>("home");
  const [mode, setMode] = useState<VoiceMode | undefined>(undefined);
  const [accountOpen, setAccountOpen] = useState(false);
  const [dialog, setDialog] = useState<OpenDialog>("");
  const [profilePerson, setProfilePerson] = useState<PersonaId>(OWN_PERSONA);
  const [alias, setAlias] = useState("");
  const [toast, showToast, clearToast] = useToast();
  const [demoGroup, setDemoGroup] = useState<DemoGroup>(() => allDemoGroups()[0]);
  const [demoPersona, setDemoPersona] = useState<PersonaId>("anya");
  const audio = useAudioChoices();
  const microphone = useMicrophoneControl(showToast, mode !== undefined);
  // The call the user is in, as the lobby reports it: entering and leaving it sound.
  const [soundCall, setSoundCall] = useState<string | undefined>(undefined);
  useRoomSounds(soundCall);
  const slots = useMemo<LobbySlots>(
    () => ({
      ...lobbySlots,
      // "Личное сообщение" in a persona's profile opens that persona's thread.
      directMessage: setDemoPersona,
      microphone: {
        on: microphone.mic,
        speaking: microphone.speaking,
        off: microphone.stop,
        waveRef: (element) => {
          microphone.element.current = element;
        },
      },
      roomSound: setSoundCall,
      volumeSlider: (props) => <VolumeSlider {...props} />,
    }),
    [microphone],
  );

  const closeDialog = useCallback(() => setDialog(""), []);
  const openProfile = useCallback((person: PersonaId) => {
    setProfilePerson(person);
    setDialog("profile");
  }, []);
  const closeVoiceModule = useCallback(() => {
    setMode(undefined);
    setTab("home");
    setAlias("");
    setAccountOpen(false);
    setDialog("");
  }, []);

  const volumeLevels = useVolumeLevelState();
  const lobby = useDemoLobby({
    tab,
    setTab,
    dialog,
    setDialog,
    voiceModuleOpen: mode !== undefined,
    accountOpen,
    showToast,
    clearToast,
    openProfile,
    slots,
  });

  const paused = dialog !== "" || accountOpen;
  const navigation = (
    <NavigationBar tab={tab} groupCall={lobby.groupCall} showTab={setTab} openAlerts={() => setDialog("alerts")} />
  );
  const accountMenu = (
    <AccountMenu
      open={accountOpen}
      setOpen={setAccountOpen}
      alias={alias}
      voiceModuleOpen={mode !== undefined}
      openProfile={() => openProfile(OWN_PERSONA)}
      openSettings={() => setDialog("settings")}
      openAppearance={() => setDialog("appearance")}
    />
  );

  return (
    <ToastContext.Provider value={showToast}>
      <LobbySlotsContext.Provider value={slots}>
        <VolumeLevelsContext.Provider value={volumeLevels}>
          <div class="app">
            {mode === undefined ? (
              <>
                <header class={tab === "home" ? "homeHeader" : lobby.roomHeader ? "roomHeader" : undefined}>
                  <Brand />
                  {lobby.roomHeader}
                  {tab === "home" && (
                    <>
                      {!lobby.call && (
                        <div class="pilotLinks">
                          <button type="button" class="pilotButton" onClick={() => setMode("live")}>
                            <Users aria-hidden="true" />
                            {translate("Живые комнаты")}
                          </button>
                          <button type="button" class="pairLink" onClick={() => setMode("pair")}>
                            <AudioLines aria-hidden="true" />
                            {translate("Звонок по коду")}
                          </button>
                        </div>
                      )}
                      {lobby.homeFilters}
                      {lobby.createButton}
                    </>
                  )}
                </header>
                {lobby.callBar}
                {navigation}
                <AudioDock audio={audio} mic={microphone} connected={lobby.call !== undefined}>
                  {accountMenu}
                </AudioDock>
                {lobby.roomView}
                {tab === "home" && lobby.feed}
              </>
            ) : (
              <VoiceModuleHost
                mode={mode}
                close={closeVoiceModule}
                tab={tab}
                setTab={setTab}
                navigation={navigation}
                accountMenu={accountMenu}
                audio={audio}
                microphone={microphone}
                paused={paused}
                setAlias={setAlias}
                editProfile={() => openProfile(OWN_PERSONA)}
                demoRoomsFeed={lobby.feed}
              />
            )}
            {(tab === "groups" || tab === "messages") && mode !== "live" && (
              <DemoSocialPage
                key={tab}
                tab={tab}
                group={demoGroup}
                setGroup={setDemoGroup}
                persona={demoPersona}
                setPersona={setDemoPersona}
                busy={lobby.busy}
                openProfile={openProfile}
                startDirectCall={lobby.startDirectCall}
                joinGroupChannel={() => lobby.joinGroupChannel({ key: demoGroup.key, title: demoGroup.title, channel: demoGroup.inChannel })}
                inGroupCall={lobby.call?.room.key === `group-${demoGroup.key}`}
                openRecruit={lobby.openRecruit}
                recruiting={lobby.call?.room.open === true}
              />
            )}
            {lobby.aboutDialog}
            {dialog !== "" && dialog !== "about" && (
              <ModalDialog
                key={dialog}
                title={translate(dialogTitles[dialog])}
                width={
                  dialog === "profile" && profilePerson === OWN_PERSONA
                    ? "editor"
                    : dialog === "create" || dialog === "recruit"
                      ? "roomForm"
                      : undefined
                }
                close={closeDialog}
              >
                <DialogContent name={dialog} person={profilePerson} alias={alias} close={closeDialog} lobby={lobby} mic={microphone} />
              </ModalDialog>
            )}
            {toast && (
              <div class="toast" role="status">
                {toast}
              </div>
            )}
          </div>
        </VolumeLevelsContext.Provider>
      </LobbySlotsContext.Provider>
    </ToastContext.Provider>
  );
}

import type { VNode } from "preact";
import { useEffect, useRef, useState } from "preact/hooks";
import { ChevronDown, Plus, SlidersHorizontal } from "lucide-preact";
import { gameName } from "../catalogue/games";
import { OWN_PERSONA, personas, type Persona, type PersonaId } from "../catalogue/personas";
import { translate } from "../i18n";
import type { ShellDialog } from "../shell/dialogTitles";
import type { Tab } from "../shell/navigationBar";
import { ActiveCallBar } from "./callControls";
import { DemoControls, OpenToggle, RecruitDialog, SwitchDialog } from "./callDialogs";
import { confirmSwitch, END_CALL_FIRST, enterDemoCall, leaveDemoCall, staySwitch, type CallEntry, type CallState, type CallStep } from "./demoCallFlow";
import { createDemoRoomDirectory, directCallRoom, groupChannelRoom, shownRoom, type GroupChannel, type RoomFormRecord } from "./demoRoomDirectory";
import { DemoRoomView } from "./demoRoomView";
import { DemoRoomsFeed } from "./demoRoomsFeed";
import { GameChoice } from "./gameChoice";
import { PersonaProfileDialog } from "./personaProfileDialog";
import { RoomDetails } from "./roomDetails";
import { RoomFilterForm } from "./roomFilterForm";
import { RoomForm } from "./roomForm";
import { RoomHeader } from "./roomHeader";
import { defaultRoomFilters, filtersActive, roomKind, type DemoCall, type DemoRoom, type RoomFilters } from "./rooms";
import type { LobbySlots } from "./slots";
import { ViewToggle } from "./viewToggle";

export type OpenDialog = ShellDialog | "";

export interface DemoLobbyInputs {
  tab: Tab;
  setTab: (tab: Tab) => void;
  dialog: OpenDialog;
  setDialog: (dialog: OpenDialog) => void;
  voiceModuleOpen: boolean;
  accountOpen: boolean;
  showToast: (text: string) => void;
  clearToast: () => void;
  openProfile: (person: PersonaId) => void;
  /** The pieces other parts hand the lobby; the same ones the shell provides to the views below it. */
  slots: LobbySlots;
}

/** What the shell places: header parts, the call bar, the room view, the feed and the lobby's dialogs. */
export interface DemoLobby {
  call?: DemoCall;
  busy: boolean;
  groupCall: boolean;
  homeFilters: VNode;
  createButton: VNode | null;
  roomHeader: VNode | null;
  callBar: VNode | null;
  roomView: VNode | null;
  feed: VNode;
  /** The lobby's content of a shell dialog, or undefined when the dialog is not the lobby's. */
  dialogContent(name: OpenDialog, person: PersonaId): VNode | null | undefined;
  /** The about dialog, which carries its own frame. */
  aboutDialog: VNode | null;
  settingsControls: VNode | null;
  /** For the demo messaging: the ways into a group channel and a direct call, and the recruit opener. */
  joinGroupChannel(group: GroupChannel): void;
  startDirectCall(persona: PersonaId): void;
  openRecruit(): void;
}

const LETHAL = 1966720;

export function useDemoLobby(inputs: DemoLobbyInputs): DemoLobby {
  const { tab, setTab, dialog, setDialog, voiceModuleOpen, accountOpen, showToast, clearToast, openProfile, slots } = inputs;
  const [directory] = useState(createDemoRoomDirectory);
  const [call, setCall] = useState<DemoCall | undefined>(undefined);
  const [pending, setPending] = useState<CallEntry | undefined>(undefined);
  const [hidden, setHidden] = useState(false);
  const [filters, setFilters] = useState<RoomFilters>({ ...defaultRoomFilters });
  const [front, setFront] = useState(0);

  // The latest state, also between a change and the render that shows it, so steps run one after another
  // never act on an older call.
  const latest = useRef<CallState>({ tab, call, pending, dialog, maxLibraryHidden: hidden });
  latest.current = { tab, call, pending, dialog, maxLibraryHidden: hidden };

  const effects = {
    microphoneOff: () => slots.microphone?.off(),
    forgetActiveRoom: () => directory.leave(),
  };

  const apply = (step: CallStep) => {
    const next = step.state;
    latest.current = next;
    setTab(next.tab);
    setCall(next.call);
    setPending(() => next.pending);
    setDialog(next.dialog as OpenDialog);
    setHidden(next.maxLibraryHidden);
    if (step.toast === "clear") clearToast();
    else if (step.toast) showToast(translate(step.toast.show));
  };

  const enter = (entry: CallEntry) => apply(enterDemoCall(latest.current, entry, false, voiceModuleOpen, effects));
  const leave = () => apply(leaveDemoCall(latest.current, effects));

  const saveRoom = (room: DemoRoom) => {
    const current = latest.current.call;
    if (!current) return;
    const next = { ...current, room };
    latest.current = { ...latest.current, call: next };
    setCall(next);
  };

  // Runs on the call as it is now, so the user's vote, Max's vote and the hidden-library switch never undo
  // each other; true when the vote was taken.
  const vote = (player: string, game: number): boolean => {
    const current = latest.current.call;
    if (!current) return false;
    const votes = directory.vote(current, player, game);
    if (votes === current.votes) return false;
    const next = { ...current, votes };
    latest.current = { ...latest.current, call: next };
    setCall(next);
    return true;
  };

  const callIdentity = call && `${call.room.key}#${call.id}`;
  useEffect(() => {
    slots.roomSound?.(callIdentity);
  }, [callIdentity, slots.roomSound]);

  const updateFilters = (next: RoomFilters) => {
    setFront(0);
    setFilters(next);
    setDialog("");
  };

  const openDialog = (name: OpenDialog) => {
    if (name === "create" && voiceModuleOpen) {
      showToast(translate(END_CALL_FIRST));
      return;
    }
    setDialog(name);
  };

  const room = call?.room;
  // What the header, the call bar and the dialogs show, in the language of this render.
  const shown = room && shownRoom(room);
  const kind = room && roomKind(room.key);
  const recruitable = kind === "own" || kind === "group";
  const profileOf = (player: Persona) => openProfile(player.id);

  const join = (target: DemoRoom) => {
    if (room && target.key === room.key) setTab("lobby");
    else enter(() => directory.join(target.key));
  };

  const homeFilters = (
    <div class="topFilters">
      <button
        type="button"
        aria-label={`${translate("Игра ·")} ${filters.game ? gameName(filters.game) : translate("Все игры")}`}
        onClick={() => setDialog("games")}
      >
        {filters.game ? gameName(filters.game) : translate("Все игры")}
        <ChevronDown aria-hidden="true" class="expand" />
      </button>
      <button type="button" class="round" aria-label={translate("Фильтры")} title={translate("Фильтры")} aria-pressed={filtersActive(filters)} onClick={() => setDialog("filters")}>
        <SlidersHorizontal aria-hidden="true" />
      </button>
      <ViewToggle />
    </div>
  );

  const createButton = call ? null : (
    <button type="button" class="headerAction gold" onClick={() => openDialog("create")}>
      <Plus aria-hidden="true" />
      {translate("Создать комнату")}
    </button>
  );

  const feed = (
    <DemoRoomsFeed
      directory={directory}
      filters={filters}
      update={updateFilters}
      front={front}
      setFront={setFront}
      current={recruitable ? room : undefined}
      currentKey={room?.key}
      join={join}
      profile={profileOf}
      openCreate={() => openDialog("create")}
      paused={dialog !== "" || accountOpen}
    />
  );

  const dialogContent = (name: OpenDialog, person: PersonaId): VNode | null | undefined => {
    switch (name) {
      case "create":
        return <RoomForm create={(form: RoomFormRecord) => enter(() => directory.create(form))} />;
      case "filters":
        return <RoomFilterForm filters={filters} live={false} update={updateFilters} />;
      case "games":
        return <GameChoice game={filters.game} choose={(game) => updateFilters({ ...filters, game })} />;
      case "switch":
        return (
          <SwitchDialog
            title={shown?.title ?? ""}
            confirm={() => apply(confirmSwitch(latest.current, voiceModuleOpen, effects))}
            stay={() => apply({ state: staySwitch(latest.current), toast: undefined })}
          />
        );
      case "recruit":
        return room ? (
          <RecruitDialog
            room={room}
            save={(next, listed) => {
              saveRoom(next);
              setDialog("");
              if (listed) showToast(`${translate("Комната в подборе")} · ${translate("Демо")}`);
            }}
          />
        ) : null;
      case "profile":
        if (person === OWN_PERSONA) return undefined;
        return (
          <PersonaProfileDialog
            persona={personas[person]}
            maxLibraryHidden={hidden}
            message={() => {
              slots.directMessage?.(person);
              setTab("messages");
              setDialog("");
            }}
          />
        );
      default:
        return undefined;
    }
  };

  const aboutDialog =
    dialog === "about" && room ? (
      <RoomDetails room={shown} close={() => setDialog("")} extra={kind === "own" ? <OpenToggle room={room} save={saveRoom} /> : undefined} />
    ) : null;

  const settingsControls = room ? (
    <DemoControls
      room={room}
      hidden={hidden}
      setHidden={setHidden}
      maxVote={() => {
        const taken = vote("max", LETHAL);
        setDialog("");
        if (taken) showToast(translate("Макс выбрал Lethal Company"));
      }}
    />
  ) : null;

  return {
    call,
    busy: call !== undefined || voiceModuleOpen,
    groupCall: kind === "group",
    homeFilters,
    createButton,
    roomHeader:
      shown && tab === "lobby" ? (
        <RoomHeader room={shown} about={() => setDialog("about")} fold={() => setTab("home")} editProfile={() => openProfile(OWN_PERSONA)} />
      ) : null,
    callBar: shown && tab !== "lobby" ? <ActiveCallBar title={shown.title} back={() => setTab("lobby")} leave={leave} /> : null,
    roomView: call ? (
      <div hidden={tab !== "lobby"}>
        <DemoRoomView
          key={callIdentity}
          call={call}
          vote={vote}
          leave={leave}
          recruit={recruitable ? () => setDialog("recruit") : undefined}
          profile={profileOf}
          notify={showToast}
          hidden={hidden}
        />
      </div>
    ) : null,
    feed,
    dialogContent,
    aboutDialog,
    settingsControls,
    joinGroupChannel: (group) => {
      if (room?.key === `group-${group.key}`) setTab("lobby");
      else enter(() => ({ ok: true, value: groupChannelRoom(group) }));
    },
    startDirectCall: (persona) => enter(() => ({ ok: true, value: directCallRoom(persona) })),
    openRecruit: () => setDialog("recruit"),
  };
}

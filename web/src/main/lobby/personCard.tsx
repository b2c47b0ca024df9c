import type { ComponentChildren } from "preact";
import { useState } from "preact/hooks";
import { ExternalLink, Volume2, VolumeX } from "lucide-preact";
import { gameName } from "../catalogue/games";
import { AnchoredPopover } from "../components/anchoredPopover";
import { translate } from "../i18n";
import { openSteamProfile } from "../profile/openSteamProfile";
import { normalizeSteamPath, type ProfileRecord } from "../profile/profileRecord";
import { FeedbackPanel } from "./feedbackPanel";
import type { FeedbackSend } from "./feedbackRules";
import { StarScore, type RatingRecord } from "./personBadges";
import { useLobbySlots } from "./slots";

export interface PersonCardProps {
  children: ComponentChildren;
  name: string;
  value: number;
  change: (level: number) => void;
  person?: RatingRecord;
  bio?: ProfileRecord;
  feedback?: FeedbackSend;
  live?: boolean;
  small?: boolean;
}

function levelClass(level: number): string {
  if (level === 0) return "levelTag pink";
  return level < 100 ? "levelTag yellow" : "levelTag";
}

function CardBody({ name, value, change, person, bio, feedback, small, close }: Omit<PersonCardProps, "children" | "live"> & { close: () => void }) {
  const slots = useLobbySlots();
  const [failed, setFailed] = useState(false);
  const path = bio ? normalizeSteamPath(bio.steam) : "";
  const shownName = bio && bio.name !== name ? `${bio.name} (${name})` : name;
  return (
    <>
      <b>
        {shownName}
        {bio && `, ${bio.age}`}
      </b>
      {person && (
        <span>
          <StarScore person={person} />{" "}
          <small>{person.reviews ? `${translate("Оценок")} · ${person.reviews}` : translate("Нет оценок")}</small>
        </span>
      )}
      {slots.volumeSlider?.({ name, value, change })}
      {!small && <FeedbackPanel send={feedback} />}
      <button
        type="button"
        disabled={path === ""}
        onClick={() => {
          openSteamProfile(path).then(close, () => setFailed(true));
        }}
      >
        <ExternalLink aria-hidden="true" />
        {translate("Открыть профиль Steam")}
      </button>
      <small>
        {failed
          ? translate("Не удалось открыть Steam")
          : path
            ? `${translate("Указан участником ·")} ${path}`
            : translate("Профиль Steam не указан")}
      </small>
      {bio?.country && <span>{bio.country}</span>}
      {bio?.about && <span>{bio.about}</span>}
      {bio && bio.likes.length > 0 && <span class="yellow">{bio.likes.map(gameName).join(" · ")}</span>}
    </>
  );
}

function opensMenu(event: KeyboardEvent): boolean {
  return event.key === "ContextMenu" || (event.shiftKey && event.key === "F10");
}

/** A person's tile with a card of their profile, their volume and the rating and report panel. */
export function PersonCard(props: PersonCardProps) {
  const { children, name, value, live = false, small = false } = props;
  const [anchor, setAnchor] = useState<HTMLElement | undefined>(undefined);
  const close = () => setAnchor(undefined);
  const muted = value === 0;
  return (
    <div
      class={small ? "participant mini" : "participant"}
      onContextMenu={(event) => {
        if (event.defaultPrevented) return;
        event.preventDefault();
        event.stopPropagation();
        setAnchor(event.currentTarget as HTMLElement);
      }}
      onKeyDown={(event) => {
        if (!opensMenu(event)) return;
        event.preventDefault();
        event.stopPropagation();
        setAnchor(event.currentTarget as HTMLElement);
      }}
    >
      {live ? (
        <button
          type="button"
          class="plain remoteProfile"
          aria-label={`${translate("Профиль")} ${name}`}
          onClick={(event) => setAnchor(event.currentTarget)}
        >
          {children}
        </button>
      ) : (
        children
      )}
      {!small && (
        <button
          type="button"
          class={levelClass(value)}
          aria-label={`${translate("Громкость")} ${name} ${value}%`}
          onClick={(event) => setAnchor(event.currentTarget)}
        >
          {muted ? <VolumeX aria-hidden="true" /> : <Volume2 aria-hidden="true" />}
          {value}%
        </button>
      )}
      {anchor && (
        <AnchoredPopover anchor={anchor} close={close} label={`${translate("Участник ·")} ${name}`}>
          <CardBody {...props} close={close} />
        </AnchoredPopover>
      )}
    </div>
  );
}

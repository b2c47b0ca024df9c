import { useLayoutEffect, useRef } from "preact/hooks";
import { Palette, Settings, User } from "lucide-preact";
import { translate } from "../i18n";
import { avatarUrl } from "../../shared/avatar";
import { OWN_PERSONA } from "../catalogue/personas";
import { useLocalProfile } from "../profile/profileRecord";

export interface AccountMenuProps {
  open: boolean;
  setOpen: (open: boolean) => void;
  /** The live login name, or empty. */
  alias: string;
  voiceModuleOpen: boolean;
  openProfile: () => void;
  openSettings: () => void;
  openAppearance: () => void;
}

export function AccountMenu({ open, setOpen, alias, voiceModuleOpen, openProfile, openSettings, openAppearance }: AccountMenuProps) {
  const menu = useRef<HTMLDivElement>(null);
  const { saved, bio } = useLocalProfile();

  // Watching starts together with the options, so no press can slip in between.
  useLayoutEffect(() => {
    if (!open) return;
    const element = menu.current;
    const outside = (target: EventTarget | null) => !(target instanceof Node && element?.contains(target));
    const onOutside = (event: Event) => {
      if (outside(event.target)) setOpen(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      setOpen(false);
      element?.querySelector<HTMLElement>("button")?.focus();
    };
    document.addEventListener("pointerdown", onOutside, true);
    document.addEventListener("focusin", onOutside, true);
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("pointerdown", onOutside, true);
      document.removeEventListener("focusin", onOutside, true);
      document.removeEventListener("keydown", onKey);
    };
  }, [open, setOpen]);

  const choose = (action: () => void) => () => {
    setOpen(false);
    action();
  };
  const label = saved ? `${translate("Аккаунт")} ${saved.name}` : translate("Аккаунт Леры");
  const heading = saved?.name || alias || bio.name;

  return (
    <div class="accountMenu" ref={menu}>
      <button
        type="button"
        class="account plain"
        aria-label={label}
        aria-expanded={open}
        aria-controls="accountOptions"
        onClick={() => setOpen(!open)}
      >
        <img src={avatarUrl(OWN_PERSONA)} alt="" />
        {!voiceModuleOpen && <span>{translate("Демо")}</span>}
      </button>
      {open && (
        <div class="accountOptions" id="accountOptions">
          <strong class="truncate">{heading}</strong>
          <button type="button" onClick={choose(openProfile)}>
            <User aria-hidden="true" />
            {translate("Профиль")}
          </button>
          <button type="button" onClick={choose(openSettings)}>
            <Settings aria-hidden="true" />
            {translate("Настройки")}
          </button>
          <button type="button" onClick={choose(openAppearance)}>
            <Palette aria-hidden="true" />
            {translate("Внешний вид")}
          </button>
        </div>
      )}
    </div>
  );
}

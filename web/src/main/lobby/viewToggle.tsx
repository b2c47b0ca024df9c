import { GalleryHorizontalEnd, Table2 } from "lucide-preact";
import { translate } from "../i18n";
import { roomViewOf, usePreference, type RoomView } from "../preferences";

/** The rooms tab's view choice, kept in the "view" preference. */
export function useRoomView(): [RoomView, (view: RoomView) => void] {
  const [stored, write] = usePreference("view");
  return [
    roomViewOf(stored),
    (view) => {
      try {
        write(view);
      } catch {
        // A refused write keeps the view as it was.
      }
    },
  ];
}

export function ViewToggle() {
  const [view, setView] = useRoomView();
  const choices = [
    { value: "cards" as const, text: "Карточки", Icon: GalleryHorizontalEnd },
    { value: "table" as const, text: "Таблица", Icon: Table2 },
  ];
  return (
    <div class="viewSwitch">
      {choices.map(({ value, text, Icon }) => (
        <button key={value} type="button" class="round" title={translate(text)} aria-label={translate(text)} aria-pressed={view === value} onClick={() => setView(value)}>
          <Icon aria-hidden="true" />
        </button>
      ))}
    </div>
  );
}

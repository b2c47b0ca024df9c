import { Volume2, VolumeX } from "lucide-preact";
import { translate } from "../i18n";

/** A playback level: a whole percentage 0..200 in steps of 5; anything else is brought to the nearest. */
export function volumeLevelOf(value: number): number {
  if (!Number.isFinite(value)) return 100;
  return Math.min(200, Math.max(0, Math.round(value / 5) * 5));
}

export function VolumeSlider({ name, value, change }: { name: string; value: number; change: (level: number) => void }) {
  const level = volumeLevelOf(value);
  return (
    <div class="volume">
      <label>
        <span>
          {translate("Громкость")} {level}%
        </span>
        <input
          type="range"
          min={0}
          max={200}
          step={5}
          value={level}
          aria-label={`${translate("Громкость ·")} ${name}`}
          aria-valuetext={`${level}%`}
          onInput={(event) => change(volumeLevelOf(Number(event.currentTarget.value)))}
        />
      </label>
      {level > 0 ? (
        <button type="button" class="plain" onClick={() => change(0)}>
          <Volume2 aria-hidden="true" />
          {translate("Заглушить у себя")}
        </button>
      ) : (
        <button type="button" class="plain pink" onClick={() => change(100)}>
          <VolumeX aria-hidden="true" />
          {translate("Вернуть звук")}
        </button>
      )}
    </div>
  );
}

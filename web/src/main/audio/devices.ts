import { translate } from "../i18n";
import { readPreference, writePreference } from "../preferences";

export type DeviceKind = "audioinput" | "audiooutput";

/** The part of the platform's media device record that the pages use. */
export interface DeviceRecord {
  deviceId: string;
  kind: string;
  label: string;
}

/** A stored device choice: the id, and the label it had, so that it can be found again when ids change. */
export interface DeviceChoice {
  id: string;
  label: string;
}

const PREFERENCE_OF: Readonly<Record<DeviceKind, "input" | "output">> = { audioinput: "input", audiooutput: "output" };

export function storedChoice(kind: DeviceKind): DeviceChoice {
  const name = PREFERENCE_OF[kind];
  return { id: readPreference(name), label: readPreference(`${name}.label`) };
}

/** Stores the label first, so that whoever reacts to the id's change finds both. A refused write throws. */
export function storeChoice(kind: DeviceKind, { id, label }: DeviceChoice): void {
  const name = PREFERENCE_OF[kind];
  writePreference(`${name}.label`, id === "" ? "" : label);
  writePreference(name, id);
}

/** The devices of one kind that can be chosen: entries without an id and the platform's "default" are dropped. */
export function listedDevices(devices: readonly DeviceRecord[], kind: DeviceKind): DeviceRecord[] {
  return devices.filter((device) => device.kind === kind && device.deviceId !== "" && device.deviceId !== "default");
}

/** Whether the list names its devices; until the microphone was granted in this document it does not. */
export function hasLabels(devices: readonly DeviceRecord[]): boolean {
  return devices.some((device) => device.label !== "");
}

/**
 * The listed id that a stored choice means: the empty id stays the system's device; a listed id stands;
 * a stored id that is not listed means the one listed device of that kind with the stored label. Undefined
 * when none fits.
 */
export function resolveChoice(devices: readonly DeviceRecord[], kind: DeviceKind, choice: DeviceChoice): string | undefined {
  if (choice.id === "") return "";
  const listed = listedDevices(devices, kind);
  if (listed.some((device) => device.deviceId === choice.id)) return choice.id;
  if (choice.label === "") return undefined;
  const named = listed.filter((device) => device.label === choice.label);
  return named.length === 1 ? named[0].deviceId : undefined;
}

export interface ChooserEntry {
  value: string;
  name: string;
  disabled: boolean;
}

/**
 * The entries of a device chooser: the system's device, a disabled entry holding a chosen id that is not
 * listed, then the listed devices named by label or, without one, by the chooser's (translated) label and
 * position.
 */
export function chooserEntries(
  devices: readonly DeviceRecord[],
  kind: DeviceKind,
  chosen: string,
  chooserLabel: string,
): ChooserEntry[] {
  const listed = listedDevices(devices, kind);
  const entries: ChooserEntry[] = [{ value: "", name: translate("Системное устройство"), disabled: false }];
  if (chosen !== "" && !listed.some((device) => device.deviceId === chosen)) {
    entries.push({ value: chosen, name: translate("Недоступно · обновите список"), disabled: true });
  }
  listed.forEach((device, index) => {
    entries.push({
      value: device.deviceId,
      name: device.label || `${chooserLabel} ${index + 1}`,
      disabled: false,
    });
  });
  return entries;
}

export async function readDevices(): Promise<DeviceRecord[]> {
  const devices = await navigator.mediaDevices.enumerateDevices();
  return devices.map(({ deviceId, kind, label }) => ({ deviceId, kind, label }));
}

/**
 * For an output id that could not be selected: the device the stored output choice means now, when that
 * choice is this id and a listed device carries its label. Undefined otherwise.
 */
export async function findOutputAgain(device: string): Promise<string | undefined> {
  const choice = storedChoice("audiooutput");
  if (device === "" || choice.id !== device || choice.label === "") return undefined;
  const found = resolveChoice(await readDevices(), "audiooutput", choice);
  return found === device ? undefined : found;
}
